// Draws the specials list, a special's page and a book list's page with the stand-in's pictures
// into PNG files, for a person to look at. Run by hand:
//   test_discovery --gtest_also_run_disabled_tests --gtest_filter='*Pictures*'
// The files go to $COMIC_SHOT_DIR (default: the system's temporary folder).
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "core/store/DBOperator_bigbook_info.h"
#include "discovery/specials/BookListDetailVC.h"
#include "discovery/specials/SpecialDetailVC.h"
#include "discovery/specials/SpecialListVC.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/PangoText.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/ViewRenderer.h"
#include "tests/discovery/SpecialsFixture.h"

namespace specialstest {
namespace {

// Pushes the specials list, a special's page and a book list's page onto one navigation stack and
// writes the screen to a PNG after each. Replies are scripted before the push that needs them, and
// shot lets them arrive before it draws. The set-up installs Pango text measuring and the named
// image loader, so that captions and pictures are really drawn, and the tear-down removes both.
// What the pictures look like is left to the person: the test checks only that the files and one
// database row were written.
class SpecialsPicturesTest : public SpecialsFixture {
protected:
    void SetUp() override {
        SpecialsFixture::SetUp();
        platform::PangoTextMeasurer::install();
        platform::ImageCodec::installNamedLoader();
        nav->navigationBar().setBackgroundImage(platform::Image::filled(platform::Color::rgb(161, 199, 24), {1, 1}));
    }
    void TearDown() override {
        // The measurer and the loader are shared by the whole process, so tests that run later
        // would otherwise draw and measure with them too.
        platform::TextMeasurer::setShared(nullptr);
        platform::Image::setNamedLoader({});
        SpecialsFixture::TearDown();
    }
    // Replies settle first, then the clock moves on, and the layout pass comes last, so that the
    // frames drawn match the final state.
    void shot(const std::string& name) {
        settle(1.0);
        advance(2.0);
        window->layoutIfNeeded();
        const char* dir = std::getenv("COMIC_SHOT_DIR");
        // The folder is not created here. With the variable unset, "special-page" becomes
        // special-page.png in the temporary folder.
        const auto path = std::filesystem::path(dir ? dir : std::filesystem::temp_directory_path().string()) / (name + ".png");
        // An expectation, not an assertion: one picture that cannot be written does not stop the
        // others.
        EXPECT_TRUE(platform::ui::ViewRenderer::writeScreenPNG(path, 2)) << path;
        std::printf("picture: %s\n", path.c_str());
    }
    // Builds a varied row from its index. For i = 3 the id is 10004, the name is the fourth, and
    // the odd index gives "第23话"; even indexes leave that text empty.
    Value comic(int i, const std::string& cover) {
        const std::vector<std::string> names = {"星辰传说", "海港少年", "云上茶馆", "夜行书店", "雪国来信", "风之旅人"};
        Value row = comicRow(10001 + i, names[i % names.size()], i % 3, i % 2 ? "第" + std::to_string(20 + i) + "话" : "");
        row["coverurl"] = cover;
        return row;
    }
};

TEST_F(SpecialsPicturesTest, DISABLED_DrawTheThreeScreens) {
    const std::string card = picture("card", 714, 346);
    const std::string wide = picture("wide", 700, 350);
    const std::string tall = picture("tall", 600, 400);
    const std::string cover = picture("cover", 210, 280);
    const std::string header = picture("header", 720, 380);

    Value specials = Value::array();
    for (int i = 1; i <= 3; ++i)
        specials.push_back({{"specialid", i}, {"name", "专题" + std::to_string(i)}, {"coverurl", card}, {"description", ""}});
    scriptInfo(kSpecialsPath, Value{{"specials", specials}});
    auto list = std::make_shared<SpecialListVC>();
    nav->pushViewController(list, false);
    shot("specials-list");

    // The two pictures differ in proportion, 2:1 and 3:2, so the page has to lay out blocks of
    // different heights.
    scriptBlocks(Value::array({Value{{"title", "一"}, {"description", "夏天到了，编辑部挑了几部适合在海边读的漫画，有热血也有温情。"},
                                     {"coverurl", wide}, {"targetmethod", 4}, {"targetargument", "10001"}},
                               Value{{"title", "二"}, {"description", "第二段：还没下载的图先用占位图。"},
                                     {"coverurl", tall}, {"targetmethod", 9}, {"targetargument", "21|3"}}}));
    Value comics = Value::array();
    for (int i = 0; i < 5; ++i) comics.push_back(comic(i, cover));
    scriptComics(comics);
    auto special = std::make_shared<SpecialDetailVC>();
    // Set before the push, so that the page knows its special by the time its view loads.
    special->dataModel = BookListModel::initWithJsonExcludeKeyWord({{"specialid", 1}, {"name", "夏日海边专题"}});
    nav->pushViewController(special, false);
    shot("special-page");

    // Id 10002 is the second of the five scripted comics, so the book list has one collected row
    // among uncollected ones. The row must be stored before the page is pushed.
    ASSERT_TRUE(DBOperator_bigbook_info::tryUpdateBigBookInfo([] {
        BigBook b;
        b.bigbook_id = 10002;
        b.iscollected = true;
        return b;
    }()));
    scriptBlocks(Value::array({Value{{"coverurl", header}}}));
    auto bookList = std::make_shared<BookListDetailVC>();
    bookList->setBookListModel(BookListModel::initWithJsonExcludeKeyWord({{"specialid", 21}, {"name", "周末书单"}}));
    nav->pushViewController(bookList, false);
    shot("book-list-page");
}

}  // namespace
}  // namespace specialstest
