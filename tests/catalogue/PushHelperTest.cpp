// The common way to a comic's detail page, and the registration that makes it the real page.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "catalogue/ComicDetailHomeVC.h"
#include "catalogue/PushHelper.h"
#include "tests/catalogue/DetailPageFixture.h"

namespace cataloguetest {
namespace {

class PushHelperTest : public DetailPageFixture {};

TEST_F(PushHelperTest, TextAndNumberIdsOpenTheComicOthersDoNothing) {
    struct Case {
        Value id;
        std::optional<std::string> opens;
    };
    // Text made of digits and whole positive numbers open the page, and both forms arrive as the
    // text "123". Empty text, null, fractions, negative numbers, mixed text and arrays are
    // refused.
    const std::vector<Case> cases = {
        {Value("123"), "123"}, {Value(123), "123"},     {Value(""), std::nullopt},
        {Value(), std::nullopt}, {Value(1.5), std::nullopt}, {Value("12a"), std::nullopt},
        {Value(-4), std::nullopt}, {Value::array(), std::nullopt},
    };
    for (const Case& c : cases) {
        // Each case starts from the root, since a detail page left by an earlier case would make a
        // refused id look as if it had opened.
        nav->popToRootViewControllerAnimated(false);
        EXPECT_EQ(PushHelper::push2DetailVCWithNav(nav, c.id), c.opens.has_value()) << c.id.dump();
        auto detail = topPlaceholder(ScreenKind::ComicDetail);
        EXPECT_EQ(static_cast<bool>(detail), c.opens.has_value()) << c.id.dump();
        if (detail && c.opens) {
            EXPECT_EQ(detail->params()["bigBookId"], *c.opens);
        }
    }
    EXPECT_FALSE(PushHelper::push2DetailVCWithNav(nullptr, Value("1")));
}

TEST_F(PushHelperTest, RegisteredScreensOpenTheRealDetailPage) {
    // The fixture resets the registry before and after each test, so this registration stays
    // within the test; without it the push gives a placeholder, as in the test above.
    registerCatalogueScreens();
    ASSERT_TRUE(PushHelper::push2DetailVCWithNav(nav, Value(kOneStationComic)));
    auto page = std::dynamic_pointer_cast<ComicDetailHomeVC>(nav->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->bigBookId(), std::to_string(kOneStationComic));
    EXPECT_TRUE(ScreenRegistry::hasScreen(ScreenKind::ComicDetail));
}

// The comic id goes in as text and comes out as the number 10001, while the station id stays text.
// The two flags are given different values so that swapping them would show, and an absent
// optional arrives as null.
TEST_F(PushHelperTest, TheReaderEntryHandsItsArgumentsToTheReadersScreen) {
    BookPart part;
    part.part_id = "77";
    part.partnumber = 5;
    part.partName = "第5话";
    PushHelper::push2BookReaderWithNav(root, "10001", "200001", std::string("漫画"), part, 3, true, false,
                                       std::string("v2"), std::nullopt, std::string("最近更新：第9话"));
    auto reader = topPlaceholder(ScreenKind::BookReader);
    ASSERT_TRUE(reader);
    const Value& p = reader->params();
    EXPECT_EQ(p["bigBookId"], 10001);
    EXPECT_EQ(p["bookId"], "200001");
    EXPECT_EQ(p["bookName"], "漫画");
    EXPECT_EQ(p["bookPart"]["part_id"], "77");
    EXPECT_EQ(p["bookPart"]["partnumber"], 5);
    EXPECT_EQ(p["pageNum"], 3);
    EXPECT_EQ(p["isLocal"], true);
    EXPECT_EQ(p["saveReadPart"], false);
    EXPECT_EQ(p["partVersion"], "v2");
    EXPECT_TRUE(p["sourcePartUrl"].is_null());
    EXPECT_EQ(p["lastUpdatePartName"], "最近更新：第9话");
}

}  // namespace
}  // namespace cataloguetest
