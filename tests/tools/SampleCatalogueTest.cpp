#include "tools/apiserver/CatalogueState.h"
#include "tools/apiserver/SampleCatalogue.h"

#include <gtest/gtest.h>

namespace {

using apiserver::CatalogueShape;
using apiserver::CatalogueState;
using apiserver::SampleCatalogue;

TEST(SampleCatalogueTest, SameShapeGivesTheSameCatalogue) {
    SampleCatalogue a, b;
    const auto seedsA = a.seedTopics(), seedsB = b.seedTopics();
    ASSERT_EQ(seedsA.size(), seedsB.size());
    for (std::size_t i = 0; i < seedsA.size(); ++i) {
        EXPECT_EQ(seedsA[i].topic, seedsB[i].topic);
        EXPECT_EQ(seedsA[i].praisers, seedsB[i].praisers);
    }
    EXPECT_EQ(a.advertisementGroup("80", "2"), b.advertisementGroup("80", "2"));
    EXPECT_EQ(a.seedBulletComments("page-1"), b.seedBulletComments("page-1"));
}

TEST(SampleCatalogueTest, IdsNeedAllSixtyFourBits) {
    SampleCatalogue catalogue;
    const auto seeds = catalogue.seedTopics();
    ASSERT_FALSE(seeds.empty());
    EXPECT_GT(seeds.front().topic["id"].get<long long>(), 4294967295LL);
    EXPECT_GT(catalogue.users().front().userid, 2147483647LL);
    const auto chapters = catalogue.chaptersOf(catalogue.comics().front().bookIds.front());
    ASSERT_FALSE(chapters.empty());
    EXPECT_GT(chapters.front().partid, 2147483647LL);
}

TEST(SampleCatalogueTest, ShapeSetsStationsAndChapterCounts) {
    CatalogueShape shape;
    shape.comicCount = 3;
    shape.stationsPerComic = 3;
    shape.chaptersPerStation = 1500;
    SampleCatalogue catalogue(shape);
    const auto stations = catalogue.stationsOf(SampleCatalogue::kFirstComicId + 2);
    ASSERT_EQ(stations.size(), 3u);
    EXPECT_NE(stations[0].sourcename, stations[1].sourcename);
    const auto chapters = catalogue.chaptersOf(stations[0].bookid);
    ASSERT_EQ(chapters.size(), 1502u);
    EXPECT_EQ(chapters.back().partnumber, 1502);
    EXPECT_EQ(chapters.back().partname, "第1502话");
    EXPECT_FALSE(catalogue.station(stations[0].bookid + 5).has_value());
    EXPECT_TRUE(catalogue.chaptersOf(12345).empty());
}

TEST(SampleCatalogueTest, AdvertisementGroupsCarryPlaceholdersAndTextCodes) {
    SampleCatalogue catalogue;
    const auto group = catalogue.advertisementGroup("53", "3");
    bool placeholder = false, textCode = false;
    for (const auto& entry : group) {
        placeholder = placeholder || entry["targetargument"] == "gdt|001";
        textCode = textCode || entry["targetmethod"].is_string();
    }
    EXPECT_TRUE(placeholder);
    EXPECT_TRUE(textCode);
    EXPECT_EQ(catalogue.advertisementGroup("64", "2").size(), 5u);
    EXPECT_TRUE(catalogue.advertisementGroup("1", "2").empty());
}

TEST(CatalogueStateTest, BoutiqueListsAndModerationRights) {
    CatalogueState state(std::make_shared<const SampleCatalogue>());
    CatalogueState::TopicQuery query;
    query.hasCommunity = true;
    query.communityid = 3;
    query.isgood = 1;
    const auto boutique = state.topicList(query);
    ASSERT_FALSE(boutique.empty());
    for (const auto& topic : boutique) EXPECT_EQ(topic["isgood"], 1);

    const long long target = boutique.front()["id"].get<long long>();
    const long long reader = SampleCatalogue::kFirstUserId + 20;
    const long long chief = state.catalogue().chiefModeratorId();
    nlohmann::json result;
    EXPECT_EQ(state.manage(reader, target, 1, 1, false, result), CatalogueState::ManageOutcome::NotAllowed);
    EXPECT_EQ(state.manage(chief, target, 1, 1, false, result), CatalogueState::ManageOutcome::Done);
    EXPECT_EQ(state.topicList(query).size(), boutique.size() - 1);
    EXPECT_EQ(state.manage(chief, target, 1, 3, true, result), CatalogueState::ManageOutcome::Done);
    EXPECT_FALSE(state.topic(target, 0).has_value());
    EXPECT_EQ(state.manage(chief, target, 1, 3, false, result), CatalogueState::ManageOutcome::Done);
    EXPECT_TRUE(state.topic(target, 0).has_value());
    EXPECT_EQ(state.manage(chief, 1, 1, 1, true, result), CatalogueState::ManageOutcome::UnknownTarget);

    EXPECT_FALSE(state.isLoginValid(chief, ""));
    state.registerLogin(chief, "t");
    EXPECT_TRUE(state.isLoginValid(chief, "t"));
    EXPECT_FALSE(state.isLoginValid(chief, "u"));
}

}  // namespace
