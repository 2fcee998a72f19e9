/*
 * Loads comic reviews page by page and shows each as one table section. A refresh or a pull-up
 * sets the page number and asks with a ticket for that page; onListAnswer then decides whether the
 * answer replaces the list, extends it or is dropped. The two arrays from CircleTopicTable are
 * cleared and filled together, so one section number indexes both. A praise changes its topic in
 * place and redraws that section, whether it came from a tap here or from a notification. The
 * table exists only after awakeFromNib, and most other calls rely on it.
 */
#include "community/circle/ComicCircleView.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "catalogue/BookDetailSubviewScrollDelegate.h"
#include "community/circle/CircleCommunityManager.h"
#include "community/circle/CircleTopicRequests.h"
#include "community/circle/CircleTopicTable.h"
#include "community/circle/CommunityNib.h"
#include "community/circle/VBookDiscussCell.h"
#include "core/net/CommunityNotifications.h"
#include "core/store/GlobalUserInfo.h"
#include "core/util/CLMsgBox.h"
#include "frame/CircleListJumpHelper.h"
#include "frame/DiscussDetailRouter.h"
#include "frame/ScreenRegistry.h"
#include "platform/device/Screen.h"
#include "platform/graphics/Color.h"
#include "platform/ui/Button.h"
#include "platform/ui/LoadMoreFooter.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace ui = platform::ui;
using platform::Value;

// The size is only a starting value, since layoutSubviews later fits the table to the real bounds.
// The table is not built here because connecting it needs self(), which works only once a
// shared_ptr owns the view.
ComicCircleView::ComicCircleView() : ui::View(ui::Rect{0, 0, 320, 568}) {}

// myTableView() hands out shared ownership, so the table can outlive this view; it is cut off from
// its source and delegate first.
ComicCircleView::~ComicCircleView() {
    if (myTableView_) {
        myTableView_->setDataSource({});
        myTableView_->setDelegate({});
    }
}

std::shared_ptr<ComicCircleView> ComicCircleView::createWithXib() { return createCommunityViewWithXib<ComicCircleView>(); }

std::shared_ptr<ComicCircleView> ComicCircleView::self() {
    return std::static_pointer_cast<ComicCircleView>(shared_from_this());
}

// Must run before the refresh, reset and answer methods, which use the table without a null check.
// The cell is registered before the data source is set, so the table cannot ask for a cell it does
// not know.
void ComicCircleView::awakeFromNib() {
    setBackgroundColor(platform::Color::rgb(247, 245, 248));
    pageNum_ = 1;
    isRefreshData_ = true;
    myTableView_ = ui::make<ui::TableView>(bounds(), ui::TableView::Style::Plain);
    myTableView_->setBackgroundColor(platform::Color::rgb(247, 245, 248));
    myTableView_->setTableFooterView(ui::make<ui::View>(ui::Rect{}));
    myTableView_->setClipsToBounds(false);
    myTableView_->setSeparatorStyle(ui::TableView::SeparatorStyle::None);
    CircleTopicTable::registerCell(*myTableView_);
    auto me = self();
    myTableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
    myTableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
    // The view owns the table, and the table holds the footer with its block; a strong capture
    // would close that ring and the view would never be freed.
    std::weak_ptr<ComicCircleView> weak = me;
    myTableView_->setLoadMoreFooter(ui::LoadMoreFooter::footerWithRefreshingBlock([weak] {
        if (auto s = weak.lock()) s->pullUpRefreshDataInfo();
    }));
    addSubview(myTableView_);
    praiseObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
        community::kNotificationCircleDiscussPrise, [weak](const platform::Notification& n) {
            auto s = weak.lock();
            if (!s || !n.userInfo) return;
            // A null topic means that no row here needs redrawing.
            if (auto topic = CircleTopicRequests::applyPraiseNotification(s->dataInfoArray_, *n.userInfo)) s->reloadTopic(topic);
        });
}

Value ComicCircleView::listParams() const {
    const long long community = circleItem_ ? circleItem_->communityid : 0;
    // Community 1 is asked as a whole, with section 0. A circle with identifer 57 sends section 57
    // in community 3 but 0 in community 1, and without a circle both numbers are 0.
    const long long section = circleItem_ && community != 1 ? circleItem_->identifer : 0;
    Value params = Value::object();
    params["userid"] = GlobalUserInfo::sharedInstance().isLogin() ? GlobalUserInfo::sharedInstance().uid() : std::string();
    params["pagesize"] = "20";
    params["pageno"] = std::to_string(pageNum_);
    params["sort"] = "1";
    params["isgood"] = "0";
    params["communityid"] = std::to_string(community);
    params["communitysectionid"] = std::to_string(section);
    params["type"] = "0";
    return params;
}

// Does nothing once openTopic has cleared the flag, so the loaded rows and the scroll position
// stay. Otherwise the page number and the ticket book are reset before the request, because the
// ticket taken there must belong to the new load.
void ComicCircleView::refreshComicCircleView() {
    if (!isRefreshData_) return;
    pageNum_ = 1;
    pages_.restart();
    getDiscussListDataInfo();
}

void ComicCircleView::pullUpRefreshDataInfo() {
    // The number moves before the request because both the parameters and the ticket read it. If
    // the page fails, onListAnswer puts the counter right.
    pageNum_ = pages_.nextPage(pageNum_);
    getDiscussListDataInfo();
}

void ComicCircleView::getDiscussListDataInfo() {
    std::weak_ptr<ComicCircleView> weak = self();
    // The ticket is captured by value: by the time the answer comes, pageNum_ may already stand
    // for another page.
    const auto ticket = pages_.ticketFor(pageNum_);
    CircleTopicRequests::list(listParams(), [weak, ticket](const std::optional<Topics>& topics, const std::optional<std::string>& error) {
        if (auto s = weak.lock()) s->onListAnswer(ticket, topics, error);
    });
}

void ComicCircleView::onListAnswer(const PagedAnswers::Ticket& ticket, const std::optional<Topics>& topics,
                                   const std::optional<std::string>& error) {
    if (error && !pages_.current(ticket)) return;  // an answer of an earlier load
    // Only the latest request's failure, answer that is neither a list nor an error, or drop moves
    // the page counter: the next pull-up asks that page again. A page reaches the list only right
    // after the page the list ends at; page 1 replaces it; an answer asked before the last reload is
    // dropped.
    const auto outcome = pages_.answer(ticket, pageNum_, !error && topics.has_value());
    const auto use = outcome.use;
    pageNum_ = outcome.counter;
    if (error) {
        showMessage(kNetworkError, 1.0);
        endLoadingMore();
        return;
    }
    // The code after this point dereferences `topics` without a check. It relies on answer()
    // giving Drop when its last argument is false, as it is for an answer with neither a list nor
    // an error.
    if (use == PagedAnswers::Use::Drop) {
        endLoadingMore();
        return;
    }
    // An empty page returns before the replace step, so the rows already shown stay.
    if (topics->empty()) {
        showMessage(kNoMore, 1.2);
        endLoadingMore();
        return;
    }
    if (use == PagedAnswers::Use::Replace) {
        dataInfoArray_.clear();
        cellHeightArray_.clear();
    }
    for (const auto& topic : *topics) {
        if (!topic || topic->discusstype != 1) continue;  // the tab lists comic reviews only
        // Set before the frame is made, because the frame asks isHideBook() when it adds up the
        // height; a comic block still counted would add 96 points to the row.
        topic->hideBook = true;
        DiscussCellFrame frame;
        frame.setCommunityItem(topic);
        // Both arrays grow in the same pass and skip the same topics. Pushing to one alone would
        // give every later section the height of another topic.
        cellHeightArray_.push_back(std::move(frame));
        dataInfoArray_.push_back(topic);
    }
    myTableView_->reloadData();
    // The whole answer is cached, including topics that the loop above left out of the tab.
    CircleCommunityManager::cacheToDBWithResult(*topics, CircleCommunityManager::kCategoryCircle,
                                                std::to_string(circleItem_ ? circleItem_->identifer : 0));
    endLoadingMore();
}

void ComicCircleView::endLoadingMore() {
    if (auto footer = myTableView_ ? myTableView_->loadMoreFooter() : nullptr) footer->endRefreshing();
}

// Changes the room above the rows without moving them relative to the inset's edge. With an old
// inset of 200, a new one of 250 and an offset of -200, the offset becomes -200 - 50 = -250, so
// the first row still sits right under the header. The old values are read first because the
// difference needs them.
void ComicCircleView::resetScrollViewTopInsetHeight(double height) {
    const platform::EdgeInsets old = myTableView_->contentInset();
    const platform::Point offset = myTableView_->contentOffset();
    myTableView_->setContentInset({height, 0, 0, 0});
    myTableView_->setContentOffset({offset.x, offset.y - (height - old.top)}, false);
}

void ComicCircleView::resetScrollViewOffsetY(double offsetY) { myTableView_->setContentOffset({0, offsetY}, false); }

void ComicCircleView::layoutSubviews() {
    ui::View::layoutSubviews();
    if (myTableView_) myTableView_->setFrame(bounds());  // the table fills the tab
}

// ---- the table ----

std::shared_ptr<ui::TableViewCell> ComicCircleView::tableViewCellForRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) {
    auto cell = CircleTopicTable::dequeueCell(table, indexPath);
    // A section past the end gets the cell unfilled, since there is no topic to read.
    if (indexPath.section < 0 || static_cast<std::size_t>(indexPath.section) >= dataInfoArray_.size()) return cell;
    // The cell's blocks hold the view weakly, as the view owns the table that holds the cells.
    // They are set again on each call because a dequeued cell may still carry those of its last
    // use.
    std::weak_ptr<ComicCircleView> weak = self();
    cell->supportBlock = [weak](ui::Button& button) {
        if (auto s = weak.lock()) s->clickSupport(button);
    };
    cell->communtiyBlock = [weak](long section) {
        // The sign is checked before the cast, which would turn -1 into a huge index.
        if (auto s = weak.lock(); s && section >= 0) s->openTopic(static_cast<std::size_t>(section));
    };
    cell->userImgSkipBlock = [weak](const std::shared_ptr<CommunityItem>& topic) {
        auto s = weak.lock();
        if (auto home = s ? s->homeVC_.lock() : nullptr) CircleListJumpHelper::circleUserImageJumpWithItem(topic, nullptr, home);
    };
    cell->contentItem(dataInfoArray_[static_cast<std::size_t>(indexPath.section)], indexPath);
    return cell;
}

void ComicCircleView::tableViewDidSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) {
    table.deselectRowAtIndexPath(indexPath, false);
    if (indexPath.section >= 0) openTopic(static_cast<std::size_t>(indexPath.section));
}

// Shared by row selection and the cell's own block, so the range check lives here. Without a
// navigation controller nothing opens and the refresh flag keeps its value.
void ComicCircleView::openTopic(std::size_t index) {
    if (index >= dataInfoArray_.size()) return;
    auto home = homeVC_.lock();
    auto nav = home ? home->navigationController() : nullptr;
    if (!nav) return;
    const auto& topic = dataInfoArray_[index];
    nav->pushViewController(DiscussDetailRouter::pageForTopic(topic, 0), true);
    isRefreshData_ = false;
}

// Finds the section by pointer, not by a remembered index, because the list can change between a
// request and its answer. A topic no longer listed is passed over silently. The stored height is
// kept, as a praise changes neither text nor pictures.
void ComicCircleView::reloadTopic(const std::shared_ptr<CommunityItem>& topic) {
    for (std::size_t i = 0; i < dataInfoArray_.size(); ++i) {
        if (dataInfoArray_[i] != topic) continue;
        myTableView_->reloadSections({static_cast<int>(i)}, ui::TableView::RowAnimation::None);
        return;
    }
}

// ---- praise ----

void ComicCircleView::clickSupport(ui::Button& button) {
    if (!GlobalUserInfo::sharedInstance().isLogin()) {
        // No praise is sent without a login, so the button goes back to unselected before the
        // login page opens.
        button.setSelected(false);
        auto home = homeVC_.lock();
        if (auto nav = home ? home->navigationController() : nullptr)
            nav->pushViewController(ScreenRegistry::makeScreen(ScreenKind::Login, Value::object()), true);
        return;
    }
    // The tag is read as the topic's section number.
    const long section = button.tag();
    if (section < 0 || static_cast<std::size_t>(section) >= dataInfoArray_.size()) return;
    const auto topic = dataInfoArray_[static_cast<std::size_t>(section)];
    // The button's selected state is taken as the reader's wish, true to praise and false to
    // withdraw. The previous value is kept apart because the next lines overwrite it and the
    // request needs both.
    const bool praise = button.isSelected();
    const bool before = topic->ispraised;
    // Changed before the answer, so a row redrawn meanwhile already shows the new state.
    topic->ispraised = praise;
    std::weak_ptr<ComicCircleView> weak = self();
    // The answer finds its topic by identity: the list may have been reloaded meanwhile.
    CircleTopicRequests::praiseTopic(topic, praise, before, [weak, topic, praise](const std::optional<std::string>& error) {
        auto s = weak.lock();
        if (!s) return;
        // The message follows the server: a praise it did not take is not said to be made.
        if (error) {
            s->showMessage(*error, 1.0);
        } else {
            s->showMessage(praise ? kPraised : kPraiseWithdrawn, 1.0);
        }
        // Runs after success and failure alike, so the row shows whatever praise state the topic
        // holds by then.
        s->reloadTopic(topic);
    });
}

void ComicCircleView::showMessage(const std::string& text, double seconds) {
    auto home = homeVC_.lock();
    // The message is shown over the host page, so without a live host or its view it is dropped.
    if (home && home->view()) CLMsgBox::sharedInstance().showHUDTextOnly(text, seconds, home->view());
}

// ---- scrolling ----

void ComicCircleView::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (auto d = directionDelegate_.lock()) d->subScrollViewDidScroll(scrollView);
}

void ComicCircleView::scrollViewWillBeginDragging(ui::ScrollView& scrollView) {
    beginDraggingOffsetY_ = scrollView.contentOffset().y;
}

void ComicCircleView::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool) {
    // Compares where the drag ended with where it began: from 100 to 140 reports true, while from
    // 100 to 60, or back to exactly 100, reports false. Movement after the finger lifts does not
    // count.
    if (auto d = directionDelegate_.lock()) d->scrollView(*this, scrollView.contentOffset().y > beginDraggingOffsetY_);
}
