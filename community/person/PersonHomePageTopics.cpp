// The topics tab of a user's home page: the user's topics, 20 a page, drawn as hot-post cells,
// with praise, collecting a review's comic, opening a topic, its comic or its author.
#include <algorithm>
#include <string>

#include "community/circle/HotViewsFrame.h"
#include "community/circle/HotspotsCell.h"
#include "community/circle/TopicComicCollector.h"
#include "community/person/PersonHomePageVC.h"
#include "community/person/PersonSelectView.h"
#include "community/post/PostPictureRouter.h"
#include "catalogue/PushHelper.h"
#include "core/net/CommunityItem.h"
#include "core/net/CommunityNetworkHelper.h"
#include "core/net/CommunityNotifications.h"
#include "core/net/NetworkService.h"
#include "core/store/GlobalUserInfo.h"
#include "core/util/ValuePath.h"
#include "frame/CircleListJumpHelper.h"
#include "frame/DiscussDetailRouter.h"
#include "frame/ScreenRegistry.h"
#include "platform/device/Screen.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/LoadMoreFooter.h"
#include "platform/ui/TableView.h"

#include <nlohmann/json.hpp>

namespace ui = platform::ui;

namespace {
const platform::Color kTopicListBackground = platform::Color::rgb(247, 245, 248);
// Each topic is a section of its own, so the space between topics is a section header of this
// height.
constexpr double kSectionGap = 9;
// These two are kinds of request, not page numbers: the first page asked for is number 1.
constexpr int kFirstPage = 0;
constexpr int kNextPage = 2;
}  // namespace

// Builds the list once; later calls return at the guard. backgroundScrollView and selectView must
// exist before the call, as both are used without a check.
void PersonHomePageVC::setupTopicView() {
    if (topicTableView) return;
    const double W = platform::Screen::bounds().width;
    const double H = platform::Screen::bounds().height;
    auto self = std::static_pointer_cast<PersonHomePageVC>(shared_from_this());
    // The x of one screen width puts the list on the second page of the sideways scroll view.
    topicTableView = ui::make<ui::TableView>(ui::Rect{W, 0, W, H}, ui::TableView::Style::Plain);
    topicTableView->setContentInset({kListTopInset, 0, 0, 0});
    topicTableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    topicTableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    topicTableView->setBackgroundColor(kTopicListBackground);
    topicTableView->setTableFooterView(ui::make<ui::View>(ui::Rect{}));
    topicTableView->registerMaker(HotspotsCell::kReuseIdentifier, [] {
        return std::static_pointer_cast<ui::TableViewCell>(HotspotsCell::create());
    });
    backgroundScrollView->addSubview(topicTableView);
    topicTableView->reloadData();

    // The first page, then the pull-up footer for the next ones.
    hotViewServiceWithType(kFirstPage);
    // The page owns the table, which holds the footer and its block, so the block keeps a weak
    // pointer to avoid a cycle.
    std::weak_ptr<PersonHomePageVC> weakSelf = self;
    topicTableView->setLoadMoreFooter(ui::LoadMoreFooter::footerWithRefreshingBlock([weakSelf] {
        if (auto page = weakSelf.lock()) page->hotViewServiceWithType(kNextPage);
    }));

    topicNoDataImgView = ui::make<ui::ImageView>(ui::Rect{W / 2 - 150, 100, 300, 100});
    topicNoDataImgView->setImage(platform::Image::named("person_no_topic"));
    // Stays hidden until dealWithData gets an empty first page.
    topicNoDataImgView->setHidden(true);
    topicTableView->addSubview(topicNoDataImgView);

    // The new list starts where the header stands, as if it had followed from the start.
    matchingOffsets_ = true;
    // With a top inset of kListTopInset, the offset -kListTopInset is the list's very top. That is
    // used while the select view still stands below kHeaderHeight; otherwise the other list's
    // offset is taken over. The flag is raised just around this call, which marks the scroll as
    // made by the page.
    topicTableView->setContentOffset({0, selectView->frame().origin.y > kHeaderHeight ? -kListTopInset : otherListOffset()});
    matchingOffsets_ = false;
}

// Asks for page 1, or for kNextPage the page after the current one. currentPage is moved before
// the answer is known, so the answer handler has to write the counter back.
void PersonHomePageVC::hotViewServiceWithType(int type) {
    currentPage = type == kNextPage ? topicPages_.nextPage(currentPage) : 1;
    if (type != kNextPage) topicPages_.restart();
    // The ticket is taken after any restart and travels with the request, so a late answer can be
    // told from the one now expected.
    const auto ticket = topicPages_.ticketFor(currentPage);
    std::weak_ptr<PersonHomePageVC> weakSelf = std::static_pointer_cast<PersonHomePageVC>(shared_from_this());
    CommunityNetworkHelper::getUserTopicDataWithPageNum(
        currentPage, userid,
        [weakSelf, ticket](const std::optional<NetworkService::ModelList<CommunityItem>>& result,
                           const NetworkService::ErrorText& error) {
            auto page = weakSelf.lock();
            if (!page) return;
            auto footer = page->topicTableView ? page->topicTableView->loadMoreFooter() : nullptr;
            // Only the latest request's failure, answer that is neither a list nor an error, or drop
            // moves the page counter: the list stays as it is, the footer stays to pull again, and
            // the next pull asks the same page. A page reaches the list only right after the page
            // the list ends at; page 1 replaces it.
            const bool failed = error && !error->empty();
            // The ticket dates from the request, while currentPage is read now and may have moved
            // since. An answer that carries an error text counts as not usable even if it also has
            // a list.
            const auto outcome = page->topicPages_.answer(ticket, page->currentPage, !failed && result.has_value());
            const auto use = outcome.use;
            // Written before the drop check, because a dropped answer can move the counter too.
            page->currentPage = outcome.counter;
            if (failed) page->showHUD("网络错误,请稍后再试", 1.2);
            if (use == PagedAnswers::Use::Drop) {
                if (footer) footer->endRefreshing();
                return;
            }
            if (footer) footer->endRefreshing();  // a pull-up that brought page 1 ends here too
            // The dereference relies on answer() giving Drop whenever it was told there is no
            // usable list.
            page->dealWithData(*result, use == PagedAnswers::Use::Replace ? kFirstPage : kNextPage);
        });
}

// Turns topics into cell frames and redraws, or reports that nothing came. It reads currentPage,
// so the caller must have settled the counter first.
void PersonHomePageVC::dealWithData(const std::vector<std::shared_ptr<CommunityItem>>& result, int type) {
    if (!topicTableView) return;
    auto footer = topicTableView->loadMoreFooter();
    if (type == kNextPage && footer) footer->endRefreshing();
    if (!result.empty()) {
        // A first page replaces the rows, a next page is added behind them.
        if (type != kNextPage) hotspotsCellFrameItems.clear();
        for (const auto& topic : result) {
            auto frame = std::make_shared<HotViewsFrame>();
            frame->setCommunityItem(topic);
            hotspotsCellFrameItems.push_back(frame);
        }
        topicTableView->reloadData();
        return;
    }
    // With page 1 empty there is nothing further to pull, so the footer goes away.
    if (currentPage == 1 && footer) footer->setHidden(true);
    if (type == kNextPage) {
        showHUD("没有更多了", 1.0);
    } else if (topicNoDataImgView) {
        topicNoDataImgView->setHidden(false);
    }
}

std::shared_ptr<ui::TableViewCell> PersonHomePageVC::topicCell(ui::TableView& tableView, ui::IndexPath indexPath) {
    auto cell = std::dynamic_pointer_cast<HotspotsCell>(
        tableView.dequeueReusableCellWithIdentifier(HotspotsCell::kReuseIdentifier, indexPath));
    // Covers a dequeue that returns nothing or a cell of another class.
    if (!cell) cell = HotspotsCell::create();
    // Set on each use, since a cell may come from the reuse pool or be freshly made just above.
    cell->delegate = std::weak_ptr<HotspotsCellDelegate>(std::static_pointer_cast<PersonHomePageVC>(shared_from_this()));
    const auto section = static_cast<std::size_t>(indexPath.section);
    // An index past the end of the list leaves the cell's content as it was instead of reading out
    // of range.
    if (section < hotspotsCellFrameItems.size()) cell->setBaseFrame(hotspotsCellFrameItems[section]);
    return cell;
}

// This page is the delegate of more than one table, so the table is compared by address; others
// get no header. The first topic has no gap above it.
double PersonHomePageVC::tableViewHeightForHeaderInSection(ui::TableView& tableView, int section) {
    if (topicTableView && &tableView == topicTableView.get()) return section == 0 ? 0 : kSectionGap;
    return 0;
}

std::shared_ptr<ui::View> PersonHomePageVC::tableViewViewForHeaderInSection(ui::TableView& tableView, int section) {
    // Gives no view in exactly the cases where the height above is 0; keep the two conditions in
    // step.
    if (!topicTableView || &tableView != topicTableView.get() || section == 0) return nullptr;
    auto gap = ui::make<ui::View>(ui::Rect{0, 0, platform::Screen::bounds().width, kSectionGap});
    // Clear, so that the list's background colour shows in the gap.
    gap->setBackgroundColor(platform::Color::clear());
    return gap;
}

// --- the cell's taps ---

void PersonHomePageVC::openTopic(const std::shared_ptr<CommunityItem>& topic) {
    if (!topic) return;
    if (topic->discusstype == 2) {
        // The picture post page once the wallpaper screens fill its slot, else the registry's by id.
        auto page = PostPictureRouter::picturePostPage(topic);
        if (!page)
            page = ScreenRegistry::makeScreen(ScreenKind::WallPaperDIYDetail,
                                              platform::Value{{"idValue", std::to_string(topic->identifer)},
                                                              {"circleWallPaper", true}});
        pushScreen(page);
        return;
    }
    pushScreen(DiscussDetailRouter::pageForTopic(topic));
}

void PersonHomePageVC::hotspotsCellReplyHotView(HotspotsCell&, const std::shared_ptr<CommunityItem>& topic) {
    openTopic(topic);
}

void PersonHomePageVC::hotspotsCellDetailView(HotspotsCell&, const std::shared_ptr<CommunityItem>& topic) {
    // The helper takes the comic's id as text, not the topic's own id.
    if (topic) PushHelper::push2DetailVCWithNav(navigationController(), std::to_string(topic->bigbookid));
}

void PersonHomePageVC::hotspotsCellSkipToPesonViewWithItem(HotspotsCell&, const std::shared_ptr<CommunityItem>& topic) {
    CircleListJumpHelper::circleUserImageJumpWithItem(topic, nullptr, shared_from_this());
}

// Finds a topic by object address, not by id. Once the list has been replaced, an old object gives
// -1 even if a new one has the same id.
long long PersonHomePageVC::sectionOfTopic(const CommunityItem& topic) const {
    for (std::size_t i = 0; i < hotspotsCellFrameItems.size(); ++i) {
        if (hotspotsCellFrameItems[i]->communityItem().get() == &topic) return static_cast<long long>(i);
    }
    return -1;
}

void PersonHomePageVC::reloadTopic(const std::shared_ptr<CommunityItem>& topic) {
    if (!topic || !topicTableView) return;
    const long long section = sectionOfTopic(*topic);
    // Section numbers equal list positions, so just this topic is redrawn; a topic no longer in
    // the list is passed over quietly.
    if (section >= 0) topicTableView->reloadSections({static_cast<int>(section)}, ui::TableView::RowAnimation::None);
}

// Shows the change at once and asks the server afterwards. An unpraised topic with 7 praises shows
// 8 straight away and goes back to 7 if the request fails. Without a login nothing is changed and
// the login screen opens.
void PersonHomePageVC::hotspotsCellPraiseHotView(HotspotsCell&, const std::shared_ptr<CommunityItem>& topic) {
    if (!topic) return;
    if (!GlobalUserInfo::sharedInstance().isLogin()) {
        pushScreen(ScreenRegistry::makeScreen(ScreenKind::Login, platform::Value::object()));
        return;
    }
    const bool like = !topic->ispraised;
    topic->ispraised = like;
    topic->praisenum += like ? 1 : -1;
    reloadTopic(topic);
    std::weak_ptr<PersonHomePageVC> weakSelf = std::static_pointer_cast<PersonHomePageVC>(shared_from_this());
    // The topic is captured strongly and the page weakly: a failed request can still correct the
    // topic after the page has gone, and the request does not keep the page alive.
    NetworkService::discussLikeOrUnlike(like, std::to_string(topic->identifer),
                                        [weakSelf, topic, like](const platform::Value&, const std::optional<std::string>& error) {
                                            // The message follows the server: a praise it did not
                                            // take is not said to be made.
                                            if (!error || error->empty()) {
                                                if (auto page = weakSelf.lock()) page->showHUD(like ? "已赞" : "赞已取消", 1.0);
                                                return;
                                            }
                                            // A failed praise takes the shown change back, as the
                                            // circle lists do.
                                            if (topic->ispraised == like) {
                                                topic->ispraised = !like;
                                                topic->praisenum += like ? -1 : 1;
                                            }
                                            auto page = weakSelf.lock();
                                            // Checked after the correction above, which has to
                                            // happen with or without a page; redrawing and the
                                            // message need one.
                                            if (!page) return;
                                            page->reloadTopic(topic);
                                            page->showHUD("网络错误，请稍后再试", 1.0);
                                        });
}

void PersonHomePageVC::hotspotsCellCollectComic(HotspotsCell&, const std::shared_ptr<CommunityItem>& topic) {
    // An id of 0 or less means that the topic has no comic to collect.
    if (!topic || topic->bigbookid <= 0) return;
    std::weak_ptr<PersonHomePageVC> weakSelf = std::static_pointer_cast<PersonHomePageVC>(shared_from_this());
    TopicComicCollector::collectComicOfTopic(topic->bigbookid, 1.0, [weakSelf](const std::string& text, double seconds) {
        if (auto page = weakSelf.lock()) page->showHUD(text, seconds);
    });
}

// --- praise and replies made on other screens ---

void PersonHomePageVC::observeTopicChanges() {
    auto& centre = platform::NotificationCenter::defaultCenter();
    std::weak_ptr<PersonHomePageVC> weakSelf = std::static_pointer_cast<PersonHomePageVC>(shared_from_this());
    auto onPraise = [weakSelf](const platform::Notification& n) {
        auto page = weakSelf.lock();
        if (!page || !n.userInfo || !n.userInfo->is_object()) return;
        const auto& info = *n.userInfo;
        const auto liked = info.find(community::kIsLikedKey);
        // Without the liked key there is no telling which way to count, so the notification is
        // ignored.
        if (liked == info.end()) return;
        // Takes true or a number other than 0 as liked; any other type, such as the text "1",
        // reads as not liked.
        const bool isLiked = liked->is_boolean() ? liked->get<bool>() : (liked->is_number() && liked->get<double>() != 0);
        // A missing id becomes an empty string, which topicPraised ignores.
        page->topicPraised(strValue(info, community::kItemIdKey, ""), isLiked);
    };
    auto onReply = [weakSelf](const platform::Notification& n) {
        auto page = weakSelf.lock();
        if (!page || !n.userInfo || !n.userInfo->is_object()) return;
        page->topicReplied(strValue(*n.userInfo, community::kItemIdKey, ""));
    };
    // Two notification names lead to the same praise handler, and two more below to the same reply
    // handler.
    observers_.push_back(centre.addObserver(community::kItemLikedOrUnlikedNotification, onPraise));
    observers_.push_back(centre.addObserver(community::kNotificationCircleDiscussPrise, onPraise));
    observers_.push_back(centre.addObserver(community::kItemReplyNotification, onReply));
    observers_.push_back(centre.addObserver(community::kNotificationCircleDiscussReply, onReply));
}

// Matches by id, because the notification brings the id as text and not the topic object. It
// changes the first match in the loaded pages and stops; a topic not loaded here is left alone. No
// request is sent.
void PersonHomePageVC::topicPraised(const std::string& itemId, bool liked) {
    if (itemId.empty()) return;
    for (const auto& frame : hotspotsCellFrameItems) {
        const auto& topic = frame->communityItem();
        if (!topic || std::to_string(topic->identifer) != itemId) continue;
        topic->ispraised = liked;
        topic->praisenum += liked ? 1 : -1;
        // Passing the very object held in the list matters, since reloadTopic searches by address.
        reloadTopic(topic);
        return;
    }
}

// Works like topicPraised for replies, but the count just goes up by one per notification, so 4
// replies become 5.
void PersonHomePageVC::topicReplied(const std::string& itemId) {
    if (itemId.empty()) return;
    for (const auto& frame : hotspotsCellFrameItems) {
        const auto& topic = frame->communityItem();
        if (!topic || std::to_string(topic->identifer) != itemId) continue;
        topic->replycount += 1;
        reloadTopic(topic);
        return;
    }
}
