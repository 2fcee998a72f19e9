/*
 * Opens the about screen in the fixture's window and checks what it shows and where its three rows
 * lead. Row 0 pushes the disclaimer, row 1 pushes the about-us page, and row 2 hands the store
 * page address to the application without pushing anything. Rows are tapped through the window, so
 * a test has to open the screen first. The store address comes from a property list, which one
 * test replaces with a copy in the home folder.
 */
#include <string>

#include <gtest/gtest.h>

#include "account/mine/AboutComicCell.h"
#include "account/mine/AboutViewController.h"
#include "account/mine/DeclareViewController.h"
#include "account/mine/V3AboutCommicVC.h"
#include "core/util/ConfigDefine.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/PropertyList.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/WebView.h"
#include "tests/account/MineFixture.h"

namespace {

using minetest::MineFixture;
using platform::Value;
namespace ui = platform::ui;

class V3AboutCommicVCTest : public MineFixture {
protected:
    std::shared_ptr<V3AboutCommicVC> openAbout() {
        about = open<V3AboutCommicVC>();
        return about;
    }
    // Taps 100 points across and 26 down inside the cell, converted to window coordinates, so the
    // touch takes the same path as a finger's. The second that follows lets a pushed screen arrive
    // before the caller looks at the top one. A missing cell fails the test but ends this method
    // alone; the caller carries on.
    void tapRow(int row) {
        auto cell = about->tableView->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0));
        ASSERT_TRUE(cell);
        window->tap(cell->convertPointToView({100, 26}, window.get()));
        advance(1);
    }
    // The installation's copy of the service keys with another store page address.
    static void setStorePage(const std::string& address) {
        // Reads the bundled list, changes one address and writes the result to the overlay folder,
        // so the other keys keep their values and the bundled file stays as it is.
        Value keys = platform::PropertyList::readFile(platform::Bundle::resourcesDir() / "ServiceKeys.plist").value_or(Value::object());
        keys["appStore"]["productPage"] = address;
        ASSERT_TRUE(platform::PropertyList::writeFile(platform::HomeFolder::resourceOverlay() / "ServiceKeys.plist", keys));
    }

    std::shared_ptr<V3AboutCommicVC> about;
};

TEST_F(V3AboutCommicVCTest, TheScreenAndTheAboutUsPageShowTheSameVersion) {
    const std::string version = "v" + ConfigDefine::appVersionName();
    // A length of 1 would be the bare "v" of an empty version name, which the screen could match
    // without showing a version.
    ASSERT_GT(version.size(), 1u);
    openAbout();
    EXPECT_EQ(about->navigationItem().title(), "关于Pellivar");
    EXPECT_EQ(about->versionLabel.lock()->text(), version);
    EXPECT_FALSE(about->iconImage.lock()->image().isNull());
    EXPECT_EQ(about->tableView->tableHeaderView(), about->headerView);
    EXPECT_EQ(about->tableView->frame().y(), 64);

    tapRow(1);
    auto page = std::dynamic_pointer_cast<AboutViewController>(nav->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->navigationItem().title(), "关于Pellivar");
    auto web = page->webView.lock();
    ASSERT_TRUE(web);
    // The line break ends the match, so a page showing v1.2.3 would not pass for v1.2.
    EXPECT_NE(web->displayedText().find("软件版本：" + version + "\n"), std::string::npos) << web->displayedText();
    // Searching backwards from position 0 can match at the very start alone, so the result 0 means
    // that the page begins with this style block.
    EXPECT_EQ(web->loadedHTML().rfind("<style>body{margin:8;background-color:transparent;font:15px/24px Heiti SC;"
                                      "color:#787777}span{font-size:18px;font-weight:bold}qvl{font-size:12px}</style>",
                                      0),
              0u);
    EXPECT_EQ(web->baseURL(), "file://" + platform::Bundle::resourcesDir().string() + "/");
    EXPECT_EQ(web->dataDetectorTypes(), ui::WebView::DataDetectorNone);
    EXPECT_EQ(web->frame(), (ui::Rect{0, 64, 375, 667 - 64}));
    EXPECT_FALSE(web->isOpaque());
    for (const char* heading : {"版本信息", "联系我们", "Pellivar简介", "软件特色："})
        EXPECT_NE(web->displayedText().find(heading), std::string::npos) << heading;
}

TEST_F(V3AboutCommicVCTest, TheDisclaimerIsThreeParagraphsWithoutABase) {
    openAbout();
    tapRow(0);
    auto page = std::dynamic_pointer_cast<DeclareViewController>(nav->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->navigationItem().title(), "免责声明");
    auto web = page->webView.lock();
    ASSERT_TRUE(web);
    EXPECT_EQ(web->baseURL(), std::nullopt);
    EXPECT_EQ(web->dataDetectorTypes(), ui::WebView::DataDetectorNone);
    const std::string& html = web->loadedHTML();
    int paragraphs = 0;
    for (std::size_t at = html.find("<p>"); at != std::string::npos; at = html.find("<p>", at + 1)) {
        ++paragraphs;
        // Eight entities of 6 characters make the 48 compared, starting after the 3 characters of
        // the tag: each paragraph opens with that indent.
        EXPECT_EQ(html.compare(at + 3, 48, "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;"), 0);
    }
    EXPECT_EQ(paragraphs, 3);
}

TEST_F(V3AboutCommicVCTest, RatingOpensTheStorePageAndPushesNothing) {
    openAbout();
    EXPECT_EQ(about->items(), (std::vector<std::string>{"免责声明", "关于我们", "去评分吧"}));
    tapRow(2);
    EXPECT_EQ(nav->topViewController(), about);
    // Stops here when nothing was opened, since the next line reads the first entry.
    ASSERT_EQ(ui::Application::shared().openedURLs().size(), 1u);
    EXPECT_EQ(ui::Application::shared().openedURLs()[0], "https://itunes.apple.com/cn/app/id1000000000?mt=8");
}

TEST_F(V3AboutCommicVCTest, AStorePageThatIsNotAWebAddressIsNotOpened) {
    // A script, a local file, another application's scheme and no address at all. Each pass
    // overwrites the last, so the tap after the loop runs with the empty address.
    for (const char* address : {"javascript:alert(1)", "file:///etc/passwd", "itms-apps://x", ""}) {
        SCOPED_TRACE(address);
        setStorePage(address);
        EXPECT_EQ(V3AboutCommicVC::storePageAddress(), std::nullopt);
    }
    openAbout();
    tapRow(2);
    EXPECT_TRUE(ui::Application::shared().openedURLs().empty());
    EXPECT_EQ(nav->topViewController(), about);
}

TEST_F(V3AboutCommicVCTest, ARowGreysWhilePressed) {
    openAbout();
    auto cell = std::dynamic_pointer_cast<AboutComicCell>(about->tableView->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
    ASSERT_TRUE(cell);
    EXPECT_FALSE(cell->arrowImageView.lock()->image().isNull());
    cell->setHighlighted(true);
    EXPECT_EQ(cell->myContentView.lock()->backgroundColor(), platform::Color::rgb(224, 224, 224));
    cell->setHighlighted(false);
    EXPECT_EQ(cell->myContentView.lock()->backgroundColor(), platform::Color::white());
}

}  // namespace
