// The comic list table: what each row shows for both reply forms and for bad rows, the hot marker
// after the title, the hot list read from the cache until it exists, and taps reported to the target.
#include <gtest/gtest.h>

#include "frame/AppDelegate.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "tests/discovery/ComicListFixture.h"

namespace comiclisttest {
namespace {

namespace ui = platform::ui;

// Every character 10 points wide, so that the marker's place is known.
class TenPointMeasurer : public platform::TextMeasurer {
public:
    // Counts decoded characters and not bytes, so 海贼王 is 30 points wide although it takes nine
    // bytes in UTF-8. The limiting size is ignored, which lets a long title measure wider than its
    // label.
    platform::Size measure(const std::string& text, const platform::Font& font, platform::Size, const Options&) const override {
        return {10.0 * static_cast<double>(platform::decodeUtf8(text).size()), font.lineHeight()};
    }
};

// Stands in for the table's target and notes the row of each tap in order, so both a missing and a
// doubled report can be seen.
class TapRecorder : public BookListTableViewDelegate {
public:
    void bookListTableView(BookListTableView&, ui::IndexPath path) override { taps.push_back(path.row); }
    std::vector<int> taps;
};

class BookListTableViewTest : public ComicListFixture {
protected:
    // The picture loader and the measurer are shared by the whole process. They are installed
    // before the table is made, so every row is built and measured with them.
    void SetUp() override {
        ComicListFixture::SetUp();
        platform::ImageCodec::installNamedLoader();  // the pictures in resources/
        platform::TextMeasurer::setShared(std::make_shared<TenPointMeasurer>());
        const auto screen = platform::Screen::bounds();
        table = ui::make<BookListTableView>(ui::Rect{0, 64, screen.width, screen.height - 64});
        root->view()->addSubview(table);
    }
    // Puts the shared measurer and loader back, or later tests in the same process would go on
    // measuring ten points a character. The table goes first and the base fixture last, the
    // reverse of SetUp.
    void TearDown() override {
        table.reset();
        platform::TextMeasurer::setShared(nullptr);
        platform::Image::setNamedLoader({});
        ComicListFixture::TearDown();
    }
    // Cannot be used to empty the table: resetDataSource ignores an empty page and the former rows
    // would stay.
    void show(const Value& rows) {
        table->resetDataSource(rows);
        table->reloadData();
        window->layoutIfNeeded();
    }
    std::shared_ptr<BookListTableView> table;
};

TEST_F(BookListTableViewTest, RowsShowBothFormsAndBadValuesAsEmptyTexts) {
    // Stored before the rows are shown, because the hot list is read while rows are drawn.
    EXPECT_TRUE(CacheManager::cacheObject(Value{"10001", "10003", "30005"}, AppDelegate::kHotComicsTop20Key));
    struct Case {
        const char* what;
        Value row;
        std::string title, author, status;
        bool finished, hot;
    };
    // The hot marker follows bigbook_id only: 30005 is in the hot list, but as a plain id it gets
    // no marker. Number and text match alike, so 10001 is found as "10001". Each @@ between
    // authors becomes two spaces. For the finished marker a missing or null progresstype counts as
    // 0, while 1, "1" and 2 leave it hidden.
    const std::vector<Case> cases = {
        {"catalogue form", {{"bigbook_id", 10001}, {"bigbook_name", "海贼"}, {"bigbook_author", "尾田@@荣一郎"},
                            {"progresstype", 0}, {"bigbookview", "12万"}, {"name", "别名"}},
         "海贼", "作者:尾田  荣一郎", "人气：12万", true, true},
        {"search form, its id among the hottest", {{"id", 30005}, {"name", "火影"}, {"author", "岸本@@齐史@@工作室"},
                                                   {"progresstype", "1"}, {"bigbookview", 300}},
         "火影", "作者:岸本  齐史  工作室", "人气：300", false, false},
        {"text id among the hottest, no progress or popularity", {{"bigbook_id", "10003"}, {"bigbook_name", "C++"}},
         "C++", "作者:", "人气：未知", true, true},
        {"catalogue form with nulls", {{"bigbook_id", nullptr}, {"bigbook_name", nullptr}, {"bigbook_author", nullptr},
                                       {"progresstype", nullptr}, {"bigbookview", nullptr}},
         "", "作者:", "人气：未知", true, false},
        {"search form with a number for a name", {{"name", 123}, {"author", Value::array()}, {"progresstype", 2}},
         "123", "作者:", "人气：未知", false, false},
        {"not a dictionary", Value(7), "", "作者:", "人气：未知", true, false},
    };
    Value rows = Value::array();
    for (const auto& c : cases) rows.push_back(c.row);
    show(rows);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        // Rows further down may have no cell yet, so each is scrolled to the top and laid out
        // before its item is looked up.
        table->scrollToRowAtIndexPath(ui::IndexPath::forRow(static_cast<int>(i), 0), ui::TableView::ScrollPosition::Top, false);
        window->layoutIfNeeded();
        auto item = itemOfRow(*table, static_cast<int>(i));
        ASSERT_TRUE(item);
        EXPECT_EQ(item->titleLabel->text(), c.title);
        EXPECT_EQ(item->authorLabel->text(), c.author);
        EXPECT_EQ(item->statusLabel->text(), c.status);
        // The case says whether the marker is visible and the view says whether it is hidden,
        // hence the negation here and on the next line.
        EXPECT_EQ(!item->endView->isHidden(), c.finished);
        EXPECT_EQ(!item->hotView->isHidden(), c.hot);
        EXPECT_EQ(item->imageBtn->image().name(), "place_hold_img_v") << "no cover address: the placeholder stays";
    }
}

TEST_F(BookListTableViewTest, TheItemViewKeepsItsLayoutAndTheHotMarkerFollowsTheTitleText) {
    const double W = platform::Screen::bounds().width;
    // Both rows are made hot so that each marker is placed after its title.
    EXPECT_TRUE(CacheManager::cacheObject(Value{"1", "2"}, AppDelegate::kHotComicsTop20Key));
    // At ten points a character this measures 600, far more than the label's width of W − 99.
    const std::string longTitle(60, 'A');  // wider than the label
    show(Value{{{"bigbook_id", 1}, {"bigbook_name", "海贼王"}}, {{"bigbook_id", "2"}, {"bigbook_name", longTitle}}});
    // The row is higher than its 88-point item view. The cover ends at 9 + 89 = 98, past the
    // item's lower edge but still within the 106 of the row.
    EXPECT_EQ(table->rectForRowAtIndexPath(ui::IndexPath::forRow(1, 0)).size.height, 106);
    auto item = itemOfRow(*table, 0);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->frame(), (ui::Rect{0, 0, W, 88}));
    EXPECT_EQ(item->coverFrameView->frame(), (ui::Rect{10, 9, 69, 89}));
    EXPECT_EQ(item->coverFrameView->backgroundColor(), platform::Color::white());
    EXPECT_EQ(item->imageBtn->frame(), (ui::Rect{0, 0, 69, 89}));
    EXPECT_EQ(item->imageBtn->layer().cornerRadius(), 5);
    EXPECT_TRUE(item->imageBtn->clipsToBounds());
    // The marker runs from 69.25 to 83.25 and so sticks out over the cover's right edge, which is
    // at 10 + 69 = 79. Inside the cover's view, which is cut to that width by its button's size,
    // the same numbers would place it elsewhere.
    EXPECT_EQ(item->endView->frame(), (ui::Rect{69.25, 4, 14, 12}));
    EXPECT_EQ(item->endView->superview(), item) << "over the cover, on the item view";
    EXPECT_EQ(item->endView->image().name(), "book_list_end_img");
    // The label starts at 91 and ends at 91 + W − 99 = W − 8, so the text area grows with the
    // screen and leaves 8 points on the right.
    EXPECT_EQ(item->titleLabel->frame(), (ui::Rect{91, 15, W - 99, 19}));
    EXPECT_EQ(item->titleLabel->font(), platform::Font::fontWithName("Heiti SC", 17));
    EXPECT_EQ(item->titleLabel->textColor(), platform::Color::black());
    EXPECT_EQ(item->authorLabel->frame(), (ui::Rect{91, 49, W - 99, 14}));
    EXPECT_EQ(item->authorLabel->font(), platform::Font::fontWithName("Heiti SC", 14));
    EXPECT_EQ(item->authorLabel->textColor(), platform::Color::rgb(110, 110, 110));
    EXPECT_EQ(item->statusLabel->frame(), (ui::Rect{91, 78, 200, 14}));
    EXPECT_EQ(item->statusLabel->textColor(), platform::Color::rgb(64, 64, 64));
    EXPECT_EQ(item->hotView->currentBackgroundImage().name(), "book_list_hot_img");
    // Three characters of 10 points: the marker 5 points after them, its top 10 above the title's.
    EXPECT_EQ(item->hotView->frame(), (ui::Rect{91 + 30 + 5, 5, 16, 12}));
    auto wide = itemOfRow(*table, 1);
    ASSERT_TRUE(wide);
    // The marker is placed by the measured text and not by the label's frame, so a long title
    // pushes it to 696 without any limit.
    EXPECT_EQ(wide->hotView->frame().origin.x, 91 + 600 + 5) << "beyond the label's end, past the screen";

    // A fresh item shows the initial texts, the marker at the title's x plus 200.
    auto fresh = ui::make<BooksListItemView>(ui::Rect{0, 0, W, 88});
    EXPECT_EQ(fresh->authorLabel->text(), "Pellivar");
    EXPECT_EQ(fresh->statusLabel->text(), "Pellivar");
    EXPECT_EQ(fresh->hotView->frame(), (ui::Rect{291, 5, 16, 12}));
}

TEST_F(BookListTableViewTest, TheHotListIsReadAgainUntilTheCacheHoldsOneThenKept) {
    // Ids count up from 10001, so row 1 is comic 10002, the one the later hot lists name or leave
    // out.
    show(catalogueRows("热", 3, 10001));
    auto item = itemOfRow(*table, 1);
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->hotView->isHidden());
    EXPECT_TRUE(table->hotComicsList().empty());

    EXPECT_TRUE(CacheManager::cacheObject(Value::array(), AppDelegate::kHotComicsTop20Key));  // an empty list counts as none
    // Changing the cache alone redraws nothing; the rows look for the list again only when they
    // are drawn.
    table->reloadData();
    window->layoutIfNeeded();
    EXPECT_TRUE(itemOfRow(*table, 1)->hotView->isHidden());

    // The first list with an entry ends the search: it is read on the next drawing and held by the
    // table from then on.
    EXPECT_TRUE(CacheManager::cacheObject(Value{"10002"}, AppDelegate::kHotComicsTop20Key));
    table->reloadData();
    window->layoutIfNeeded();
    EXPECT_TRUE(itemOfRow(*table, 0)->hotView->isHidden());
    EXPECT_FALSE(itemOfRow(*table, 1)->hotView->isHidden()) << "the next rows drawn read the stored list";

    // The cache now names another comic, yet the table goes on with 10002. A newer list would be
    // seen only by a new table.
    EXPECT_TRUE(CacheManager::cacheObject(Value{"10001"}, AppDelegate::kHotComicsTop20Key));
    table->reloadData();
    window->layoutIfNeeded();
    EXPECT_FALSE(itemOfRow(*table, 1)->hotView->isHidden()) << "a list once read is kept for the table's life";
    EXPECT_TRUE(itemOfRow(*table, 0)->hotView->isHidden());
}

TEST_F(BookListTableViewTest, EmptyPagesChangeNothingAndPagesAppendInOrder) {
    show(catalogueRows("一", 2));
    // An empty array, null, an empty dictionary and a text all count as no page. Neither a reset
    // nor an append may touch the rows already there.
    for (const Value& nothing : {Value::array(), Value(), Value::object(), Value("x")}) {
        table->resetDataSource(nothing);
        table->appendDataSource(nothing);
        EXPECT_EQ(table->curDataArray(), catalogueRows("一", 2)) << nothing.dump();
    }
    table->appendDataSource(catalogueRows("二", 1));
    table->reloadData();
    EXPECT_EQ(table->numberOfRowsInSection(0), 3);
    // The added page starts at index 2, directly after the two rows of the first one.
    EXPECT_EQ(table->curDataArray()[2]["bigbook_name"], "二-0");
    // A page with entries does replace everything: three rows become one.
    table->resetDataSource(catalogueRows("三", 1));
    table->reloadData();
    EXPECT_EQ(table->numberOfRowsInSection(0), 1);
}

TEST_F(BookListTableViewTest, ATapGoesToTheTargetAndStaysSelectedGrey) {
    auto target = std::make_shared<TapRecorder>();
    // The test keeps its own pointer to the recorder, so the recorder lives for as long as taps
    // are counted and goes away at the reset below.
    table->setTarget(target);
    show(searchRows("点", 3));
    // The table starts at 64 and a row is 106 high, so 64 + 106 + 53 = 223 is the middle of the
    // second row, which is reported as row 1.
    window->tap({100, 64 + 106 + 53});
    advance(0.5);
    // Comparing the whole list also shows that the tap was reported once and not twice.
    EXPECT_EQ(target->taps, std::vector<int>{1});
    auto cell = table->cellForRowAtIndexPath(ui::IndexPath::forRow(1, 0));
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->isSelected()) << "the table does not clear the selection";
    ASSERT_TRUE(cell->selectedBackgroundView());
    EXPECT_EQ(cell->selectedBackgroundView()->backgroundColor(), platform::Color::rgb(237, 237, 237));
    EXPECT_EQ(cell->reuseIdentifier(), "reuseIdetify");

    target.reset();  // a target gone gets nothing, and nothing breaks
    window->tap({100, 64 + 53});
    advance(0.5);
}

}  // namespace
}  // namespace comiclisttest
