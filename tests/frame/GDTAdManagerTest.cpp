/*
 * Checks the manager that loads native ads and the function that writes one of them into a
 * placeholder entry. Creating a manager chooses a placement by slot type and asks the SDK for a
 * batch; the answer comes over the main loop and is kept and handed to the callback. Filling is
 * tested apart from loading, with batches made by hand and a fixed random number, so the chosen
 * record is known beforehand.
 */
#include "frame/GDTAdManager.h"
#include "frame/ServiceKeys.h"
#include "tests/frame/FrameTestFixture.h"
#include "tests/support/RefusingPort.h"

namespace {

using frametest::FrameTest;
using platform::NativeAdLoader;
using platform::Value;

// Numbers the title, description and picture address of a record alike, so a filled entry shows
// which record it came from. The addresses lead to a port that refuses connections.
std::vector<Value> ads(int n) {
    std::vector<Value> out;
    for (int i = 0; i < n; ++i)
        out.push_back({{"title", "原生" + std::to_string(i)}, {"desc", "描述" + std::to_string(i)}, {"img", testsupport::unreachableAddress(std::to_string(i) + ".png")}});
    return out;
}

TEST_F(FrameTest, EachSlotKindLoadsThirtyFromItsPlacement) {
    const std::string appId = ServiceKeys::text(ServiceKeys::kNativeAdSDK, "appId");
    ASSERT_EQ(appId.size(), 10u);
    std::vector<std::string> placements;
    // Types 0, 1 and 2 have their own placements; 7 stands for an unknown type and must end up
    // with the end page's.
    for (int type : {0, 1, 2, 7}) {
        auto manager = GDTAdManager::initWithCurrentVC(nullptr, type);
        placements.push_back(manager->nativeAd->placementId());
        EXPECT_EQ(manager->nativeAd->appId(), appId);
    }
    EXPECT_EQ(placements[0], ServiceKeys::text(ServiceKeys::kNativeAdSDK, "placementShelf"));
    EXPECT_EQ(placements[1], ServiceKeys::text(ServiceKeys::kNativeAdSDK, "placementBookCity"));
    EXPECT_EQ(placements[2], ServiceKeys::text(ServiceKeys::kNativeAdSDK, "placementEndPage"));
    EXPECT_EQ(placements[3], placements[2]);
    for (const auto& p : placements) EXPECT_EQ(p.size(), 16u);
    auto loads = NativeAdLoader::loadRequests();
    // Each manager is gone at the end of its loop turn, but its request stays recorded: four
    // managers, four loads.
    ASSERT_EQ(loads.size(), 4u);
    for (const auto& l : loads) EXPECT_EQ(l.count, 30);
}

TEST_F(FrameTest, BatchReachesTheCallbackAtMostThirtyRecords) {
    // Offers ten records more than the manager asks for; only 30 may come through.
    NativeAdLoader::setAnswer("", {ads(40), std::nullopt});
    auto home = std::make_shared<platform::ui::ViewController>();
    auto manager = GDTAdManager::initWithCurrentVC(home, GDTAdManager::kTypeBookCity);
    std::size_t received = 0;
    // Setting the callback after the manager was created is early enough, because the answer waits
    // until the loop is drained.
    manager->setGdtAdBlock([&](const GDTAdManager::Batch& batch) { received = batch.size(); });
    drain();
    EXPECT_EQ(received, 30u);
    EXPECT_EQ(manager->adDataArr.size(), 30u);
    EXPECT_EQ(manager->nativeAd->controller(), home);
}

TEST_F(FrameTest, FailedLoadCallsNothingAndAGoneManagerHearsNothing) {
    NativeAdLoader::setAnswer("", {{}, std::string("no fill")});
    auto manager = GDTAdManager::initWithCurrentVC(nullptr, 2);
    int calls = 0;
    manager->setGdtAdBlock([&](const GDTAdManager::Batch&) { ++calls; });
    drain();
    // A failed load is not reported as an empty batch: the callback isn't called at all.
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(manager->adDataArr.empty());

    NativeAdLoader::setAnswer("", {ads(3), std::nullopt});
    auto gone = GDTAdManager::initWithCurrentVC(nullptr, 2);
    gone->setGdtAdBlock([&](const GDTAdManager::Batch&) { ++calls; });
    // Released while its answer is still waiting in the loop; the callback must then not run,
    // though the batch itself is good.
    gone.reset();
    drain();
    EXPECT_EQ(calls, 0);
}

// The expected index is the random number modulo the batch size: 7 modulo 7 gives record 0, and
// 12345 with a single record gives 0 too. An empty batch has no index, so nothing may be filled.
struct FillCase {
    int batch;
    std::uint32_t random;
    int expected;  // -1: unchanged
};

class FillTest : public FrameTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(FillTest, PlaceholderTakesTheRecordAtTheRandomIndex) {
    // Copied to a local variable so that the lambda holds the number itself.
    std::uint32_t r = GetParam().random;
    GDTAdManager::setRandomSourceForTesting([r] { return r; });
    GDTAdManager::Batch batch;
    for (const auto& properties : ads(GetParam().batch)) batch.push_back(std::make_shared<platform::NativeAdRecord>(properties));
    auto loader = NativeAdLoader::create("app", "placement");

    AdvertiseItem item;
    item.targetargument = "gdt|001";
    item.name = "server name";
    item.title = "server title";
    item.imageurl = testsupport::unreachableAddress("ad.png");
    bool filled = GDTAdManager::fillPlaceholder(item, batch, loader);
    if (GetParam().expected < 0) {
        // The false result goes with an untouched entry: the server's texts and picture stay as
        // they were.
        EXPECT_FALSE(filled);
        EXPECT_FALSE(item.gdtAdItem);
        EXPECT_EQ(item.title, "server title");
        EXPECT_EQ(item.imageurl, testsupport::unreachableAddress("ad.png"));
        return;
    }
    ASSERT_TRUE(filled);
    const std::string n = std::to_string(GetParam().expected);
    // The entry keeps the very record from the batch, not a copy, and the loader it came from.
    EXPECT_EQ(item.gdtAdItem, batch[GetParam().expected]);
    EXPECT_EQ(item.nativeAd, loader);
    EXPECT_EQ(item.name, "原生" + n);
    EXPECT_EQ(item.title, "描述" + n);
    EXPECT_EQ(item.imageurl, testsupport::unreachableAddress(n + ".png"));
}

// 4000000003 doesn't fit a signed 32-bit integer, so it must be handled as unsigned; modulo 7 it
// gives record 6.
INSTANTIATE_TEST_SUITE_P(Batches, FillTest,
                         ::testing::Values(FillCase{7, 0, 0}, FillCase{7, 6, 6}, FillCase{7, 7, 0}, FillCase{7, 4000000003u, 4000000003u % 7},
                                           FillCase{1, 12345, 0}, FillCase{0, 3, -1}));

TEST_F(FrameTest, RecordWithoutPropertiesFillsEmptyTexts) {
    // The number 5 becomes the text "5", and the missing description and picture become empty
    // texts.
    GDTAdManager::Batch batch{std::make_shared<platform::NativeAdRecord>(Value{{"title", 5}})};
    AdvertiseItem item;
    // The entry has no placeholder argument and is filled all the same, so finding the right entry
    // is up to the caller. A null loader is accepted too.
    ASSERT_TRUE(GDTAdManager::fillPlaceholder(item, batch, nullptr));
    EXPECT_EQ(item.name, "5");
    EXPECT_EQ(item.title, "");
    EXPECT_EQ(item.imageurl, "");
}

}  // namespace
