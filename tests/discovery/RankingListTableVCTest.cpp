// The rankings page: banners and rankings from the cache then the server, the carousel coming back
// when banners arrive late, the rows, and what a tap hands to the owner.
#include <gtest/gtest.h>

#include "core/store/ComicCacheManager.h"
#include "discovery/bookcity/RankingListCell.h"
#include "discovery/bookcity/RankingListTableVC.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewRenderer.h"
#include "tests/discovery/BookCityFixture.h"

namespace bookcitytest {
namespace {

namespace ui = platform::ui;
// Must match the page's message character for character: networkErrors counts equal texts, so a
// changed wording would turn an expected 1 into 0.
constexpr const char* kRankingNetworkError = "网络错误,请稍后再试";

class RankingListTableVCTest : public BookCityFixture {
protected:
    // The id is a Value so that a test can send it as a number or as text. The description is
    // derived from the name: "热血榜" gets "热血榜的介绍".
    static Value ranking(const Value& id, const std::string& name) {
        return Value{{"specialid", id}, {"name", name}, {"coverurl", ""}, {"description", name + "的介绍"}};
    }
    // Anything but an array gives no names, so a missing cache entry, passed in as null, compares
    // equal to an expected empty list.
    static std::vector<std::string> names(const Value& rows) {
        std::vector<std::string> out;
        if (rows.is_array())
            for (const auto& row : rows) out.push_back(row.value("name", ""));
        return out;
    }
    // The page built and its two requests answered.
    std::shared_ptr<RankingListTableVC> openPage() {
        // Both counts are taken before the page exists, because the table tests open one page
        // after another against the same server and earlier requests must not satisfy the waits.
        const int ads = requests(kAdPath), specials = requests(kSpecialsPath);
        auto page = std::make_shared<RankingListTableVC>();
        root->view()->addSubview(page->view());
        // EXPECT rather than ASSERT, as gtest's fatal assertions return without a value and cannot
        // be used in a function that returns the page.
        EXPECT_TRUE(waitForRequests(kAdPath, ads + 1));
        EXPECT_TRUE(waitForRequests(kSpecialsPath, specials + 1));
        // Replies already sent are handled.
        settleReplies();
        window->layoutIfNeeded();
        return page;
    }
    // The same text serves failed banners and failed rankings. The tests that count it therefore
    // script a good reply for the other request, so a count of 1 belongs to the request under
    // test.
    static int networkErrors(const std::shared_ptr<RankingListTableVC>& page) {
        const auto texts = hudTexts(page->view());
        return static_cast<int>(std::count(texts.begin(), texts.end(), kRankingNetworkError));
    }
};

TEST_F(RankingListTableVCTest, BannersFromTheCacheThenTheServer) {
    enum class Reply { Ok, Empty, Failed };
    struct Case {
        bool cached;
        Reply reply;
        std::vector<std::string> shown;  // and stored
        bool header;
        int networkErrors;
    };
    // Cached banners hide a bad reply: with "旧" stored, an empty or failed reply keeps it on show
    // without a message. With nothing stored, an empty reply silently leaves no header, and a
    // failed one also gives one message.
    const std::vector<Case> cases = {
        {false, Reply::Ok, {"新一", "新二"}, true, 0},  // the carousel comes back as the header
        {false, Reply::Empty, {}, false, 0},
        {false, Reply::Failed, {}, false, 1},
        {true, Reply::Ok, {"新一", "新二"}, true, 0},
        {true, Reply::Empty, {"旧"}, true, 0},
        {true, Reply::Failed, {"旧"}, true, 0},
    };
    scriptInfo(kSpecialsPath, Value{{"specials", Value::array({ranking(1, "榜")})}});
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        // The entry outlives a page. Without this, "新一" and "新二" stored by the first case would
        // count as cached in the second, which expects nothing on show.
        ComicCacheManager::deleteBookCityRankingAD();
        if (c.cached) ComicCacheManager::cachedRankingADDateInfo(archived(Value::array({ad("1", "旧")})));
        if (c.reply == Reply::Ok) scriptGroup("23", Value::array({ad("2", "新一"), ad("3", "新二")}));
        if (c.reply == Reply::Empty) scriptGroup("23", Value::array());
        if (c.reply == Reply::Failed) failGroup("23");
        auto page = openPage();
        EXPECT_EQ(titles(page->slidesArray), c.shown) << i;
        // The page's list, the carousel's own data and the stored entry are checked separately,
        // since one could be updated without the others.
        EXPECT_EQ(titles(page->customHeaderView->innerData()), c.shown) << i;
        EXPECT_EQ(cachedTitles(ComicCacheManager::cachedRankingADInfo()), c.shown) << i;
        EXPECT_EQ(page->tableView()->tableHeaderView() == page->customHeaderView, c.header) << i;
        EXPECT_EQ(networkErrors(page), c.networkErrors) << i;
        // Takes the old page off the shared root view, so the next pass starts without it.
        page->view()->removeFromSuperview();
    }
    EXPECT_EQ(server.script().lastRequest(kAdPath)->param("platformtype"), "2");
}

TEST_F(RankingListTableVCTest, ABannerCacheOfAnOlderFormatIsDeletedAndLeavesTheCarouselEmpty) {
    struct Case {
        bool replyOk;
        std::vector<std::string> shown;  // and stored
        // True even when the failed reply leaves no banners, unlike the uncached cases of the test
        // before: an entry that was present but unreadable still leaves the carousel in place as
        // the header.
        bool header;
        int networkErrors;
    };
    const std::vector<Case> cases = {
        // Nothing left cached, so the failed banners say so; the carousel stays, empty.
        {false, {}, true, 1},
        // The server's banners fill the carousel and replace the entry.
        {true, {"新一"}, true, 0},
    };
    scriptInfo(kSpecialsPath, Value{{"specials", Value::array({ranking(1, "榜")})}});
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        // A record next to a plain dictionary: the list does not read back as records.
        Value mixed = archived(Value::array({ad("1", "记录")}));
        // One plain dictionary spoils the whole list: not even "记录", the well-formed record before
        // it, may show up.
        mixed.push_back(ad("2", "字典"));
        ComicCacheManager::cachedRankingADDateInfo(mixed);
        if (c.replyOk) {
            scriptGroup("23", Value::array({ad("3", "新一")}));
        } else {
            failGroup("23");
        }
        auto page = openPage();
        EXPECT_EQ(titles(page->slidesArray), c.shown) << i;
        EXPECT_EQ(titles(page->customHeaderView->innerData()), c.shown) << i;
        // Separates a deleted entry from one stored as an empty list, which the title comparison
        // on the next line would let pass.
        EXPECT_EQ(ComicCacheManager::cachedRankingADInfo().has_value(), c.replyOk) << i;
        EXPECT_EQ(cachedTitles(ComicCacheManager::cachedRankingADInfo()), c.shown) << i;
        EXPECT_EQ(page->tableView()->tableHeaderView() == page->customHeaderView, c.header) << i;
        EXPECT_EQ(networkErrors(page), c.networkErrors) << i;
        page->view()->removeFromSuperview();
    }
}

TEST_F(RankingListTableVCTest, RankingsFromTheCacheThenTheServer) {
    enum class Reply { Ok, Empty, NoSpecials, Failed };
    struct Case {
        bool cached;
        Reply reply;
        std::vector<std::string> shown, stored;
        int networkErrors;
    };
    const std::vector<std::string> old = {"旧榜"}, fresh = {"新榜一", "新榜二"};
    // Unlike banners, a failed rankings request gives its message even while cached rows are on
    // show. What is shown and what is stored agree in every case, so the table and the entry
    // change together.
    const std::vector<Case> cases = {
        {false, Reply::Ok, fresh, fresh, 0},
        {true, Reply::Ok, fresh, fresh, 0},
        {true, Reply::Empty, old, old, 0},       // an empty dictionary changes nothing
        {true, Reply::NoSpecials, {}, {}, 0},    // no "specials": the table and the entry empty
        {true, Reply::Failed, old, old, 1},
        {false, Reply::Failed, {}, {}, 1},
        {false, Reply::Empty, {}, {}, 0},
        {false, Reply::NoSpecials, {}, {}, 0},
    };
    scriptGroup("23", Value::array({ad("1", "横幅")}));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        // Storing null stands for having no cache. It is written on uncached passes too, as "旧榜"
        // kept by the failed cached case would otherwise appear in the uncached failure that
        // follows it.
        ComicCacheManager::cachedBookCityRankingBigBook(c.cached ? Value::array({ranking(9, "旧榜")}) : Value());
        switch (c.reply) {
            // One id is a number and the other text, so both forms go through the page and the
            // cache.
            case Reply::Ok: scriptInfo(kSpecialsPath, Value{{"specials", Value::array({ranking(1, "新榜一"), ranking("2", "新榜二")})}}); break;
            case Reply::Empty: scriptInfo(kSpecialsPath, Value::object()); break;
            // The dictionary must hold some other key: an empty one is ignored, while a filled one
            // without "specials" clears the rows.
            case Reply::NoSpecials: scriptInfo(kSpecialsPath, Value{{"other", 1}}); break;
            case Reply::Failed: scriptFailure(kSpecialsPath); break;
        }
        auto page = openPage();
        EXPECT_EQ(names(page->dataArray), c.shown) << i;
        EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), static_cast<int>(c.shown.size())) << i;
        EXPECT_EQ(names(ComicCacheManager::cachedBookCityRankingBigBookInfo().value_or(Value())), c.stored) << i;
        EXPECT_EQ(networkErrors(page), c.networkErrors) << i;
        page->view()->removeFromSuperview();
    }
    const auto request = server.script().lastRequest(kSpecialsPath);
    EXPECT_EQ(request->method, "GET");
    EXPECT_EQ(request->param("retype"), "1");
    EXPECT_EQ(request->param("system"), "2");
}

TEST_F(RankingListTableVCTest, RowsShowTheRankingAndATapHandsOverTitleAndIdAsText) {
    // The third ranking has no id and a number for its description, to show that odd fields still
    // give a row and a tap.
    scriptInfo(kSpecialsPath, Value{{"specials", Value::array({ranking(12, "热血榜"), ranking("34", "恋爱榜"),
                                                               Value{{"name", "无编号"}, {"description", 5}}})}});
    auto page = openPage();
    std::vector<std::pair<std::string, std::string>> taps;
    page->block = [&](const std::string& title, const std::string& id) { taps.emplace_back(title, id); };
    auto table = page->tableView();
    // On the 375 by 667 screen the table starts at 64 and is 554 high, so it ends at 618, 49
    // points above the bottom edge.
    EXPECT_EQ(table->frame(), (ui::Rect{0, 64, 375, 667 - 113}));
    auto cell = std::dynamic_pointer_cast<RankingListCell>(table->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->titleLabel->text(), "热血榜");
    EXPECT_EQ(cell->subTitleLabel->text(), "热血榜的介绍");
    EXPECT_EQ(cell->frame().size.height, 100);
    auto third = std::dynamic_pointer_cast<RankingListCell>(table->cellForRowAtIndexPath({0, 2}));
    ASSERT_TRUE(third);
    EXPECT_EQ(third->subTitleLabel->text(), "5");
    // Selection is reported to the page directly, without a simulated touch, in row order, so the
    // taps line up with the rankings sent.
    for (int row = 0; row < 3; ++row) page->tableViewDidSelectRowAtIndexPath(*table, {0, row});
    // The numeric 12 arrives as "12", the text "34" unchanged, and the missing id as an empty
    // string rather than a skipped call.
    EXPECT_EQ(taps, (std::vector<std::pair<std::string, std::string>>{{"热血榜", "12"}, {"恋爱榜", "34"}, {"无编号", ""}}));
}

TEST_F(RankingListTableVCTest, OnATabletTheBannersComeFromGroupSixAndAreTaller) {
    // The device has to change before the page is opened, as the banner group and platform type
    // asked for depend on it: 23 and 2 on a phone, 6 and 3 here.
    useDevice("iPad", 768, 1024);
    scriptGroup("6", Value::array({ad("1", "平板横幅")}));
    auto page = openPage();
    const auto request = server.script().lastRequest(kAdPath);
    EXPECT_EQ(request->param("adgroupid"), "6");
    EXPECT_EQ(request->param("platformtype"), "3");
    EXPECT_EQ(titles(page->slidesArray), (std::vector<std::string>{"平板横幅"}));
    EXPECT_EQ(page->customHeaderView->frame().size.height, 294);
}

TEST_F(RankingListTableVCTest, LongAndEmojiBannerTitlesStayInsideTheStrip) {
    std::string longTitle;
    // Each character takes three bytes in UTF-8, so the title is 500 characters but 1500 bytes
    // long.
    for (int i = 0; i < 500; ++i) longTitle += "长";
    scriptGroup("23", Value::array({ad("1", longTitle), ad("2", "😀🎉漫画😀🎉😀🎉😀🎉😀🎉😀🎉😀🎉😀🎉😀🎉😀🎉😀🎉😀🎉")}));
    auto page = openPage();
    ASSERT_EQ(page->slidesArray.size(), 2u);
    auto carousel = page->customHeaderView;
    // Two passes for two banners: the scroll at the end of a pass moves the carousel on, and the
    // wait after it lets the movement finish before the label is read again.
    for (int step = 0; step < 2; ++step) {
        auto label = carousel->slideTitleLabel();
        ASSERT_TRUE(label);
        EXPECT_FALSE(label->text().empty()) << step;
        EXPECT_EQ(label->numberOfLines(), 1) << step;
        // The label's right edge is compared with the carousel's width, so a label that grew with
        // its text would fail here.
        EXPECT_LE(label->frame().origin.x + label->frame().size.width, carousel->frame().size.width) << step;
        // Drawn without harm.
        EXPECT_GT(ui::ViewRenderer::render(*carousel, 1).pixelWidth(), 0) << step;
        carousel->unlimitedScrollFirstLoad(false);
        advance(1.0);
    }
}

TEST_F(RankingListTableVCTest, ANativeAdMarkerIsShownAsTheServerSentIt) {
    // Native ads are made available so that the empty request list checked below means the page
    // did not ask for them, not that there were none to give.
    scriptNativeAds(3, 1);
    scriptGroup("23", Value::array({ad("1", "标记横幅", 750, 300, "gdt|001"), ad("2", "横幅")}));
    auto page = openPage();
    // Extra time for a late native ad load, which could otherwise start after the checks and go
    // unnoticed.
    settle();
    ASSERT_EQ(titles(page->slidesArray), (std::vector<std::string>{"标记横幅", "横幅"}));
    EXPECT_FALSE(page->slidesArray[0]->gdtAdItem);
    EXPECT_EQ(page->slidesArray[0]->name, "标记横幅");
    EXPECT_TRUE(platform::NativeAdLoader::loadRequests().empty());
    std::shared_ptr<AdvertiseItem> tapped;
    page->skipBlock = [&](const std::shared_ptr<AdvertiseItem>& item) { tapped = item; };
    page->advertiseCollectionView(*page->customHeaderView, page->slidesArray[0]);
    // Compares pointers: the owner receives the very item the page holds, not a copy with equal
    // fields.
    EXPECT_EQ(tapped, page->slidesArray[0]);
}

TEST_F(RankingListTableVCTest, ABannerTapGoesToTheOwner) {
    scriptGroup("23", Value::array({ad("1", "横幅")}));
    auto page = openPage();
    std::shared_ptr<AdvertiseItem> tapped;
    page->skipBlock = [&](const std::shared_ptr<AdvertiseItem>& item) { tapped = item; };
    // at() throws on an empty list, so missing banners fail the test instead of reading past the
    // end.
    page->advertiseCollectionView(*page->customHeaderView, page->slidesArray.at(0));
    ASSERT_TRUE(tapped);
    EXPECT_EQ(tapped->title, "横幅");
}

}  // namespace
}  // namespace bookcitytest
