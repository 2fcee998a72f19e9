#include "core/net/NetworkService.h"
#include "frame/AdvertiseGroups.h"
#include "frame/DevaveVoMoreAdHeaderView.h"
#include "frame/PlaceholderScreen.h"
#include "frame/ServiceKeys.h"
#include "tests/frame/FrameTestFixture.h"

namespace {

namespace ui = platform::ui;
using frametest::FrameTest;
using platform::NativeAdLoader;
using platform::Value;

class EndPageHeaderTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        // Started before the header exists, so that the click log has a server to reach.
        startServer();
        home = homeInNavigation();
        header = ui::make<DevaveVoMoreAdHeaderView>(ui::Rect{0, 64, 320, 120});
        home->view()->addSubview(header);
        header->setHomeVC(home);
        endPagePlacement = ServiceKeys::text(ServiceKeys::kNativeAdSDK, "placementEndPage");
        // Fixes the choice of record: the random number is taken modulo the batch size, so 4 picks
        // record 4 of seven and record 1 of three.
        GDTAdManager::setRandomSourceForTesting([] { return 4u; });
    }
    void TearDown() override {
        // The timer is stopped while the carousel can still be reached through the header. The
        // null checks cover a header without a list and a set-up that ended early.
        if (header && header->adCollectionView()) header->adCollectionView()->removeTimer();
        header.reset();
        home.reset();
        FrameTest::TearDown();
    }

    // Ids start at 300 and jump arguments at 500, so the two can't be confused: own(1) is logged
    // as position 301 and opens book 501.
    std::shared_ptr<AdvertiseItem> own(int i) {
        auto ad = std::make_shared<AdvertiseItem>();
        ad->identifer = std::to_string(300 + i);
        ad->title = "自家 " + std::to_string(i);
        ad->targetmethod = 4;
        ad->targetargument = std::to_string(500 + i);
        ad->imageurl = server.baseUrl() + "pic/none" + std::to_string(i) + ".png";
        return ad;
    }
    // Keeps the id 301 of own(1) but carries the argument that asks for a native ad. The title
    // shows later whether the entry was filled or left alone.
    std::shared_ptr<AdvertiseItem> placeholder() {
        auto ad = own(1);
        ad->targetargument = "gdt|001";
        ad->title = "server entry";
        return ad;
    }
    // Sets what the SDK answers for the end page's placement. With n = 0 it is a successful answer
    // with an empty batch, not an error.
    void setNative(int n) {
        std::vector<Value> list;
        for (int i = 0; i < n; ++i) list.push_back({{"title", "原生" + std::to_string(i)}, {"desc", "描述" + std::to_string(i)}, {"img", ""}});
        NativeAdLoader::setAnswer(endPagePlacement, {list, std::nullopt});
    }
    ui::IndexPath showing() { return header->adCollectionView()->currentIndexPath(); }
    // Reduces the recorded events to id and label, with an empty text for a missing label, so a
    // whole sequence can be compared at once.
    std::vector<std::pair<std::string, std::string>> events() {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& e : platform::AnalyticsSDK::recordedEvents()) out.emplace_back(e.eventId, e.label.value_or(""));
        return out;
    }

    std::shared_ptr<ui::ViewController> home;
    std::shared_ptr<DevaveVoMoreAdHeaderView> header;
    std::string endPagePlacement;
};

TEST_F(EndPageHeaderTest, WithoutAListTheHeaderStaysEmpty) {
    EXPECT_FALSE(header->adCollectionView());
    EXPECT_TRUE(header->subviews().empty());
}

TEST_F(EndPageHeaderTest, OwnItemsShowInACarouselAndFollowTheirJumpCode) {
    auto list = std::make_shared<DevaveVoMoreAdHeaderView::ItemList>(DevaveVoMoreAdHeaderView::ItemList{own(0), own(1), own(2)});
    header->setAdItems(list);
    auto carousel = header->adCollectionView();
    ASSERT_TRUE(carousel);
    EXPECT_EQ(carousel->innerData().size(), 3u);
    EXPECT_TRUE(carousel->titleBgView()->isHidden());
    EXPECT_TRUE(carousel->isTimerRunning());
    // A list without a placeholder needs no native ads, so no manager is made.
    EXPECT_FALSE(header->gdtAdManager());
    // Long enough for one step of the carousel but not for two: it moves from row 0 to row 1.
    advance(5.4);
    EXPECT_EQ(showing().row, 1);

    header->advertiseCollectionView(*carousel, (*list)[1]);
    advance(0.5);
    // The label tells the two kinds of ad apart: this one for the application's own items, another
    // for native ads.
    EXPECT_EQ(events(), (std::vector<std::pair<std::string, std::string>>{{"adversiment_bookReaderLastPage", "自家"}}));
    auto detail = std::dynamic_pointer_cast<PlaceholderScreen>(nav->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->params(), (Value{{"bigBookId", "501"}}));
    // The click log travels over a real loopback connection, so the test waits for it, for up to
    // ten seconds.
    ASSERT_TRUE(runUntil([&] { return server.script().requestCount("/comic/adclick_log") == 1; }, 10));
    EXPECT_EQ(server.script().lastRequest("/comic/adclick_log")->param("adpositionid"), "301");
}

TEST_F(EndPageHeaderTest, PlaceholderIsFilledWithANativeAdAndReportedToTheAdSdk) {
    // The SDK answers late: the banner of the server's entry shows first.
    NativeAdLoader::setAnswer(endPagePlacement, {{}, std::string("pending")});
    auto list = std::make_shared<DevaveVoMoreAdHeaderView::ItemList>(DevaveVoMoreAdHeaderView::ItemList{own(0), placeholder(), own(2)});
    // Held separately so that it can be shown later that the entry in the list is still the same
    // object.
    auto entry = (*list)[1];
    header->setAdItems(list);
    ASSERT_TRUE(header->gdtAdManager());
    EXPECT_EQ(header->gdtAdManager()->nativeAd->placementId(), endPagePlacement);
    advance(5.4);
    ASSERT_EQ(showing().row, 1);
    EXPECT_EQ(entry->title, "server entry");
    // The first answer was an error, so the entry must still be the server's, though the manager
    // stays ready for a later batch.
    EXPECT_FALSE(entry->gdtAdItem);

    GDTAdManager::Batch batch;
    for (int i = 0; i < 7; ++i)
        batch.push_back(std::make_shared<platform::NativeAdRecord>(
            Value{{"title", "原生" + std::to_string(i)}, {"desc", "描述" + std::to_string(i)}, {"img", ""}}));
    // Plays the SDK's late success by calling the manager's callback with a batch made by hand.
    header->gdtAdManager()->nativeAdSuccessToLoad(batch);
    drain();  // the refill is posted to the main loop
    EXPECT_EQ((*list)[1], entry);  // the same object, filled
    ASSERT_TRUE(entry->gdtAdItem);
    // The record's title goes into the name and its description into the title. Record 4 is used
    // because the fixed random number 4 modulo 7 is 4.
    EXPECT_EQ(entry->name, "原生4");
    EXPECT_EQ(entry->title, "描述4");
    EXPECT_EQ(entry->nativeAd, header->gdtAdManager()->nativeAd);
    advance(0.4);
    EXPECT_EQ(showing().row, 0);  // the carousel restarted at the first banner

    // Showing the native banner reports its exposure.
    advance(5.0);
    // With the 0.4 seconds above, 5.4 seconds have passed since the restart, so row 1, the native
    // banner, is showing again. The layout brings its cell up to date before the reports are read.
    header->adCollectionView()->collectionView()->layoutIfNeeded();
    bool exposed = false;
    for (const auto& report : NativeAdLoader::reports())
        exposed |= report.kind == NativeAdLoader::Report::Kind::Exposure && report.record == entry->gdtAdItem;
    EXPECT_TRUE(exposed);

    header->advertiseCollectionView(*header->adCollectionView(), entry);
    advance(0.5);
    EXPECT_EQ(events(), (std::vector<std::pair<std::string, std::string>>{{"adversiment_bookReaderLastPage", "广点通"}}));
    EXPECT_EQ(nav->viewControllers().size(), 1u);  // no screen of the application opens
    auto reports = NativeAdLoader::reports();
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().kind, NativeAdLoader::Report::Kind::Click);
    EXPECT_EQ(reports.back().record, entry->gdtAdItem);
    ASSERT_TRUE(runUntil([&] { return server.script().requestCount("/comic/adclick_log") == 1; }, 10));
    // Filling leaves the server's id alone, so a click on a native ad is still logged under
    // position 301.
    EXPECT_EQ(server.script().lastRequest("/comic/adclick_log")->param("adpositionid"), "301");
}

TEST_F(EndPageHeaderTest, EmptyBatchLeavesThePlaceholderAnOwnItem) {
    setNative(0);
    auto list = std::make_shared<DevaveVoMoreAdHeaderView::ItemList>(DevaveVoMoreAdHeaderView::ItemList{own(0), placeholder()});
    auto entry = (*list)[1];
    header->setAdItems(list);
    // Two rounds, because the SDK's answer arrives over the main loop and a refill would be posted
    // to it once more.
    drain();
    drain();
    EXPECT_FALSE(entry->gdtAdItem);
    EXPECT_EQ(entry->title, "server entry");
    // The entry is changed after the list was set, so the tap must read the jump code at that
    // moment. Method 6 opens the argument as a web address.
    entry->targetmethod = 6;
    entry->targetargument = "https://promo.example.com/";
    header->advertiseCollectionView(*header->adCollectionView(), entry);
    EXPECT_EQ(events(), (std::vector<std::pair<std::string, std::string>>{{"adversiment_bookReaderLastPage", "自家"}}));
    EXPECT_EQ(platform::ui::Application::shared().openedURLs(), std::vector<std::string>{"https://promo.example.com/"});
}

TEST_F(EndPageHeaderTest, SameListAgainKeepsTheRunningCarousel) {
    auto list = std::make_shared<DevaveVoMoreAdHeaderView::ItemList>(DevaveVoMoreAdHeaderView::ItemList{own(0), own(1), own(2)});
    header->setAdItems(list);
    auto carousel = header->adCollectionView();
    advance(5.4);
    // The copy holds the same item pointers in a different list object. Neither the copy nor the
    // original may rebuild the carousel, which would throw it back from row 1 to row 0.
    auto copy = std::make_shared<DevaveVoMoreAdHeaderView::ItemList>(*list);  // equal elements, another list
    header->setAdItems(copy);
    header->setAdItems(list);
    EXPECT_EQ(header->adCollectionView(), carousel);
    EXPECT_EQ(showing().row, 1);
    int carousels = 0;
    // Counts the carousels among the subviews, so a second one laid over the first would be
    // noticed too.
    for (const auto& sub : header->subviews()) carousels += std::dynamic_pointer_cast<TarnAdvertiseCollectionView>(sub) != nullptr;
    EXPECT_EQ(carousels, 1);
}

TEST_F(EndPageHeaderTest, OnlyTheLastPlaceholderIsFilledAndAGoneHeaderIsNoFault) {
    setNative(3);
    auto first = placeholder();
    auto second = placeholder();
    auto list = std::make_shared<DevaveVoMoreAdHeaderView::ItemList>(DevaveVoMoreAdHeaderView::ItemList{first, own(0), second});
    header->setAdItems(list);
    drain();
    drain();
    // Both entries carry the placeholder argument, but only the later one gets a record.
    EXPECT_FALSE(first->gdtAdItem);
    EXPECT_TRUE(second->gdtAdItem);

    auto other = ui::make<DevaveVoMoreAdHeaderView>(ui::Rect{0, 0, 320, 120});
    auto third = placeholder();
    other->setAdItems(std::make_shared<DevaveVoMoreAdHeaderView::ItemList>(DevaveVoMoreAdHeaderView::ItemList{third, own(1)}));
    other->adCollectionView()->removeTimer();
    // The header goes before the loop has delivered the SDK's answer, so the drains below run with
    // nobody left to receive it.
    other.reset();
    drain();
    drain();
    EXPECT_FALSE(third->gdtAdItem);  // its manager went with the header
}

}  // namespace

namespace {

// The end page's group as the server serves it, handed to the header as the end page does.
TEST_F(EndPageHeaderTest, ServedGroupFillsItsPlaceholderAndRoutesItsEntries) {
    setNative(3);
    std::optional<NetworkService::ModelList<AdvertiseItem>> served;
    bool answered = false;
    // The callback writes to local variables by reference, so the test has to wait for it before
    // going on.
    NetworkService::advertiseListWithPlatform(AdvertiseGroups::platformType(), AdvertiseGroups::kReaderEndPage,
                                              [&](const auto& result, const auto&) {
                                                  served = result;
                                                  answered = true;
                                              });
    ASSERT_TRUE(runUntil([&] { return answered; }, 10));
    ASSERT_TRUE(served && !served->empty());
    EXPECT_EQ(server.script().lastRequest("/comic/getproad")->param("adgroupid"), "53");
    // Copies the list but not the items: the header fills the same objects that are examined
    // below.
    auto list = std::make_shared<DevaveVoMoreAdHeaderView::ItemList>(*served);
    header->setAdItems(list);
    drain();
    drain();

    int natives = 0;
    std::shared_ptr<AdvertiseItem> special;
    for (const auto& ad : *list) {
        natives += ad->gdtAdItem != nullptr;
        // Picks an entry that was not filled, has jump method 9 and has "|2" in its argument; if
        // several match, the last one is used.
        if (ad->targetmethod == 9 && !ad->gdtAdItem && ad->targetargument.find("|2") != std::string::npos) special = ad;
    }
    EXPECT_EQ(natives, 1);
    ASSERT_TRUE(special);
    header->advertiseCollectionView(*header->adCollectionView(), special);
    advance(0.5);
    auto screen = std::dynamic_pointer_cast<PlaceholderScreen>(nav->topViewController());
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->kind(), ScreenKind::SpecialDetail);
    // The special's page takes its name from the entry's title.
    EXPECT_EQ(screen->params().at("name"), special->title);
    ASSERT_TRUE(runUntil([&] { return server.script().requestCount("/comic/adclick_log") == 1; }, 10));
    EXPECT_EQ(server.script().lastRequest("/comic/adclick_log")->param("adpositionid"), special->identifer);
}

}  // namespace
