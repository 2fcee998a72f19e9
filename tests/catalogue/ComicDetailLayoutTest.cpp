// How the comic detail page lies on the screen: every frame of the header, the strip and grid
// beneath it, the bottom bar and the station picker at the four phone sizes; that nothing overlaps;
// that the pictures are set on image views that can show them; that every button title stands out
// from what is behind it; and the collect button in the navigation bar.
#include <cmath>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "catalogue/BookDetailHeaderView.h"
#include "catalogue/ComicDetailHomeVC.h"
#include "catalogue/SourceStationView.h"
#include "catalogue/VDetailSourcesCell.h"
#include "core/store/ComicCacheManager.h"
#include "core/store/DB.h"
#include "core/store/DBOperator_bigbook_info.h"
#include "core/store/DBOperator_read_history.h"
#include "core/util/RoundCornerImageView.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageCodec.h"
#include "core/util/Tool.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ViewRenderer.h"
#include "tests/catalogue/DetailPageFixture.h"

namespace cataloguetest {
namespace {

namespace ui = platform::ui;
using platform::Color;
using platform::Image;
using ui::Rect;

// The tint the page is expected to use. It is compared exactly where a view's tint colour is
// asked, and through near() where drawn pixels are read back.
const Color kTint = Color::rgb(161, 199, 24);

// A picture for every name, carrying the name, so that the test sees which picture each view got.
void installNamedPictures() {
    // The loader ignores the name it is asked for and answers the same grey picture each time, so
    // tests under it can tell pictures apart only by image().name(), never by their pixels.
    Image::setNamedLoader([](const std::string&) { return Image::filled(Color::rgb(90, 90, 90), {16, 16}, 2.0); });
}

// The frames that differ between screens: the header's own layout (screens 480 and 568 points
// high), the one for screens 667 points high and the one for 736 points high.
struct HeaderFrames {
    // screens() fills these by position, without field names, so the order here must match the
    // order of the rectangles there. Swapping two fields would still compile and would compare the
    // wrong views.
    Rect stars, subject, subjectName, author, authorName, download, read, post, tucao;
};

// One test parameter: a screen size in points and the header frames expected at that size.
struct ScreenCase {
    double width, height;
    HeaderFrames header;
};

// The casts drop any fraction, so 320 by 480 gives "320x480". The text labels failures and is also
// cut up for the test names where the suite is instantiated, so its form matters there.
std::string nameOf(const ScreenCase& c) {
    return std::to_string(static_cast<int>(c.width)) + "x" + std::to_string(static_cast<int>(c.height));
}

// GoogleTest finds this overload by argument-dependent lookup and prints a failing parameter as
// its size instead of as raw bytes.
void PrintTo(const ScreenCase& c, std::ostream* os) { *os << nameOf(c); }

const std::vector<ScreenCase>& screens() {
    // Resource layout on the 320-point screens: the two action buttons and the two values narrowed
    // so that they fit beside the cover and left of the delivery and review buttons.
    static const HeaderFrames narrow{{124, 23, 93, 16},  {124, 57, 45, 20},  {169, 57, 95, 20},
                                     {124, 78, 45, 20},  {169, 78, 95, 20},  {124, 116, 88, 31},
                                     {219, 116, 88, 31}, {268, 17, 40, 24},  {268, 49, 40, 24}};
    // The frames leave narrow gaps. On the 320-point screens the values end at 169 + 95 = 264,
    // just before the delivery button at 268, and the download button ends at 124 + 88 = 212,
    // before the read button at 219. At 414 points the read button ends at 249 + 111 = 360, just
    // short of the delivery button at 362. Both 320-point screens share one set because only their
    // height differs.
    static const std::vector<ScreenCase> cases = {
        {320, 480, narrow},
        {320, 568, narrow},
        {375, 667,
         {{124, 23, 93, 16}, {124, 57, 45, 20}, {169, 57, 150, 20}, {124, 78, 45, 20}, {169, 78, 150, 20},
          {124, 116, 115, 31}, {246, 116, 115, 31}, {323, 17, 40, 24}, {323, 49, 40, 24}}},
        {414, 736,
         {{131, 23, 93, 16}, {131, 55, 45, 20}, {176, 55, 150, 20}, {131, 80, 45, 20}, {176, 80, 150, 20},
          {131, 116, 111, 31}, {249, 116, 111, 31}, {362, 17, 40, 24}, {362, 49, 40, 24}}},
    };
    return cases;
}

// Runs each TEST_P below once for every entry of screens(), with the screen set to that entry's
// size for the length of the test.
class ComicDetailLayoutTest : public DetailPageFixture, public ::testing::WithParamInterface<ScreenCase> {
protected:
    void SetUp() override {
        // The bounds and the picture loader are set before the base fixture's set-up, so that
        // anything built there or later already sees this case's size.
        platform::Screen::setBounds(GetParam().width, GetParam().height);
        installNamedPictures();
        DetailPageFixture::SetUp();
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp: the base fixture goes first, while the size and
        // loader it ran under still hold. The loader and the screen bounds are global, so leaving
        // them set would carry this case over into other tests.
        DetailPageFixture::TearDown();
        Image::setNamedLoader({});
        platform::Screen::reset();
    }

    // A view's frame in the page's own coordinates.
    static Rect inPage(const std::shared_ptr<ComicDetailHomeVC>& page, const std::shared_ptr<ui::View>& view) {
        // A frame is expressed in the superview's coordinates, so the conversion has to start from
        // the superview and not from the view itself. The view must therefore already have a
        // superview.
        return view->superview()->convertRectToView(view->frame(), page->view().get());
    }
    double W() const { return GetParam().width; }
    double H() const { return GetParam().height; }
};

// The tolerance absorbs rounding in frames derived from fractions of the width, such as 320 / 3.
// The checks are EXPECT, so one wrong edge does not hide the others.
void expectRect(const Rect& actual, const Rect& expected, const std::string& what) {
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9) << what;
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9) << what;
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9) << what;
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9) << what;
}

TEST_P(ComicDetailLayoutTest, EveryFrameOfTheFilledPage) {
    seed(kThreeStationComic);
    auto page = open(kThreeStationComic);
    ASSERT_TRUE(page->bigBookInfo());
    const HeaderFrames& h = GetParam().header;
    // Width of one statistics column. At 320 points it is 106.67, so the middle column starts at
    // 160 - 53.33 = 106.67, exactly where the first one ends.
    const double C = W() / 3;

    // The header before the comic fills it: cover height + 24; after: down to the strip's bottom.
    const std::vector<std::pair<std::string, std::pair<Rect, Rect>>> header = {
        {"cover", {page->coverImageView.lock()->frame(), {12, 12, 105, 135}}},
        {"stars", {page->starView.lock()->frame(), h.stars}},
        {"subject caption", {page->subjectLabel.lock()->frame(), h.subject}},
        {"subject", {page->subjectNameLabel.lock()->frame(), h.subjectName}},
        {"author caption", {page->authorLabel.lock()->frame(), h.author}},
        {"author", {page->authorNameLabel.lock()->frame(), h.authorName}},
        {"download", {page->downloadComicButton.lock()->frame(), h.download}},
        {"read", {page->readComicButton.lock()->frame(), h.read}},
        {"delivery", {page->postComicButton.lock()->frame(), h.post}},
        {"review", {page->tucaoButton.lock()->frame(), h.tucao}},
        {"best discussion", {page->selectionTitleLabel.lock()->frame(), {12, 147 + 12, W() - 24, 20}}},
        {"brief", {page->comicBriefLabel.lock()->frame(), {12, 179 + 10, W() - 24, 45}}},
        {"arrow", {page->briefButton.lock()->frame(), {W() - 12 - 11, 234 - 5, 11, 8}}},
        {"statistics", {page->BottomOfHeaderView.lock()->frame(), {0, 237 + 12, W(), 47}}},
        {"ranking", {page->rankingLabel.lock()->frame(), {0, 8, C, 20}}},
        {"readers", {page->readerNumLabel.lock()->frame(), {W() / 2 - C / 2, 8, C, 20}}},
        {"update", {page->updateTimeLabel.lock()->frame(), {W() - C, 8, C, 20}}},
        {"ranking caption", {page->rankingDeclareLabel.lock()->frame(), {0, 28, C, 15}}},
        {"readers caption", {page->readerNumDeclareLabel.lock()->frame(), {W() / 2 - C / 2, 28, C, 15}}},
        {"update caption", {page->updateTimeDeclareLabel.lock()->frame(), {W() - C, 28, C, 15}}},
        {"header", {page->headerView->frame(), {0, 64, W(), 296}}},
        {"bottom bar", {page->footerView->frame(), {0, H() - 40, W(), 40}}},
        {"share", {page->shareButton.lock()->frame(), {0, 0, W() / 2, 40}}},
        {"feedback", {page->feedbackButton.lock()->frame(), {W() / 2, 0, W() / 2, 40}}},
        {"pager", {page->menuScrollView->frame(), {0, 0, W(), H()}}},
        {"chapter list", {page->partsView->frame(), {0, 0, W(), H()}}},
    };
    // Each frame is relative to its own superview, so the statistics labels at 8 and 28 count from
    // the statistics box. Down the header the numbers chain: the cover ends at 12 + 135 = 147, the
    // discussion title runs from 159 to 179, the brief from 189 to 234, the arrow from 229 to 237,
    // and the box from 249 to 296, which is the header's height.
    for (const auto& [what, rects] : header) expectRect(rects.first, rects.second, nameOf(GetParam()) + " " + what);

    // The stars carry the tags 100 to 500 and stand 19 points apart, 16 for the star and 3 for the
    // gap. The fifth ends at 76 + 16 = 92, inside the 93 points of the star view.
    for (int k = 1; k <= 5; ++k) {
        auto star = page->starView.lock()->viewWithTag(100 * k);
        ASSERT_TRUE(star) << k;
        expectRect(star->frame(), {19.0 * (k - 1), 0, 16, 16}, "star " + std::to_string(k));
    }
    EXPECT_DOUBLE_EQ(page->headerViewHeight(), 296);
    // The inset is the header's height, its top at 64 and the 9-point gap: 296 + 64 + 9 = 369. The
    // grid must carry the same value, or its first row would not start where the header and strip
    // end.
    EXPECT_DOUBLE_EQ(page->subScrollViewTopInset(), 296 + 64 + 9);
    EXPECT_DOUBLE_EQ(page->partsView->collectionView()->contentInset().top, 296 + 73);

    // The strip begins 9 points under the header, the first row of tiles right under the strip.
    const double headerBottom = page->headerView->bottom();
    for (const auto& button : {page->partsView->sortButton(), page->partsView->sourceStationButton()}) {
        EXPECT_FALSE(button->isHidden());
        const Rect r = inPage(page, button);
        EXPECT_DOUBLE_EQ(r.y(), headerBottom + 9);
        EXPECT_DOUBLE_EQ(r.height(), 30);
        EXPECT_LE(r.maxX(), W() - 12);
    }
    // The sort button stands to the left of the station button. Touching edges are accepted,
    // overlapping ones are not.
    EXPECT_LE(inPage(page, page->partsView->sortButton()).maxX(), inPage(page, page->partsView->sourceStationButton()).x());
    auto grid = page->partsView->collectionView();
    // The grid leaves 30 points for the strip above it. Its top at 30 plus the inset of 369 puts
    // the first tile at 399 on the page, which is headerBottom + 9 + 30.
    expectRect(grid->frame(), {0, 30, W(), H() - 30}, "grid");
    // The cells are asked for only after a layout pass, since a collection view creates its
    // visible cells while laying out.
    grid->layoutIfNeeded();
    // Two tiles share a row, with 12-point margins at the sides and 10 points between them: 143
    // points each on a 320-point screen, 170.5 on 375 and 190 on 414. Rows follow each other after
    // 35 + 8 points.
    const double tile = (W() - 24 - 10) / 2;
    const std::vector<std::pair<int, Rect>> tiles = {
        {0, {12, headerBottom + 9 + 30, tile, 35}},
        {1, {12 + tile + 10, headerBottom + 9 + 30, tile, 35}},
        {2, {12, headerBottom + 9 + 30 + 35 + 8, tile, 35}},
    };
    for (const auto& [item, expected] : tiles) {
        auto cell = grid->cellForItemAtIndexPath({0, item});
        ASSERT_TRUE(cell) << item;
        expectRect(inPage(page, cell), expected, "tile " + std::to_string(item));
    }

    // Scrolling on: the strip rides with the tiles and keeps its distance to the header.
    page->partsView->resetScrollViewOffsetY(-page->subScrollViewTopInset() + 50);
    grid->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(inPage(page, page->partsView->sortButton()).y(), page->headerView->bottom() + 9);
    EXPECT_DOUBLE_EQ(inPage(page, grid->cellForItemAtIndexPath({0, 0})).y(), page->headerView->bottom() + 9 + 30);
}

TEST_P(ComicDetailLayoutTest, NothingShownOverlapsAndTheHeaderFitsTheScreen) {
    seed(kThreeStationComic);
    auto page = open(kThreeStationComic);
    ASSERT_TRUE(page->bigBookInfo());
    const std::vector<std::pair<std::string, std::shared_ptr<ui::View>>> parts = {
        {"cover", page->coverImageView.lock()},
        {"stars", page->starView.lock()},
        {"subject caption", page->subjectLabel.lock()},
        {"subject", page->subjectNameLabel.lock()},
        {"author caption", page->authorLabel.lock()},
        {"author", page->authorNameLabel.lock()},
        {"download", page->downloadComicButton.lock()},
        {"read", page->readComicButton.lock()},
        {"delivery", page->postComicButton.lock()},
        {"review", page->tucaoButton.lock()},
        {"best discussion", page->selectionTitleLabel.lock()},
        {"brief", page->comicBriefLabel.lock()},
        {"statistics", page->BottomOfHeaderView.lock()},
    };
    // Starting the inner loop at i + 1 compares each pair once, 78 pairs for the 13 parts. The
    // frames are compared without conversion, which is valid only while all these views share one
    // superview.
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const auto& [name, view] = parts[i];
        ASSERT_TRUE(view) << name;
        EXPECT_FALSE(view->isHidden()) << name;
        // The second pair of parentheses is needed: the preprocessor does not treat braces as
        // grouping, so the commas in Rect{...} would otherwise split the macro's argument.
        EXPECT_TRUE((Rect{0, 0, W(), page->headerViewHeight()}.contains(view->frame())))
            << nameOf(GetParam()) << " " << name << " leaves the header";
        for (std::size_t j = i + 1; j < parts.size(); ++j) {
            // Frames that merely touch must not count as intersecting. The subject caption ends at
            // 124 + 45 = 169 on the narrow screens, exactly where its value begins.
            EXPECT_FALSE(view->frame().intersects(parts[j].second->frame()))
                << nameOf(GetParam()) << " " << name << " overlaps " << parts[j].first;
        }
    }
    // The arrow sits in the brief's bottom-right corner, clear of everything else.
    auto arrow = page->briefButton.lock();
    // The brief is left out because the overlap with it is intended: the arrow starts at 229 while
    // the brief runs down to 234.
    for (const auto& [name, view] : parts) {
        if (name != "brief") {
            EXPECT_FALSE(arrow->frame().intersects(view->frame())) << "arrow overlaps " << name;
        }
    }
    // The strip above the grid lies wholly below the header and above the bottom bar.
    for (const auto& button : {page->partsView->sortButton(), page->partsView->sourceStationButton()}) {
        // The strip's buttons are not direct children of the page's view, so their frames are
        // converted before they are held against the header and the bottom bar.
        const Rect r = inPage(page, button);
        EXPECT_FALSE(r.intersects(page->headerView->frame()));
        EXPECT_FALSE(r.intersects(page->footerView->frame()));
    }
}

TEST_P(ComicDetailLayoutTest, TheStationPickerRows) {
    platform::Value stations = platform::Value::array();
    for (int i = 0; i < 3; ++i) {
        // A braced list whose elements are all pairs starting with a string becomes a JSON object,
        // so each push adds one station record and not a nested array.
        stations.push_back({{"book_id", 200011 + i},
                            {"source_name", "站" + std::to_string(i)},
                            {"updatemessage", "第" + std::to_string(10 + i) + "话"},
                            {"updatedate", "2026-03-1" + std::to_string(i)}});
    }
    auto picker = SourceStationView::create();
    // The second argument is the index of the chosen station. Of the three rows only the one at
    // index 1 must show the highlighted check.
    picker->createSourceStationViewWithSourceStationArr(stations, 1);
    expectRect(picker->frame(), {0, 0, W(), H()}, "picker");
    auto panel = picker->contentView.lock();
    ASSERT_TRUE(panel);
    // Three rows of 65 points below 35 points of head room make 230. The panel therefore grows
    // with the number of stations, and here it must still fit inside the 480-point screen.
    EXPECT_DOUBLE_EQ(panel->height(), 65 * 3 + 35);
    EXPECT_DOUBLE_EQ(panel->layer().cornerRadius(), 10);
    EXPECT_TRUE((Rect{0, 0, W(), H()}.contains(panel->frame())));
    // The rows are 30 points narrower than the screen, for example 290 on a 320-point one.
    const double w = W() - 30;
    std::vector<std::shared_ptr<ui::Button>> rows;
    // The panel may hold other subviews besides the rows, so the cast keeps only buttons. They are
    // collected in subview order, which the tag check below ties to the station order.
    for (const auto& v : panel->subviews()) {
        if (auto row = std::dynamic_pointer_cast<ui::Button>(v)) rows.push_back(row);
    }
    ASSERT_EQ(rows.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const auto& row = rows[static_cast<std::size_t>(i)];
        EXPECT_EQ(row->tag(), i);
        expectRect(row->frame(), {0, 35 + 65.0 * i, w, 65}, "row " + std::to_string(i));
        // In the row: the line, the check, then the name, update and date labels.
        const std::vector<std::shared_ptr<ui::View>> inRow = row->subviews();
        // The parts of a row are identified purely by position, so the order in which they are
        // added belongs to what is tested. This assertion also keeps the indexing below within
        // bounds.
        ASSERT_EQ(inRow.size(), 5u) << i;
        expectRect(inRow[0]->frame(), {0, 0, w, 1}, "line");
        auto check = std::dynamic_pointer_cast<ui::ImageView>(inRow[1]);
        ASSERT_TRUE(check) << i;
        expectRect(check->frame(), {15, 16, 17, 17}, "check");
        EXPECT_EQ(check->image().name(), i == 1 ? "comicDetail_select_hl" : "comicDetail_select_nor");
        EXPECT_EQ(check->contentMode(), ui::ContentMode::ScaleAspectFit);
        expectRect(inRow[2]->frame(), {42, 12, 150, 20}, "name");
        expectRect(inRow[3]->frame(), {42, 33, 250, 20}, "update");
        // The date keeps 15 points to the row's right edge: in a 290-point row it runs from 175 to
        // 275.
        expectRect(inRow[4]->frame(), {w - 115, 12, 100, 20}, "date");
    }
}

// The suffix drops the width: "320x480" cut after four characters leaves "480", giving "h480".
// GoogleTest requires unique names made of letters, digits and underscores, so a new case with a
// height already listed would clash.
INSTANTIATE_TEST_SUITE_P(Screens, ComicDetailLayoutTest, ::testing::ValuesIn(screens()),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) { return "h" + nameOf(info.param).substr(4); });

// Checks pictures, tints and drawn pixels rather than frames. It sets no screen size of its own,
// and each test starts with the grey named pictures, which two of them replace in their own body.
class ComicDetailLookTest : public DetailPageFixture {
protected:
    void SetUp() override {
        installNamedPictures();
        DetailPageFixture::SetUp();
    }
    void TearDown() override {
        DetailPageFixture::TearDown();
        Image::setNamedLoader({});
    }
};

TEST_F(ComicDetailLookTest, ThePicturesSitOnImageViewsThatShowThem) {
    seed(kThreeStationComic);
    const long long book = stationBook(kThreeStationComic, 0);
    // The chapter list comes from the cache, so the comic has to be seeded first. It supplies the
    // real chapter ids that the download and history rows need in order to match tiles.
    const auto list = ComicCacheManager::cachedBookPartsListInfoWithBookId(std::to_string(book));
    ASSERT_TRUE(list);
    const auto parts = BookPart::bookPartArrayWithArray((*list)["bookPartList"]);
    ASSERT_GT(parts.size(), 2u);
    // The first chapter is marked as downloaded and the second as read, which gives the first two
    // tiles different looks. Both rows are written before the page opens, so that the page finds
    // them when it loads.
    ASSERT_TRUE(DB::instance().executeUpdate("INSERT INTO part_download_table (book_id, part_id, status) VALUES (?, ?, ?)",
                                             {SqlValue(book), SqlValue(std::stoll(*parts[0].part_id)), SqlValue(1LL)}));
    ASSERT_TRUE(DBOperator_read_history::insertReadHistoryWithBookID(book, parts[1], 2));
    auto page = open(kThreeStationComic);
    ASSERT_TRUE(page->bigBookInfo());

    // Stars: template pictures of the score in the page's tint, fitted into 16-point squares.
    const auto names = ComicDetailHomeVC::starImageNames(page->bigBookInfo()->gradescore);
    auto stars = page->starView.lock();
    for (int k = 1; k <= 5; ++k) {
        auto star = std::dynamic_pointer_cast<ui::ImageView>(stars->viewWithTag(100 * k));
        ASSERT_TRUE(star) << k;
        EXPECT_EQ(star->image().name(), names[static_cast<std::size_t>(k - 1)]);
        EXPECT_EQ(star->image().renderingMode(), Image::RenderingMode::AlwaysTemplate);
        EXPECT_EQ(star->contentMode(), ui::ContentMode::ScaleAspectFit);
        EXPECT_EQ(star->tintColor(), kTint);
        // The star frames are in the star view's own coordinates, so they are held against its
        // bounds and not against its frame.
        EXPECT_TRUE(stars->bounds().contains(star->frame())) << k;
    }

    // The brief's arrow: down while collapsed, up while expanded, drawn inside the button.
    auto arrow = page->briefButton.lock();
    // The button places its image view during layout, so the frame checks below need this pass
    // first.
    arrow->layoutIfNeeded();
    EXPECT_EQ(arrow->currentImage().name(), "vdetail_brief_down");
    EXPECT_FALSE(arrow->imageView()->frame().isEmpty());
    EXPECT_TRUE(arrow->bounds().contains(arrow->imageView()->frame()));
    // The action is sent to the button directly, so this covers the toggle itself and not whether
    // a touch reaches the arrow.
    arrow->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(arrow->currentImage().name(), "vdetail_brief_up");

    // Tiles: a stretchable background over the whole tile, the read mark in its corner.
    auto grid = page->partsView->collectionView();
    grid->layoutIfNeeded();
    auto downloaded = std::dynamic_pointer_cast<VDetailSourcesCell>(grid->cellForItemAtIndexPath({0, 0}));
    auto read = std::dynamic_pointer_cast<VDetailSourcesCell>(grid->cellForItemAtIndexPath({0, 1}));
    // Both casts are checked here, because a missing cell or one of another class would be
    // dereferenced in the loop below.
    ASSERT_TRUE(downloaded && read);
    for (const auto& [cell, background] :
         {std::pair{downloaded, "vdetail_cellbg_orange"}, std::pair{read, "vdetail_cellbg_white"}}) {
        cell->layoutIfNeeded();
        auto bg = cell->cellBgImageView.lock();
        EXPECT_EQ(bg->image().name(), background);
        // The caps of 8 points at the left and right keep the picture's ends unstretched while
        // ScaleToFill widens the middle, so the background can cover a tile of any screen's width.
        EXPECT_EQ(bg->image().capInsets(), (platform::EdgeInsets{0, 8, 0, 8}));
        EXPECT_EQ(bg->contentMode(), ui::ContentMode::ScaleToFill);
        EXPECT_EQ(bg->frame(), cell->contentView()->bounds());
        EXPECT_FALSE(cell->caption.lock()->frame().intersects(cell->readFlag.lock()->frame()));
    }
    auto mark = read->readFlag.lock();
    EXPECT_FALSE(mark->isHidden());
    EXPECT_EQ(mark->image().name(), "download_has_read");
    EXPECT_FALSE(mark->frame().isEmpty());
    EXPECT_TRUE(read->contentView()->bounds().contains(mark->frame()));
    // The first chapter has a download row but no reading history, so its mark must stay hidden:
    // being downloaded does not count as being read.
    EXPECT_TRUE(downloaded->readFlag.lock()->isHidden());

    // The strip's buttons: template pictures, tinted like the page.
    auto sort = page->partsView->sortButton();
    auto station = page->partsView->sourceStationButton();
    EXPECT_EQ(sort->currentImage().name(), "comicDetail_sortList_up");
    EXPECT_EQ(station->currentImage().name(), "comicDetail_changeSource");
    for (const auto& b : {sort, station}) {
        EXPECT_EQ(b->currentImage().renderingMode(), Image::RenderingMode::AlwaysTemplate);
        EXPECT_EQ(b->tintColor(), kTint);
    }
}

// The share of pixels in the title's place that differ clearly from the colour just inside the
// control's left edge (what lies behind the title).
double inkShare(const Image& shot, const Rect& title, const Rect& control) {
    // The rectangles are used directly as pixel positions, so the picture must be rendered at
    // scale 1. The sample is taken 3 points in from the left edge at half height, and the title
    // must not reach that spot.
    const Color behind = shot.colorAt(static_cast<int>(control.x() + 3), static_cast<int>(control.midY()));
    int ink = 0, all = 0;
    for (int y = static_cast<int>(title.minY()); y < static_cast<int>(title.maxY()); ++y) {
        for (int x = static_cast<int>(title.minX()); x < static_cast<int>(title.maxX()); ++x) {
            const Color c = shot.colorAt(x, y);
            // The three channel differences are added up and alpha is left out. A difference of
            // 0.09 in every channel gives 0.27 and is not ink, while 0.11 gives 0.33 and is.
            const double distance = std::abs(c.red - behind.red) + std::abs(c.green - behind.green) +
                                    std::abs(c.blue - behind.blue);
            ++all;
            if (distance > 0.3) ++ink;
        }
    }
    // A title without area yields 0, which fails the caller's check instead of dividing by zero.
    return all > 0 ? static_cast<double>(ink) / all : 0;
}

TEST_F(ComicDetailLookTest, EveryButtonTitleStandsOutFromWhatIsBehindIt) {
    Image::setNamedLoader({});  // titles only: no picture may pass for a title
    seed(kThreeStationComic);
    auto page = open(kThreeStationComic);
    ASSERT_TRUE(page->bigBookInfo());
    const std::vector<std::pair<std::string, std::shared_ptr<ui::Button>>> buttons = {
        {"投递", page->postComicButton.lock()},        {"吐槽", page->tucaoButton.lock()},
        {"分享", page->shareButton.lock()},            {"反馈", page->feedbackButton.lock()},
        {"下载", page->downloadComicButton.lock()},    {ComicDetailHomeVC::kStartReading, page->readComicButton.lock()},
        {"逆序", page->partsView->sortButton()},       {"换源", page->partsView->sourceStationButton()},
    };
    page->view()->layoutIfNeeded();
    // Scale 1 makes one point one pixel, as inkShare() expects. The layout pass comes first so
    // that the picture and the frames read afterwards agree.
    const Image shot = ui::ViewRenderer::render(*page->view(), 1.0);
    ASSERT_FALSE(shot.isNull());
    for (const auto& [title, button] : buttons) {
        ASSERT_TRUE(button) << title;
        EXPECT_EQ(button->currentTitle(), title);
        button->layoutIfNeeded();
        auto label = button->titleLabel();
        // The label lies inside the button and the buttons lie in different containers, so both
        // rectangles are brought into the page's coordinates, the ones the picture was rendered
        // in.
        const Rect titleRect = label->superview()->convertRectToView(label->frame(), page->view().get());
        const Rect controlRect = button->superview()->convertRectToView(button->frame(), page->view().get());
        ASSERT_FALSE(titleRect.isEmpty()) << title;
        // More than a twentieth of the title's area must differ from the background. For a title
        // of 40 by 20 points that means more than 40 of 800 pixels.
        EXPECT_GT(inkShare(shot, titleRect, controlRect), 0.05) << title << " does not show";
    }
}

TEST_F(ComicDetailLookTest, TheCollectButtonIsTheRightBarItemAndATapTogglesTheShelf) {
    seed(kOneStationComic);
    auto page = open(kOneStationComic);
    auto button = page->collectButton;
    ASSERT_TRUE(button);
    bool onBar = false;
    // The button is wrapped in a bar item, so it is looked for among the items' custom views.
    // Other items on the right side do not disturb the check.
    for (const auto& item : page->navigationItem().rightBarButtonItems()) onBar = onBar || item->customView() == button;
    EXPECT_TRUE(onBar);
    EXPECT_EQ(button->frame().size, (platform::Size{70, 29}));
    EXPECT_EQ(button->imageForState(ui::ControlStates::Normal).name(), "comicDetail_collectBt_nor");
    EXPECT_EQ(button->imageForState(ui::ControlStates::Selected).name(), "comicDetail_collectBt_hl");

    // The bar shows the button in the window, inside the bar's 44 points under the status bar, and a
    // touch where it is drawn reaches it.
    window->layoutIfNeeded();
    // Converting to window coordinates makes sense only once the button hangs in this window, so
    // the test stops here if the bar has not taken it in.
    ASSERT_EQ(button->window(), window.get());
    const Rect onScreen = button->superview()->convertRectToView(button->frame(), window.get());
    EXPECT_GE(onScreen.y(), 20);
    EXPECT_LE(onScreen.y() + onScreen.height(), 64);
    EXPECT_GE(onScreen.x(), 0);
    EXPECT_LE(onScreen.x() + onScreen.width(), window->bounds().width());
    // The comic starts off the shelf. Three taps cover collecting, uncollecting and collecting
    // again, and after each one the stored row, the selected state and the picture must agree.
    for (const bool collected : {true, false, true}) {
        window->tap(onScreen.center());
        advance(0.1);
        EXPECT_EQ(DBOperator_bigbook_info::queryBigBookIsCollectedWithId(kOneStationComic), collected);
        EXPECT_EQ(button->isSelected(), collected);
        EXPECT_EQ(button->currentImage().name(), collected ? "comicDetail_collectBt_hl" : "comicDetail_collectBt_nor");
    }
}

}  // namespace
}  // namespace cataloguetest

namespace cataloguetest {
namespace {

// Colours within a few steps of each other (drawing rounds).
bool near(const Color& a, const Color& b) {
    // With channels from 0 to 1, a tolerance of 0.04 is about 10 steps of 255. Alpha is compared
    // too, so a see-through pixel does not pass for a solid one.
    return std::abs(a.red - b.red) < 0.04 && std::abs(a.green - b.green) < 0.04 && std::abs(a.blue - b.blue) < 0.04 &&
           std::abs(a.alpha - b.alpha) < 0.04;
}

TEST_F(ComicDetailLookTest, TheDrawnScreenShowsTheGreenBarAFullStarAndTheTilePicture) {
    // Replaces the grey pictures from SetUp, whose pixels say nothing about the real look. It has
    // to happen before the page opens and asks for its pictures.
    platform::ImageCodec::installNamedLoader();  // the pictures in resources/
    // The bar's look as the tab frame gives it: a 1 × 1 picture in the tint.
    nav->navigationBar().setBackgroundImage(Tool::imageWithColor(kTint, {1, 1}));
    seed(kThreeStationComic);
    auto page = open(kThreeStationComic);
    advance(0.5);
    window->layoutIfNeeded();
    const double scale = 2;
    // The whole window is rendered and not just the page's view, because the navigation bar is
    // part of what is checked.
    const Image shot = ui::ViewRenderer::render(*window, scale);
    ASSERT_FALSE(shot.isNull());
    // Takes a position in points and converts it to pixels: (4, 60) reads the pixel at (8, 120).
    auto pixel = [&](double x, double y) { return shot.colorAt(static_cast<int>(x * scale), static_cast<int>(y * scale)); };

    // The bar, under the status bar's texts and away from its items and title.
    EXPECT_TRUE(near(pixel(4, 60), kTint));
    EXPECT_TRUE(near(pixel(window->bounds().width() / 2, 22), kTint));

    // A full star is drawn in the tint: a good part of its square takes that colour.
    auto stars = page->starView.lock();
    ASSERT_TRUE(stars);
    std::shared_ptr<ui::ImageView> fullStar;
    // Stops at the first star whose picture is the full one. Half or empty stars would not show
    // enough of the tint for the count below.
    for (int k = 1; k <= 5 && !fullStar; ++k) {
        auto star = std::dynamic_pointer_cast<ui::ImageView>(stars->viewWithTag(100 * k));
        if (star && star->image().name() == "circle_select_grade") fullStar = star;
    }
    ASSERT_TRUE(fullStar) << "the sample comic's score fills at least one star";
    const Rect starRect = fullStar->superview()->convertRectToView(fullStar->frame(), window.get());
    int tinted = 0, all = 0;
    // Half a point is one pixel at scale 2, so a 16-point star gives 32 × 32 = 1024 samples, of
    // which more than 256 must be in the tint. The rest is left to the shape's corners and its
    // blended edge.
    for (double y = starRect.minY(); y < starRect.maxY(); y += 0.5) {
        for (double x = starRect.minX(); x < starRect.maxX(); x += 0.5, ++all) tinted += near(pixel(x, y), kTint);
    }
    EXPECT_GT(tinted, all / 4) << tinted << " of " << all << " pixels in the tint";

    // A tile shows its stretchable picture: the left cap is drawn pixel for pixel, so the row across
    // the tile's middle matches the picture's middle row.
    auto grid = page->partsView->collectionView();
    ASSERT_FALSE(grid->visibleCells().empty());
    auto tile = std::dynamic_pointer_cast<VDetailSourcesCell>(grid->visibleCells().front());
    ASSERT_TRUE(tile);
    auto background = tile->cellBgImageView.lock();
    ASSERT_TRUE(background);
    const Image picture = background->image();
    // The column comparison below needs one picture pixel to fall on one screen pixel, which holds
    // only if both use the same scale.
    ASSERT_EQ(picture.scale(), scale);
    const Rect tileRect = background->superview()->convertRectToView(background->frame(), window.get());
    const int row = picture.pixelHeight() / 2;
    int edgeColumns = 0;
    // Sixteen pixels are the 8-point left cap at scale 2. Beyond it the picture is stretched, and
    // its columns no longer line up with the drawn ones.
    for (int i = 0; i < 16; ++i) {
        const Color expected = picture.colorAt(i, row);
        // A translucent pixel is mixed with what lies behind it, so its drawn colour cannot be
        // predicted here. A white one could match even if the picture were not drawn at all.
        if (expected.alpha < 0.99 || near(expected, Color::white())) continue;  // blended or plain white
        ++edgeColumns;
        const Color drawn =
            shot.colorAt(static_cast<int>(tileRect.minX() * scale) + i, static_cast<int>(tileRect.midY() * scale));
        EXPECT_TRUE(near(drawn, expected)) << "column " << i;
    }
    // Without this the test would pass with nothing compared, if every column had been skipped
    // above.
    EXPECT_GT(edgeColumns, 0) << "the tile picture has a visible edge";
}

}  // namespace
}  // namespace cataloguetest
