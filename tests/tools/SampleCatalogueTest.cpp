/*
 * Checks the generated comic catalogue as plain data and through the server objects built on it.
 * Most tests construct a SampleCatalogue, by default or from a CatalogueShape, and follow its ids
 * from one accessor to the next, such as comic to station to chapters or advertisement to list to
 * comics. Two construct an ApiServer and either ask it for the pictures that advertisements name
 * or read topics from the state its installer returns. The last runs an ordered series of
 * moderation and login calls on one CatalogueState. Tests share no objects, so they can run in any
 * order.
 */
#include "tools/apiserver/ApiServer.h"
#include "tools/apiserver/CatalogueActions.h"
#include "tools/apiserver/CatalogueState.h"
#include "tools/apiserver/PersonPageSeed.h"
#include "tools/apiserver/SampleCatalogue.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace {

using apiserver::CatalogueShape;
using apiserver::CatalogueState;
using apiserver::SampleCatalogue;

// Generation has to be repeatable because tests build their own catalogue and use its ids and
// paths against a separately built server. Random or time-based content would break that match.
TEST(SampleCatalogueTest, SameShapeGivesTheSameCatalogue) {
    SampleCatalogue a, b;
    const auto seedsA = a.seedTopics(), seedsB = b.seedTopics();
    // Stops the test on a mismatch, since the loop indexes both lists by the first one's size.
    ASSERT_EQ(seedsA.size(), seedsB.size());
    for (std::size_t i = 0; i < seedsA.size(); ++i) {
        EXPECT_EQ(seedsA[i].topic, seedsB[i].topic);
        EXPECT_EQ(seedsA[i].praisers, seedsB[i].praisers);
    }
    EXPECT_EQ(a.advertisementGroup("80", "2"), b.advertisementGroup("80", "2"));
    EXPECT_EQ(a.seedBulletComments("page-1"), b.seedBulletComments("page-1"));
}

// The limits are the largest 32-bit values: 4294967295 unsigned for topic ids, 2147483647 signed
// for user and chapter ids. A client that stores such an id in 32 bits therefore fails visibly
// against this data. Shrinking the ids would silently remove that check.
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
    // With three comics, an offset of 2 is the furthest a run of consecutive ids can reach.
    const auto stations = catalogue.stationsOf(SampleCatalogue::kFirstComicId + 2);
    ASSERT_EQ(stations.size(), 3u);
    EXPECT_NE(stations[0].sourcename, stations[1].sourcename);
    const auto chapters = catalogue.chaptersOf(stations[0].bookid);
    // The shape's 1500 is a base, not an exact count: this station holds 1502 chapters. Numbering
    // starts so that the last chapter's number equals the count, and its name carries the same
    // number.
    ASSERT_EQ(chapters.size(), 1502u);
    EXPECT_EQ(chapters.back().partnumber, 1502);
    EXPECT_EQ(chapters.back().partname, "第1502话");
    // An unknown station gives an empty optional, and an unknown book id an empty chapter list
    // rather than an error.
    EXPECT_FALSE(catalogue.station(stations[0].bookid + 5).has_value());
    EXPECT_TRUE(catalogue.chaptersOf(12345).empty());
}

// Group 81 is read for platform types 2 and 3 and compared entry by entry, so both must list the
// same cards in the same order.
TEST(SampleCatalogueTest, RecommendationCardsHaveVariedSizesAndOneWithout) {
    SampleCatalogue catalogue;
    const auto phone = catalogue.advertisementGroup("81", "2");
    const auto pad = catalogue.advertisementGroup("81", "3");
    ASSERT_EQ(phone.size(), pad.size());
    int unsized = 0;
    std::set<double> ratios;
    for (std::size_t i = 0; i < phone.size(); ++i) {
        const double w = phone[i]["width"].get<double>(), h = phone[i]["height"].get<double>();
        // A card without a size has 0 for both sides. It is counted apart, which also keeps 0 / 0
        // out of the ratios.
        if (w == 0 && h == 0) ++unsized;
        else ratios.insert(h / w);
        // The second platform's cards are exactly twice as large, so the ratios need collecting
        // from one platform only. The card without a size passes too, as 2 * 0 is 0.
        EXPECT_EQ(pad[i]["width"].get<double>(), 2 * w) << i;
        EXPECT_EQ(pad[i]["height"].get<double>(), 2 * h) << i;
    }
    EXPECT_EQ(unsized, 1);
    EXPECT_GE(ratios.size(), 4u);
}

TEST(SampleCatalogueTest, AdvertisementGroupsCarryPlaceholdersAndTextCodes) {
    SampleCatalogue catalogue;
    const auto group = catalogue.advertisementGroup("53", "3");
    bool placeholder = false, textCode = false;
    for (const auto& entry : group) {
        // The flags accumulate over the group, so one entry of each sort is enough, and it need
        // not be the same entry.
        placeholder = placeholder || entry["targetargument"] == "gdt|001";
        textCode = textCode || entry["targetmethod"].is_string();
    }
    EXPECT_TRUE(placeholder);
    EXPECT_TRUE(textCode);
    EXPECT_EQ(catalogue.advertisementGroup("64", "2").size(), 5u);
    // An unknown group id yields an empty list.
    EXPECT_TRUE(catalogue.advertisementGroup("1", "2").empty());
}

TEST(SampleCatalogueTest, LargerCatalogueKeepsTheFirstFortyAndAddsTheNamesListsPageThrough) {
    CatalogueShape small;
    small.comicCount = 40;
    const SampleCatalogue before(small), catalogue;
    // Also keeps the loop below in range, as it indexes the larger catalogue by the positions of
    // the smaller one.
    ASSERT_GE(catalogue.comics().size(), 160u);
    for (std::size_t i = 0; i < before.comics().size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(catalogue.comics()[i].bigbookid, before.comics()[i].bigbookid);
        EXPECT_EQ(catalogue.comics()[i].name, before.comics()[i].name);
        EXPECT_EQ(catalogue.comics()[i].author, before.comics()[i].author);
    }
    // What advertisements name and the topics the community starts with stay the same too.
    EXPECT_EQ(catalogue.advertisementGroup("80", "2"), before.advertisementGroup("80", "2"));
    const auto seeds = catalogue.seedTopics(), seedsBefore = before.seedTopics();
    ASSERT_EQ(seeds.size(), seedsBefore.size());
    for (std::size_t i = 0; i < seeds.size(); ++i) EXPECT_EQ(seeds[i].topic, seedsBefore[i].topic);

    // The comics holding this word are a set of known size. No author may contain it, otherwise a
    // search that also looks at authors would find more comics than the names account for.
    const std::string word = SampleCatalogue::kPagingWord;
    std::vector<long long> paging;
    int atAt = 0;
    for (const auto& comic : catalogue.comics()) {
        if (comic.name.find(word) != std::string::npos) paging.push_back(comic.bigbookid);
        EXPECT_EQ(comic.author.find(word), std::string::npos) << comic.author;
        if (comic.author == SampleCatalogue::kAtAtAuthor) ++atAt;
    }
    ASSERT_EQ(paging.size(), static_cast<std::size_t>(SampleCatalogue::kPagingComicCount));
    // The ids were gathered in catalogue order, so the front one is the first comic with the word.
    EXPECT_EQ(paging.front(), SampleCatalogue::kFirstPagingComicId);
    EXPECT_EQ(atAt, SampleCatalogue::kAtAtAuthorComicCount);
    EXPECT_NE(std::string(SampleCatalogue::kAtAtAuthor).find("@@"), std::string::npos);
    EXPECT_EQ(catalogue.comic(SampleCatalogue::kFirstAtAtAuthorComicId)->author, SampleCatalogue::kAtAtAuthor);
    struct Odd {
        long long id;
        const char* name;
        const char* holds;
    };
    // These names hold characters that need care in transport: in a form-encoded query an
    // unescaped & ends the value and a + reads as a space.
    for (const Odd& odd : {Odd{SampleCatalogue::kAmpersandComicId, SampleCatalogue::kAmpersandComicName, "A&B"},
                           Odd{SampleCatalogue::kPlusPlusComicId, SampleCatalogue::kPlusPlusComicName, "C++"},
                           Odd{SampleCatalogue::kApostropheComicId, SampleCatalogue::kApostropheComicName, "'"}}) {
        ASSERT_NE(catalogue.comic(odd.id), nullptr);
        EXPECT_EQ(catalogue.comic(odd.id)->name, odd.name);
        EXPECT_NE(catalogue.comic(odd.id)->name.find(odd.holds), std::string::npos);
    }
}

TEST(SampleCatalogueTest, ListsHoldKnownComicsInTheirOwnOrder) {
    const SampleCatalogue catalogue;
    const auto& lists = catalogue.lists();
    for (const auto& list : lists.all()) {
        SCOPED_TRACE(list.specialid);
        EXPECT_FALSE(list.comicIds.empty());
        for (long long id : list.comicIds) EXPECT_NE(catalogue.comic(id), nullptr);
        // The size limit binds book lists only; the long ranking and the long special are checked
        // against their own length.
        if (list.retype == apiserver::SampleLists::kBookListKind) {
            EXPECT_LE(list.comicIds.size(), static_cast<std::size_t>(apiserver::SampleLists::kMaxBookListComics));
        }
    }
    const auto* ranking = lists.find(apiserver::SampleLists::kLongRankingId);
    ASSERT_NE(ranking, nullptr);
    ASSERT_EQ(ranking->comicIds.size(), static_cast<std::size_t>(apiserver::SampleLists::kLongListComics));
    // Comparing neighbours is enough to prove the whole order, and equal view counts are allowed.
    for (std::size_t i = 1; i < ranking->comicIds.size(); ++i)
        EXPECT_GE(catalogue.comic(ranking->comicIds[i - 1])->bigbookview, catalogue.comic(ranking->comicIds[i])->bigbookview);
    const auto* special = lists.find(apiserver::SampleLists::kLongSpecialId);
    ASSERT_NE(special, nullptr);
    ASSERT_EQ(special->comicIds.size(), static_cast<std::size_t>(apiserver::SampleLists::kLongListComics));
    for (long long id : special->comicIds)
        EXPECT_NE(catalogue.comic(id)->name.find(SampleCatalogue::kPagingWord), std::string::npos);
    EXPECT_EQ(lists.find(apiserver::SampleLists::kFullBookListId)->comicIds.size(),
              static_cast<std::size_t>(apiserver::SampleLists::kMaxBookListComics));
    EXPECT_EQ(lists.find(999), nullptr);
    EXPECT_TRUE(lists.ofKind(4).empty());
}

TEST(SampleCatalogueTest, AdvertisementsOfSpecialsAndComicListsNameListsThatExist) {
    const SampleCatalogue catalogue;
    std::set<long long> specialsNamed;
    for (const std::string& group : SampleCatalogue::advertisementGroupIds()) {
        for (const char* platformType : {"2", "3"}) {
            for (const auto& entry : catalogue.advertisementGroup(group, platformType)) {
                const auto& method = entry["targetmethod"];
                // The code comes as a number or as text, so both forms are brought to an int
                // before the cases are told apart. Text that does not start with a number makes
                // stoi throw, which fails the test.
                const int code = method.is_string() ? std::stoi(method.get<std::string>()) : method.get<int>();
                const std::string argument = entry["targetargument"].get<std::string>();
                SCOPED_TRACE(group + " " + std::to_string(code) + " " + argument);
                // For an argument such as "12|2" the last two characters are the marker and the
                // rest, "12", is the id. Requiring more than two characters keeps the substr
                // offset from wrapping below zero and leaves at least one character for stoll.
                if (code == 9 && argument.size() > 2 && argument.substr(argument.size() - 2) == "|2") {
                    // A special's page: the id names one of the specials, which has blocks and comics.
                    const auto* list = catalogue.lists().find(std::stoll(argument.substr(0, argument.size() - 2)));
                    ASSERT_NE(list, nullptr);
                    EXPECT_EQ(list->retype, apiserver::SampleLists::kSpecialKind);
                    EXPECT_FALSE(list->blocks.empty());
                    EXPECT_FALSE(list->comicIds.empty());
                    // A set, because several advertisements, and both platform types, may name the
                    // same special.
                    specialsNamed.insert(list->specialid);
                } else if (code == 3) {
                    // A comic list screen: the id names a list with comics to page through.
                    const auto* list = catalogue.lists().find(std::stoll(argument));
                    ASSERT_NE(list, nullptr);
                    EXPECT_FALSE(list->comicIds.empty());
                }
            }
        }
    }
    // The id range includes its last value. Comparing whole sets works both ways: a special no
    // advertisement names fails, and so does a named special outside the range.
    std::set<long long> allSpecials;
    for (long long id = apiserver::SampleLists::kFirstSpecialId; id <= apiserver::SampleLists::kLastSpecialId; ++id)
        allSpecials.insert(id);
    EXPECT_EQ(specialsNamed, allSpecials) << "every special is reached from an advertisement";
}

TEST(SampleCatalogueTest, EveryAdvertisementPictureListedIsServed) {
    apiserver::ApiServer server;
    const SampleCatalogue catalogue;
    for (const std::string& group : SampleCatalogue::advertisementGroupIds()) {
        for (const char* platformType : {"2", "3"}) {
            for (const auto& entry : catalogue.advertisementGroup(group, platformType)) {
                SCOPED_TRACE(group + " " + platformType + " " + entry["title"].get<std::string>());
                apiserver::ApiRequest request;
                request.method = "GET";
                // The listed address is relative, while a request path starts with a slash.
                request.path = "/" + entry["imageurl"].get<std::string>();
                auto reply = server.answer(request);
                EXPECT_EQ(reply.status, 200);
                EXPECT_EQ(reply.contentType, "image/png");
                // A PNG's header holds its width and height after the signature and chunk head.
                ASSERT_GE(reply.body.size(), 24u);
                // Byte 0 of the signature is not a letter, so the name is read from byte 1.
                EXPECT_EQ(reply.body.substr(1, 3), "PNG");
                // The signature takes 8 bytes and the chunk's length and type 4 each, so the width
                // fills bytes 16 to 19 and the height 20 to 23. Four zero bytes would mean an
                // empty side.
                EXPECT_NE(reply.body.substr(16, 4), std::string(4, '\0'));
                EXPECT_NE(reply.body.substr(20, 4), std::string(4, '\0'));
            }
        }
    }
}

TEST(SampleCatalogueTest, SeededTopicsCarryTheSameNumberInTitleAndText) {
    apiserver::ApiServer server;
    auto state = apiserver::installCatalogueActions(server);
    CatalogueState::TopicQuery query;
    query.type = 1;
    query.authorId = apiserver::PersonPageSeed::kAuthorId;
    query.isgood = 0;
    query.pagesize = 100;
    const std::regex number("[0-9]+");
    int checked = 0;
    for (const auto& topic : state->topicList(query)) {
        const std::string title = topic["title"].get<std::string>(), content = topic["content"].get<std::string>();
        // The matches hold iterators into the searched strings, so title and content are named
        // copies that outlive them.
        std::smatch inTitle, inContent;
        // Titles without digits are skipped; the final count makes sure that enough topics were
        // really compared.
        if (!std::regex_search(title, inTitle, number)) continue;
        ASSERT_TRUE(std::regex_search(content, inContent, number)) << content;
        // Only the first run of digits in each is compared, and as text, so "7" and "07" would
        // differ.
        EXPECT_EQ(inTitle.str(), inContent.str()) << title << " / " << content;
        ++checked;
    }
    EXPECT_GT(checked, 10);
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

    // Taken from the list before anything changes, since the calls below alter this very topic.
    const long long target = boutique.front()["id"].get<long long>();
    const long long reader = SampleCatalogue::kFirstUserId + 20;
    const long long chief = state.catalogue().chiefModeratorId();
    nlohmann::json result;
    // The same call is refused for an ordinary user and done for the chief moderator, so the
    // outcome depends on who asks.
    EXPECT_EQ(state.manage(reader, target, 1, 1, false, result), CatalogueState::ManageOutcome::NotAllowed);
    EXPECT_EQ(state.manage(chief, target, 1, 1, false, result), CatalogueState::ManageOutcome::Done);
    // Action 1 with false took the topic's isgood mark away, so the unchanged query now finds one
    // fewer.
    EXPECT_EQ(state.topicList(query).size(), boutique.size() - 1);
    // Action 3 with true makes the topic unavailable and with false brings it back, so the state
    // must keep the topic's data in between.
    EXPECT_EQ(state.manage(chief, target, 1, 3, true, result), CatalogueState::ManageOutcome::Done);
    EXPECT_FALSE(state.topic(target, 0).has_value());
    EXPECT_EQ(state.manage(chief, target, 1, 3, false, result), CatalogueState::ManageOutcome::Done);
    EXPECT_TRUE(state.topic(target, 0).has_value());
    // The right to moderate is not enough: a target id that names no topic has an outcome of its
    // own.
    EXPECT_EQ(state.manage(chief, 1, 1, 1, true, result), CatalogueState::ManageOutcome::UnknownTarget);

    // Must run before registerLogin. Afterwards the registered token "t" passes for this user and
    // "u" does not.
    EXPECT_FALSE(state.isLoginValid(chief, ""));
    state.registerLogin(chief, "t");
    EXPECT_TRUE(state.isLoginValid(chief, "t"));
    EXPECT_FALSE(state.isLoginValid(chief, "u"));
}

}  // namespace
