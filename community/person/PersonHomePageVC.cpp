/*
 * Shows one user's card and tab strip over a horizontal pager, with the collected comics on the
 * first page and the topics, built on first need, on the second. The page is the delegate of both
 * the pager and the comics list, so scrollViewDidScroll tells its callers apart by address. A
 * list's report fades the bar, places card and strip, then brings the other list to a matching
 * offset; the pager's report moves the strip's selection. A tap on the strip goes the other way,
 * through its block to the pager. List offsets start at −301 at rest and reach −109 when the strip
 * docks.
 */
#include "community/person/PersonHomePageVC.h"

#include <algorithm>
#include <cmath>

#include "catalogue/ComicDetailManager.h"
#include "catalogue/PushHelper.h"
#include "community/circle/HotViewsFrame.h"
#include "community/person/PersonCollectComicCell.h"
#include "community/person/PersonScrollHeadView.h"
#include "community/person/PersonSelectView.h"
#include "core/net/CircleReplyItem.h"
#include "core/net/CommunityItem.h"
#include "core/net/CommunityNetworkHelper.h"
#include "core/net/PersonCollectModel.h"
#include "core/store/BigBook.h"
#include "core/store/DBOperator_bigbook_info.h"
#include "core/util/CLMsgBox.h"
#include "core/util/UIControlBlock.h"
#include "platform/device/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"

namespace ui = platform::ui;

const platform::Color PersonHomePageVC::kBackArrowColor = platform::Color::white();
const platform::Color PersonHomePageVC::kDockedBackArrowColor = platform::Color::rgb(53, 53, 53);

namespace {
const platform::Color kListBackground = platform::Color::rgb(247, 245, 248);
constexpr double kBarFadeDuration = 0.04;
}  // namespace

PersonHomePageVC::PersonHomePageVC() = default;

// The observer tokens are members: they go, and the page stops observing, before the rest of it.
PersonHomePageVC::~PersonHomePageVC() { observers_.clear(); }

// The order matters. chooseUser supplies the name for the title and the id for the request;
// setupViews creates the list that setNoDataView adds its picture to; and the picture must exist
// before loadCollectDataInfo captures it. The bar is built after the card and strip so that it
// lies above them.
void PersonHomePageVC::viewDidLoad() {
    BaseVC::viewDidLoad();
    collectDataArr.clear();
    chooseUser();
    setupViews();
    setUpNavigtionBar();
    setNoDataView();
    loadCollectDataInfo();
    observeTopicChanges();
}

// The page draws its own bar, so the navigation controller's is hidden while it shows and put back
// in viewWillDisappear for the screen that follows.
void PersonHomePageVC::viewWillAppear(bool animated) {
    BaseVC::viewWillAppear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true, false);
}

void PersonHomePageVC::viewWillDisappear(bool animated) {
    BaseVC::viewWillDisappear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, true);
}

// With neither object set, userid stays 0 and screenName stays empty.
void PersonHomePageVC::chooseUser() {
    if (item) {
        userid = item->userid;
        screenName = item->screenname;
    } else if (replyItem) {
        userid = replyItem->userid;
        screenName = replyItem->screenName;
    }
}

void PersonHomePageVC::setupViews() {
    const double W = platform::Screen::bounds().width;
    const double H = platform::Screen::bounds().height;
    auto self = std::static_pointer_cast<PersonHomePageVC>(shared_from_this());
    // The lists set their own 301-point inset. An automatic one on top of it would shift the
    // content against the fixed offsets used in placeHeader and listScrolled.
    setAutomaticallyAdjustsScrollViewInsets(false);
    view()->setBackgroundColor(platform::Color::white());

    backgroundScrollView = ui::make<ui::ScrollView>(ui::Rect{0, 0, W, H});
    backgroundScrollView->setBackgroundColor(platform::Color::white());
    backgroundScrollView->setPagingEnabled(true);
    backgroundScrollView->setBounces(false);
    backgroundScrollView->setShowsHorizontalScrollIndicator(false);
    backgroundScrollView->setDelegate(std::weak_ptr<ui::ScrollViewDelegate>(self));
    backgroundScrollView->setContentSize({2 * W, H});
    view()->addSubview(backgroundScrollView);

    // The lists rest at −301 from the start, the header at the top: no move is owed yet.
    scrollY = -kListTopInset;
    collectTableView = ui::make<ui::TableView>(ui::Rect{0, 0, W, H}, ui::TableView::Style::Plain);
    collectTableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    collectTableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    collectTableView->setBackgroundColor(kListBackground);
    collectTableView->setRowHeight(kCollectRowHeight);
    collectTableView->setTableFooterView(ui::make<ui::View>(ui::Rect{}));
    backgroundScrollView->addSubview(collectTableView);
    // 301 is the card's 256 plus the strip's 45, so the first row starts right below the strip.
    // Content offset 0 therefore means that the first row has reached the top of the screen.
    collectTableView->setContentInset({kListTopInset, 0, 0, 0});
    collectTableView->setContentOffset({0, -kListTopInset});
    PersonCollectComicCell::createWithXib();  // makes sure the cell's description is there
    collectTableView->registerNib(PersonCollectComicCell::kNibName, PersonCollectComicCell::kNibName);
    collectTableView->reloadData();

    topScrollView = PersonScrollHeadView::create({0, 0, W, kHeaderHeight});
    topScrollView->refreshHeadViewWithItem(item, replyItem);
    topView = ui::make<ui::View>(topScrollView->bounds());
    topView->setBackgroundColor(platform::Color::clear());
    topView->addSubview(topScrollView);
    // The card and strip are children of the page's view, not of a list or the pager: one pair
    // serves both lists and stays put while the pager moves sideways. In return, placeHeader has
    // to move them by hand on each vertical scroll.
    view()->addSubview(topView);

    const ui::Rect selectFrame{0, topView->frame().maxY(), W, kSelectHeight};
    selectView = PersonSelectView::create(selectFrame, {"收藏漫画", "发布话题"}, {"v3_hotspot_nor", "v3_circle_nor"},
                                          {"v3_hotspot_sel", "v3_circle_sel"});
    selectView->delegate = std::weak_ptr<PersonSelectViewDelegate>(self);
    selectView->setFrame(selectFrame);
    view()->addSubview(selectView);
    // The page owns the strip and the strip owns this block, so a strong capture would keep both
    // alive for good.
    std::weak_ptr<PersonHomePageVC> weakSelf = self;
    selectView->block = [weakSelf](long long index) {
        auto page = weakSelf.lock();
        if (!page) return;
        const double width = page->backgroundScrollView->bounds().size.width;
        // Tab 1 on a 375-point-wide pager scrolls to x = 375. The animated move reports through
        // scrollViewDidScroll like a swipe does.
        page->backgroundScrollView->setContentOffset({static_cast<double>(index) * width, 0}, true);
        if (!page->topicTableView) page->setupTopicView();
    };
}

void PersonHomePageVC::setUpNavigtionBar() {
    const double W = platform::Screen::bounds().width;
    naviView = ui::make<ui::View>(ui::Rect{0, 0, W, kBarHeight});
    naviView->setBackgroundColor(platform::Color::rgb(248, 248, 248));
    // Bar and title start invisible; listScrolled raises their alpha as the card scrolls away.
    naviView->setAlpha(0);
    view()->addSubview(naviView);

    backBtn = ui::make<ui::Button>(ui::Rect{15, 20, 44, 44});
    // The arrow takes the button's tint: white over the user card, dark on the docked light bar.
    backBtn->setImage(platform::Image::named("nav_back").withRenderingMode(platform::Image::RenderingMode::AlwaysTemplate),
                      ui::ControlStates::Normal);
    backBtn->setTintColor(kBackArrowColor);
    backBtn->imageView()->setContentMode(ui::ContentMode::ScaleAspectFit);
    std::weak_ptr<PersonHomePageVC> weakSelf = std::static_pointer_cast<PersonHomePageVC>(shared_from_this());
    handleControlEvent(*backBtn, ui::ControlEvent::TouchUpInside, [weakSelf](ui::Control&) {
        auto page = weakSelf.lock();
        if (!page) return;
        if (auto nav = page->navigationController()) nav->popViewControllerAnimated(true);
    });
    view()->addSubview(backBtn);

    // Equal margins of 70 points keep the title centred on the screen and clear of the back
    // button, which ends at x = 59.
    titleLabel = ui::make<ui::Label>(ui::Rect{70, 30, W - 140, 24});
    titleLabel->setTextAlignment(ui::TextAlignment::Center);
    titleLabel->setFont(platform::Font::systemFontOfSize(19));
    titleLabel->setTextColor(platform::Color::black());
    titleLabel->setText(screenName + "的主页");
    titleLabel->setAlpha(0);
    view()->addSubview(titleLabel);
}

void PersonHomePageVC::setNoDataView() {
    const double W = platform::Screen::bounds().width;
    collectNoDataImgView = ui::make<ui::ImageView>(ui::Rect{W / 2 - 150, 100, 300, 100});
    collectNoDataImgView->setImage(platform::Image::named("person_no_collect_comic"));
    collectNoDataImgView->setHidden(true);
    // As a child of the list the picture scrolls with it. Its y of 100 counts from the content's
    // start, so at rest it appears 100 points below the strip.
    collectTableView->addSubview(collectNoDataImgView);
}

// The answer has three outcomes: a non-empty error text shows a message, a non-empty list is
// appended and displayed, and anything else, a missing list included, reveals the empty-state
// picture. Appending gives no duplicates because viewDidLoad clears the array and asks once.
void PersonHomePageVC::loadCollectDataInfo() {
    std::weak_ptr<PersonHomePageVC> weakSelf = std::static_pointer_cast<PersonHomePageVC>(shared_from_this());
    // The empty-state picture is held strongly until the answer comes, as the list's page is not.
    auto noData = collectNoDataImgView;
    CommunityNetworkHelper::getPersonCollectDataWithUserid(
        userid, [weakSelf, noData](const std::optional<NetworkService::ModelList<PersonCollectModel>>& result,
                                   const NetworkService::ErrorText& error) {
            auto page = weakSelf.lock();
            if (error && !error->empty()) {
                if (page) page->showHUD("网络错误,请稍后再试", 1.2);
                return;
            }
            if (result && !result->empty()) {
                if (!page) return;
                page->collectDataArr.insert(page->collectDataArr.end(), result->begin(), result->end());
                page->collectTableView->setRowHeight(kCollectRowHeight);
                page->collectTableView->reloadData();
                return;
            }
            noData->setHidden(false);
        });
}

// --- scrolling ---

void PersonHomePageVC::placeHeader(double y) {
    const double W = platform::Screen::bounds().width;
    // The header follows the list's content: at rest (−301) it sits at the top.
    topView->setTransform(platform::AffineTransform::identity());
    topView->setFrame({0, -(y + kListTopInset), W, kHeaderHeight});
    // Pulling the list below its rest position enlarges the card, and the lower bound of 1 keeps
    // it from shrinking when scrolled up. At y = −351 the list is 50 points below rest: a = 1 +
    // 50/100 = 1.5, and the shift is −0.2 × 256 × 0.5 = −25.6 points.
    const double a = std::max(1 - (y + kListTopInset) / kStretchPoints, 1.0);
    topView->setTransform(platform::AffineTransform::translation(0, -kStretchShift * kHeaderHeight * (a - 1))
                              .concat(platform::AffineTransform::scale(a, a)));
    // Both branches agree at the docking point, so the strip doesn't jump: at y = −109 the card's
    // top is at −192 and its bottom at 64, exactly the bar's height. Changing the header, strip or
    // bar height means changing kDockOffset and kListTopInset with it.
    if (y >= kDockOffset) {
        selectView->setFrame({0, kBarHeight, W, kSelectHeight});
    } else {
        selectView->setFrame({0, topView->frame().maxY(), W, kSelectHeight});
    }
}

// Handles a vertical move of either list. placeHeader has to run before keepOtherListInStep, which
// reads the strip's new frame.
void PersonHomePageVC::listScrolled(ui::TableView& list) {
    showingTableView = &list == collectTableView.get() ? collectTableView : topicTableView;
    const double y = list.contentOffset().y;
    scrollY = y;
    // Runs from 0 at y = −236 to 1 at y = −109, where the strip docks. The title follows it
    // gradually, while the bar switches on as a whole at 0.98, at about y = −111.5, and goes off
    // at once below that.
    const double f = (y + kFadeStart) / kFadeLength;
    if (f >= kBarOnAlpha) {
        auto bar = naviView;
        ui::View::animateWithDuration(kBarFadeDuration, [bar] { bar->setAlpha(1); });
        backBtn->setTintColor(kDockedBackArrowColor);
    } else {
        naviView->setAlpha(0);
        backBtn->setTintColor(kBackArrowColor);
    }
    titleLabel->setAlpha(f);
    placeHeader(y);
    keepOtherListInStep(&list == collectTableView.get() ? topicTableView.get() : collectTableView.get());
}

// Turns the strip's position back into a list offset. At y = −201 the strip's top is at 156, which
// gives −301 − (156 − 256) = −201, the same offset as the scrolled list. Once docked, the top
// stays at 64 and the result at −109, so the other list begins right under the strip however far
// this one has gone.
double PersonHomePageVC::otherListOffset() const {
    return -kListTopInset - (selectView->frame().origin.y - kHeaderHeight);
}

void PersonHomePageVC::keepOtherListInStep(ui::TableView* other) {
    // The topics list is null until it is first needed.
    if (!other) return;
    const double s = selectView->frame().origin.y - kHeaderHeight;
    // A strip below its rest position means that the scrolled list is being pulled down; the other
    // list isn't pulled along.
    if (s == -kHeaderHeight || s > 0) return;
    matchingOffsets_ = true;
    other->setContentOffset({0, otherListOffset()});
    matchingOffsets_ = false;
}

void PersonHomePageVC::scrollViewDidScroll(ui::ScrollView& scrollView) {
    // Reports from before the page is built (the lists' first offsets) move nothing.
    if (matchingOffsets_ || !naviView || !titleLabel || !selectView || !topView) return;
    // The address match is what makes the cast to TableView valid.
    if (&scrollView == collectTableView.get() || (topicTableView && &scrollView == topicTableView.get())) {
        listScrolled(static_cast<ui::TableView&>(scrollView));
        return;
    }
    if (&scrollView != backgroundScrollView.get()) return;
    // A sideways move first aligns the list that isn't the last scrolled one, so it slides in with
    // its rows meeting the strip. Before any vertical scroll showingTableView is empty and the
    // comics list is the one aligned.
    auto showing = showingTableView.lock();
    keepOtherListInStep(showing == collectTableView ? topicTableView.get() : collectTableView.get());
    const double W = scrollView.bounds().size.width;
    if (W <= 0) return;
    const double x = scrollView.contentOffset().x;
    const double page = std::floor(x / W);
    // The sign gives the direction of the swipe. scrollX is stored before the branches so that an
    // early return can't leave it stale.
    const double dx = x - scrollX;
    scrollX = x;
    // The tab changes halfway. With W = 375, moving right to x = 200 gives page 0 and 0.53, so tab
    // 1 is selected; moving back left, tab 0 returns at x = 187.5 or less.
    if (dx > 0 && x / W >= page + 0.5) {
        selectView->updateNavigationLineView(static_cast<long long>(page) + 1);
        if (!topicTableView) setupTopicView();
        return;
    }
    if (dx < 0 && x / W <= page + 0.5) selectView->updateNavigationLineView(static_cast<long long>(page));
}

// Settles the selection on the page where the pager came to rest, whichever scroll view reports.
// This covers a move that lands exactly on x = W in one step: there page is already 1, the
// fraction is below 1.5, and scrollViewDidScroll selects nothing.
void PersonHomePageVC::scrollViewDidEndDecelerating(ui::ScrollView&) {
    const double W = backgroundScrollView->bounds().size.width;
    if (W <= 0) return;
    selectView->updateNavigationLineView(static_cast<long long>(std::floor(backgroundScrollView->contentOffset().x / W)));
}

// --- collecting ---

bool PersonHomePageVC::tapToCollectComic(const std::shared_ptr<PersonCollectModel>& model) {
    // An entry without a comic id names nothing to collect.
    if (!model || model->bigbookid <= 0) return false;
    const long long id = model->bigbookid;
    // A comic already on the shelf is answered before anything is written, and true keeps its cell
    // marked as collected.
    if (DBOperator_bigbook_info::queryBigBookIsCollectedWithId(id)) {
        showHUD("已收藏", 1.2);
        return true;
    }
    // The reader's own row, when there is one, stays as it is (history, marks, circle, station);
    // only a comic new to this device takes the listed fields.
    BigBook book;
    // A row that is not an object, or is an empty one, counts as no row, and the comic is then
    // stored from the listed fields.
    if (auto row = DBOperator_bigbook_info::queryBigbookInfoWithId(id); row && row->is_object() && !row->empty()) {
        if (auto stored = BigBook::bookWithDictionary(*row)) book = *stored;
        // Set again so that the id is right even when the row couldn't be turned into a book.
        book.bigbook_id = id;
    } else {
        book.bigbook_name = model->name;
        book.bigbook_id = id;
        book.bigbook_author = model->author;
        book.coverurl = model->coverurl;
        book.read_bookid = model->bookid;
        // A row not kept makes the collect below answer false (no row) or collect the row stored;
        // its message says which. The latest chapter's name not kept leaves the stored one.
        (void)DBOperator_bigbook_info::tryUpdateBigBookInfo(book);
        (void)DBOperator_bigbook_info::updateBigBookLastName(model->lastpartname, id);
    }
    return addComicBookCollectionWithBigBookInfo(book);
}

bool PersonHomePageVC::addComicBookCollectionWithBigBookInfo(const BigBook& book) {
    // The collection manager reports the shelf, joins the circle and subscribes to the comic's
    // push topic itself, once and only after the stored collect succeeded.
    const bool ok = ComicDetailManager::addComicBookCollectionWithBigBookInfo(book);
    showHUD(ok ? "添加书架成功请点击书架查看" : "加入收藏失败，请重试", 1.0);
    return ok;
}

// --- tables ---

int PersonHomePageVC::numberOfSectionsInTableView(ui::TableView& tableView) {
    // The two lists are indexed differently: each topic is a section of its own with a single row,
    // so topics are looked up by section, while comics share one section and are looked up by row.
    if (topicTableView && &tableView == topicTableView.get()) return static_cast<int>(hotspotsCellFrameItems.size());
    return 1;
}

int PersonHomePageVC::tableViewNumberOfRowsInSection(ui::TableView& tableView, int) {
    if (topicTableView && &tableView == topicTableView.get()) return 1;
    return static_cast<int>(collectDataArr.size());
}

double PersonHomePageVC::tableViewHeightForRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) {
    if (topicTableView && &tableView == topicTableView.get()) {
        const auto section = static_cast<std::size_t>(indexPath.section);
        // An index past the data gets height 0 instead of an out-of-range read.
        return section < hotspotsCellFrameItems.size() ? hotspotsCellFrameItems[section]->cellHeight : 0;
    }
    return kCollectRowHeight;
}

std::shared_ptr<ui::TableViewCell> PersonHomePageVC::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                                   ui::IndexPath indexPath) {
    if (topicTableView && &tableView == topicTableView.get()) return topicCell(tableView, indexPath);
    auto cell = std::dynamic_pointer_cast<PersonCollectComicCell>(
        tableView.dequeueReusableCellWithIdentifier(PersonCollectComicCell::kNibName, indexPath));
    if (!cell) cell = PersonCollectComicCell::createWithXib();
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= collectDataArr.size()) return cell;
    cell->contentItem(collectDataArr[row], indexPath);
    std::weak_ptr<PersonHomePageVC> weakSelf = std::static_pointer_cast<PersonHomePageVC>(shared_from_this());
    std::weak_ptr<PersonCollectComicCell> weakCell = cell;
    // Assigned on each request because a reused cell still carries its earlier block. The cell
    // holds the block, so it is captured weakly to avoid a cycle.
    cell->collectBlock = [weakSelf, weakCell](const std::shared_ptr<PersonCollectModel>& model) {
        auto page = weakSelf.lock();
        if (!page) return;
        const bool onShelf = page->tapToCollectComic(model);
        // Passes on the real outcome, so a failed collect leaves the cell shown as not collected.
        if (auto c = weakCell.lock()) c->showCollected(onShelf);
    };
    return cell;
}

void PersonHomePageVC::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (topicTableView && &tableView == topicTableView.get()) {
        const auto section = static_cast<std::size_t>(indexPath.section);
        if (section < hotspotsCellFrameItems.size()) openTopic(hotspotsCellFrameItems[section]->communityItem());
        return;
    }
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= collectDataArr.size()) return;
    PushHelper::push2DetailVCWithNav(navigationController(), std::to_string(collectDataArr[row]->bigbookid));
}

// --- helpers ---

void PersonHomePageVC::showHUD(const std::string& text, double duration) {
    CLMsgBox::sharedInstance().showHUDTextOnly(text, duration, view());
}

// Does nothing when the page is in no navigation controller or the screen is null.
void PersonHomePageVC::pushScreen(std::shared_ptr<ui::ViewController> screen) {
    auto nav = navigationController();
    if (nav && screen) nav->pushViewController(std::move(screen), true);
}
