/*
 * Drives one circle's topic list from request to table rows. A load, pull-up, pull-down, tab or
 * sort change sets pageNum_ and the current category, and sendListRequest() stamps the request
 * with a tag of that state. onListAnswer() checks the tag against the present state, lets pages_
 * decide whether the page replaces, extends or is dropped, and passes accepted topics to
 * refreshDataInfoWithArray(). The rows live in dataInfoArray_ with a parallel cellHeightArray_,
 * one table section per topic. State must be set before sending, and pages_.restart() must come
 * before the request that begins a new list.
 */
#include "community/circle/VBookDiscussVC.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "community/circle/CircleCommunityManager.h"
#include "community/circle/CircleTopicRequests.h"
#include "community/circle/CircleTopicTable.h"
#include "community/circle/TopicComicCollector.h"
#include "community/circle/TopicReplyBar.h"
#include "community/circle/VBookDiscussCell.h"
#include "core/net/CommunityNotifications.h"
#include "core/store/GlobalUserInfo.h"
#include "core/util/CLMsgBox.h"
#include "core/util/UIControlBlock.h"
#include "core/util/ValuePath.h"
#include "frame/CircleListJumpHelper.h"
#include "frame/DiscussDetailRouter.h"
#include "frame/PicturePostRouter.h"
#include "frame/PostTopicRouter.h"
#include "frame/ScreenRegistry.h"
#include "platform/device/Screen.h"
#include "platform/graphics/Color.h"
#include "platform/sdk/AnalyticsSDK.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LoadMoreFooter.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace ui = platform::ui;
using platform::Value;

namespace {

const platform::Color kTabChosenTitle = platform::Color::rgb(231, 55, 12);
// How thick the sort menu's lower edge is, in points.
constexpr double kSortMenuEdge = 1;

// Template rendering uses only the picture's shape and paints it in the view's tint, so the tab
// backgrounds get their colour from the setTintColor() call on the button, not from the image.
platform::Image tinted(const std::string& picture) {
    return platform::Image::named(picture).withRenderingMode(platform::Image::RenderingMode::AlwaysTemplate);
}

// Ids, page numbers and sort values travel as decimal strings, both in request parameters and in
// the values given to other screens.
std::string decimal(long long n) { return std::to_string(n); }

}  // namespace

VBookDiscussVC::VBookDiscussVC() = default;

// The table is shared: the view tree holds it and myTableView() hands it out, so it may outlive
// this controller. Detaching both roles keeps it from calling back into a destroyed object. The
// table is null when the view was never loaded.
VBookDiscussVC::~VBookDiscussVC() {
    if (myTableView_) {
        myTableView_->setDataSource({});
        myTableView_->setDelegate({});
    }
}

// Needs the controller to be owned by a shared_ptr already, so it cannot be used in the
// constructor or destructor. That is why the callbacks are wired in the set-up methods that start
// from viewDidLoad().
std::shared_ptr<VBookDiscussVC> VBookDiscussVC::self() {
    return std::static_pointer_cast<VBookDiscussVC>(shared_from_this());
}

// Community 1 wins whatever the section id is. The two tab circles need both numbers to match:
// community 2 with section 2 is BookReview, while community 2 with section 5 falls through to
// OtherCircle.
VBookDiscussVC::ListKind VBookDiscussVC::listKind() const {
    if (circleItem.communityid == 1) return ListKind::GeneralDiscussion;
    if (circleItem.communityid == 2 && circleItem.identifer == 2) return ListKind::BookReview;
    if (circleItem.communityid == 6 && circleItem.identifer == 6) return ListKind::Theme;
    return ListKind::OtherCircle;
}

// This answer decides which widgets exist: tab kinds have boutiqueBtn_ and dynamicBtn_ but no
// navUpImage_ or title label, the others the reverse. Check it, or the pointer, before touching
// either set.
bool VBookDiscussVC::isTabKind() const {
    const ListKind kind = listKind();
    return kind == ListKind::BookReview || kind == ListKind::Theme;
}

std::string VBookDiscussVC::titleText() const {
    return circleItem.sectiontitle.empty() ? std::string(kDefaultTitle) : circleItem.sectiontitle;
}

// Returns a category number, not a name. Community 1 and a section id of 0 give the discuss
// category, anything else the circle category. Only the kinds without tabs take their category
// from here; tab kinds get theirs in tapBoutiqueAndDynamicBtn().
long long VBookDiscussVC::getCommunityName() const {
    if (circleItem.communityid == 1) return CircleCommunityManager::kCategoryDiscuss;
    return circleItem.identifer != 0 ? CircleCommunityManager::kCategoryCircle : CircleCommunityManager::kCategoryDiscuss;
}

// Reads the current members, so pageNum_, sortType_ and latestTabCurrent_ must be set before the
// call. For example, the boutique tab of the book review circle on page 1 gives sort "1", isgood
// "1", communityid "2", communitysectionid "2" and type "3"; its latest tab differs only in isgood
// "0". Kinds without tabs send isgood "2" and the chosen sort.
Value VBookDiscussVC::listParams() const {
    const bool tabs = isTabKind();
    const bool latest = tabs && latestTabCurrent_;
    Value params = Value::object();
    params["userid"] = GlobalUserInfo::sharedInstance().isLogin() ? GlobalUserInfo::sharedInstance().uid() : std::string();
    params["pagesize"] = "20";
    params["pageno"] = decimal(pageNum_);
    params["sort"] = decimal(tabs ? kSortDefault : sortType_);
    params["isgood"] = tabs ? (latest ? "0" : "1") : "2";
    params["communityid"] = decimal(circleItem.communityid);
    // Community 1 is asked for as a whole: its section is sent as 0 even when circleItem carries
    // another id.
    params["communitysectionid"] = decimal(circleItem.communityid == 1 ? 0 : circleItem.identifer);
    params["type"] = circleItem.communityid == 2 && circleItem.identifer == 2 ? "3" : "0";
    return params;
}

// ---- building ----

void VBookDiscussVC::viewDidLoad() {
    BaseVC::viewDidLoad();
    // Order matters here: the sort menu's cover is added to the view after the table so that it
    // lies over it. No request goes out yet; viewWillAppear() starts the first load because
    // setupBaseData() leaves isRefreshData_ true.
    setupBaseData();
    setNavigationTitleView();
    setupTableView();
    setupSortMenuView();
    setupReplyView();
    addNotifications();
}

void VBookDiscussVC::setupBaseData() {
    isCoverViewDown_ = false;
    isRefreshData_ = true;
    dataInfoArray_.clear();
    cellHeightArray_.clear();
    pageNum_ = 1;
    sortType_ = kSortDefault;
}

void VBookDiscussVC::setRightNavigationBarItem() {
    postButton_ = ui::make<ui::Button>(ui::Rect{0, 0, 40, 40});
    postButton_->setImage(platform::Image::named("v3_post_topic_sel"), ui::ControlStates::Normal);
    postButton_->setImage(platform::Image::named("v3_post_topic_sel"), ui::ControlStates::Highlighted);
    // The button is owned by this controller, so a strong capture in its handler would form a
    // cycle and keep both alive. The other handlers in this class capture weakly for the same
    // reason.
    std::weak_ptr<VBookDiscussVC> weak = self();
    handleControlEvent(*postButton_, ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto s = weak.lock()) s->tapPostButton();
    });
    navigationItem().setRightBarButtonItem(ui::BarButtonItem::withCustomView(postButton_));
}

void VBookDiscussVC::setNavigationTitleView() {
    std::weak_ptr<VBookDiscussVC> weak = self();
    // Tab kinds put the two buttons in the title place and return early, so they get no title view
    // that opens the sort menu.
    if (isTabKind()) {
        selectBoutiqueView_ = ui::make<ui::View>(ui::Rect{0, 0, 160, 30});
        boutiqueBtn_ = ui::make<ui::Button>(ui::Rect{0, 0, 80, 30});
        dynamicBtn_ = ui::make<ui::Button>(ui::Rect{80, 0, 80, 30});
        boutiqueBtn_->setTitle("精华", ui::ControlStates::Normal);
        dynamicBtn_->setTitle("最新", ui::ControlStates::Normal);
        struct Tab {
            std::shared_ptr<ui::Button> button;
            platform::Image normal, selected;
        };
        // The tab pictures are drawn as templates in the white tint: the chosen tab is white, so
        // its title takes the bar's accent colour.
        const Tab tabs[] = {{boutiqueBtn_, tinted("shelf_left_nor"), tinted("shelf_left_sel")},
                            {dynamicBtn_, tinted("shelf_right_nor"), tinted("shelf_right_sel")}};
        for (const auto& [button, normal, selected] : tabs) {
            button->setTitleColor(platform::Color::white(), ui::ControlStates::Normal);
            button->setTitleColor(kTabChosenTitle, ui::ControlStates::Selected);
            // The combined state needs its own entries, here and for the background, so that a
            // chosen tab keeps its chosen look while a finger is on it.
            button->setTitleColor(kTabChosenTitle, ui::ControlStates::Selected | ui::ControlStates::Highlighted);
            button->titleLabel()->setFont(platform::Font::systemFontOfSize(15));
            button->setBackgroundImage(normal, ui::ControlStates::Normal);
            button->setBackgroundImage(selected, ui::ControlStates::Selected);
            button->setBackgroundImage(selected, ui::ControlStates::Selected | ui::ControlStates::Highlighted);
            button->setTintColor(platform::Color::white());
            // The handler is registered on a Button, so the control it receives can be cast back
            // to one. tapBoutiqueAndDynamicBtn() then tells the tabs apart by address.
            handleControlEvent(*button, ui::ControlEvent::TouchUpInside, [weak](ui::Control& control) {
                if (auto s = weak.lock()) s->tapBoutiqueAndDynamicBtn(static_cast<ui::Button&>(control));
            });
            selectBoutiqueView_->addSubview(button);
        }
        navigationItem().setTitleView(selectBoutiqueView_);
        return;
    }
    customNavigationV_ = ui::make<ui::View>(ui::Rect{0, 0, 180, 44});
    bookNavLabel_ = ui::make<ui::Label>(ui::Rect{0, 0, 160, 44});
    bookNavLabel_->setText(titleText());
    bookNavLabel_->setTextColor(platform::Color::white());
    // The arrow sits just right of the 160-point label, from 164 to 176 within the 180-point title
    // view. It shows whether the sort menu is open, and tapNavigationDownMenu() swaps its picture.
    navUpImage_ = ui::make<ui::ImageView>(ui::Rect{164, 16, 12, 12});
    navUpImage_->setImage(platform::Image::named("vdiscuss_nav_nor_down"));
    customNavigationV_->addSubview(bookNavLabel_);
    customNavigationV_->addSubview(navUpImage_);
    customNavigationV_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto s = weak.lock()) s->tapNavigationDownMenu();
    }));
    navigationItem().setTitleView(customNavigationV_);
}

void VBookDiscussVC::setupTableView() {
    const auto screen = platform::Screen::bounds();
    // The table starts 64 points down, the same offset the sort menu and the reply bar's coverTop
    // use; change them together.
    myTableView_ = ui::make<ui::TableView>(ui::Rect{0, 64, screen.width, screen.height - 64}, ui::TableView::Style::Plain);
    myTableView_->setBackgroundColor(platform::Color::rgb(247, 245, 248));
    myTableView_->setTableFooterView(ui::make<ui::View>(ui::Rect{}));
    myTableView_->setClipsToBounds(false);
    myTableView_->setSeparatorStyle(ui::TableView::SeparatorStyle::None);
    CircleTopicTable::registerCell(*myTableView_);
    auto me = self();
    myTableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
    myTableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
    std::weak_ptr<VBookDiscussVC> weak = me;
    myTableView_->setRefreshHeader(ui::RefreshHeader::headerWithRefreshingBlock([weak] {
        if (auto s = weak.lock()) s->pullDownRefreshData();
    }));
    myTableView_->setLoadMoreFooter(ui::LoadMoreFooter::footerWithRefreshingBlock([weak] {
        if (auto s = weak.lock()) s->pullUpRefreshDataInfo();
    }));
    view()->addSubview(myTableView_);
}

void VBookDiscussVC::setupSortMenuView() {
    const auto screen = platform::Screen::bounds();
    std::weak_ptr<VBookDiscussVC> weak = self();
    // The cover fills the screen with a clear colour, so a tap beside the menu reaches it and
    // closes the menu. It is the view that gets hidden and shown; the menu panel is its child and
    // follows it.
    coverView_ = ui::make<ui::View>(ui::Rect{0, 0, screen.width, screen.height});
    coverView_->setBackgroundColor(platform::Color::clear());
    coverView_->setHidden(true);
    coverView_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto s = weak.lock()) s->tapNavigationDownMenu();
    }));
    customCoverView_ = ui::make<ui::View>(ui::Rect{0, 64, screen.width, 132});
    customCoverView_->setBackgroundColor(platform::Color::white());
    selectStateLabel_ = ui::make<ui::Label>(ui::Rect{15, 0, screen.width - 30, 33});
    selectStateLabel_->setFont(platform::Font::systemFontOfSize(14));
    selectStateLabel_->setTextColor(platform::Color::rgb(150, 150, 150));
    customCoverView_->addSubview(selectStateLabel_);
    // Each entry points at the member that will own the button, so the loop can fill sortBtn_,
    // issueBtn_ and discussBtn_ while building them alike.
    const std::pair<std::shared_ptr<ui::Button>*, const char*> buttons[] = {
        {&sortBtn_, "默认排序"}, {&issueBtn_, "最新发布"}, {&discussBtn_, "最新回复"}};
    // The label takes the first 33 points and the buttons start at 33, 66 and 99, so y ends at
    // 132, the height of the panel. The edge line then lies at 131, inside the panel. Another
    // entry needs a taller panel.
    double y = 33;
    for (const auto& [slot, title] : buttons) {
        auto button = ui::make<ui::Button>(ui::Rect{0, y, screen.width, 33});
        button->setTitle(title, ui::ControlStates::Normal);
        button->setTitleColor(platform::Color::rgb(53, 53, 53), ui::ControlStates::Normal);
        button->titleLabel()->setFont(platform::Font::systemFontOfSize(14));
        button->setTitleEdgeInsets({0, 8, 0, 0});
        button->setImage(platform::Image::named("vdiscuss_point_nor"), ui::ControlStates::Normal);
        button->setImage(platform::Image::named("vdiscuss_point_sel"), ui::ControlStates::Selected);
        handleControlEvent(*button, ui::ControlEvent::TouchUpInside, [weak](ui::Control& control) {
            if (auto s = weak.lock()) s->tapSortButton(static_cast<ui::Button&>(control));
        });
        customCoverView_->addSubview(button);
        *slot = button;
        y += 33;
    }
    // The menu's lower edge: a grey line that sets it off the list it lies over.
    auto edge = ui::make<ui::View>(ui::Rect{0, y - kSortMenuEdge, screen.width, kSortMenuEdge});
    edge->setBackgroundColor(platform::Color::rgb(214, 214, 214));
    customCoverView_->addSubview(edge);
    // Matches the kSortDefault that setupBaseData() put in sortType_. It must follow the loop,
    // which fills sortBtn_.
    sortBtn_->setSelected(true);
    selectStateLabel_->setText(sortBtn_->titleForState(ui::ControlStates::Normal).value_or(""));
    coverView_->addSubview(customCoverView_);
    view()->addSubview(coverView_);
}

void VBookDiscussVC::setupReplyView() {
    // The reply messages show above the keyboard; the text starts empty at every rise.
    replyBar_ = TopicReplyBar::install(view(), {.coverTop = 64, .emptiesTextOnRise = true, .answerMessagesAboveKeyboard = true});
    std::weak_ptr<VBookDiscussVC> weak = self();
    replyBar_->replied = [weak](const std::string&) {
        if (auto s = weak.lock()) s->replied();
    };
}

// The tokens stay in observers_ for the controller's lifetime. A notification without userInfo is
// ignored, since the handlers need it to find the topic.
void VBookDiscussVC::addNotifications() {
    std::weak_ptr<VBookDiscussVC> weak = self();
    auto& centre = platform::NotificationCenter::defaultCenter();
    observers_.push_back(centre.addObserver(community::kNotificationCircleDiscussPrise, [weak](const platform::Notification& n) {
        if (auto s = weak.lock(); s && n.userInfo) s->handleLikeOrUnlikeNotification(*n.userInfo);
    }));
    observers_.push_back(centre.addObserver(community::kNotificationCircleDiscussReply, [weak](const platform::Notification& n) {
        if (auto s = weak.lock(); s && n.userInfo) s->handleReplyNotification(*n.userInfo);
    }));
}

// ---- loading ----

void VBookDiscussVC::viewWillAppear(bool animated) {
    BaseVC::viewWillAppear(animated);
    // Opening a topic or a comic clears this flag and only setupBaseData() sets it, so from then
    // on the list is kept on each return. The login and post screens leave it alone: coming back
    // from them before a topic or comic was opened loads again from page 1.
    if (!isRefreshData_) {
        // Back from a screen opened from the list: the rows show their records as they are now
        // (a topic pinned or marked boutique there).
        if (myTableView_) myTableView_->reloadData();
        return;
    }
    pageNum_ = 1;
    loadLocalDataInfo();
}

void VBookDiscussVC::loadLocalDataInfo() {
    if (isTabKind()) {
        if (listKind() == ListKind::BookReview) CircleCommunityManager::sharedCircleCommunityManager().resetItemForCategory(circleNameType_);
        // Enters through the same path as a tap on the boutique tab, which sets the category,
        // selects the button and either restores the saved rows or sends the request. boutiqueBtn_
        // exists because viewDidLoad() ran first.
        tapBoutiqueAndDynamicBtn(*boutiqueBtn_);
        return;
    }
    // The category has to be set before the cache is read, since it is half of the cache key, and
    // before the request, whose tag copies it.
    circleNameType_ = getCommunityName();
    pages_.restart();
    const auto cached = CircleCommunityManager::cachedResultFromDBWithCiclrType(circleNameType_, decimal(circleItem.identifer));
    // An empty cache is skipped here because refreshDataInfoWithArray() would answer it with the
    // "no more" message before the server was even asked.
    if (cached && !cached->empty()) refreshDataInfoWithArray(*cached, true, true);
    // What the cache shows stands in until page 1 replaces it.
    pages_.setEndPage(0);
    // Sent whether or not cached rows were shown; they only fill the wait.
    getDiscussListDataInfo();
}

void VBookDiscussVC::getDiscussListDataInfo() { sendListRequest(false); }

void VBookDiscussVC::sendListRequest(bool latestTab) {
    // The tag is a copy of the state at sending time. By the time the answer comes the reader may
    // have changed tab or sort, and onListAnswer() compares this copy with the members to notice
    // it.
    const RequestTag tag{circleNameType_, sortType_, pages_.ticketFor(pageNum_), latestTab};
    std::weak_ptr<VBookDiscussVC> weak = self();
    auto answer = [weak, tag](const std::optional<Topics>& topics, const std::optional<std::string>& error) {
        // If the screen has gone by the time the answer comes, the lock fails and the answer is
        // ignored.
        if (auto s = weak.lock()) s->onListAnswer(tag, topics, error);
    };
    CircleTopicRequests::list(listParams(), answer);
}

void VBookDiscussVC::onListAnswer(const RequestTag& tag, const std::optional<Topics>& topics,
                                  const std::optional<std::string>& error) {
    // An answer for a tab, sort or load that is no longer the list's is dropped.
    if (tag.category != circleNameType_ || tag.sort != sortType_ || !pages_.current(tag.ticket)) return;
    // A failure or an answer that is no page leaves the list as it is, and the next pull-up asks that
    // page again; only the page after the one the list ends at is appended; page 1 replaces the list.
    const auto outcome = pages_.answer(tag.ticket, pageNum_, !error && topics.has_value());
    // Taken over for failed and dropped answers too, before the branches below return:
    // pullUpRefreshDataInfo() works out the next page from this counter.
    pageNum_ = outcome.counter;
    if (error) {
        showMessage(kNetworkError, 1.0);
        endRefreshing();
        return;
    }
    if (outcome.use == PagedAnswers::Use::Drop) {
        // A later page asked before the list's page 1 came: that answer ends a pull-down's refreshing.
        if (!topics) endRefreshing();
        else if (auto footer = myTableView_ ? myTableView_->loadMoreFooter() : nullptr) footer->endRefreshing();
        return;
    }
    // Latest-tab pages are never cached.
    refreshDataInfoWithArray(*topics, !tag.latestTab, outcome.use == PagedAnswers::Use::Replace);
}

void VBookDiscussVC::emptyList() {
    // With no rows left the list ends at page 0. Rows and frames are cleared together, and the
    // table reloads at once so that it does not go on asking for sections that no longer exist.
    pages_.setEndPage(0);
    dataInfoArray_.clear();
    cellHeightArray_.clear();
    if (myTableView_) myTableView_->reloadData();
}

void VBookDiscussVC::refreshDataInfoWithArray(const Topics& topics, bool storeInCache, bool replace) {
    // An empty page leaves the present rows standing, even when it is page 1 after a pull-down,
    // and nothing is saved or cached.
    if (topics.empty()) {
        showMessage(kNoMore, 1.2);
        endRefreshing();
        return;
    }
    // Page 1 starts the list afresh, so the scroll position goes back to the top; appended pages
    // leave the reader where they are.
    if (replace) {
        dataInfoArray_.clear();
        cellHeightArray_.clear();
        myTableView_->setContentOffset({0, 0}, false);
    }
    for (const auto& topic : topics) {
        // Null records are skipped for both arrays, so entry i of cellHeightArray_ belongs to
        // entry i of dataInfoArray_ and both match section i.
        if (!topic) continue;
        dataInfoArray_.push_back(topic);
        DiscussCellFrame frame;
        frame.setCommunityItem(topic);
        cellHeightArray_.push_back(std::move(frame));
    }
    myTableView_->reloadData();
    // Runs after the rows and the offset have changed, because it saves both as they stand now.
    updateDataWithNewResult();
    // Stored under category and section id, the pair loadLocalDataInfo() reads with.
    // circleNameType_ is still the category the topics were asked for: onListAnswer() has dropped
    // answers for another one.
    if (storeInCache)
        CircleCommunityManager::cacheToDBWithResult(topics, circleNameType_, decimal(circleItem.identifer));
    endRefreshing();
}

// Ends header and footer alike, so callers need not know which gesture started the load. It does
// nothing before the table exists.
void VBookDiscussVC::endRefreshing() {
    if (!myTableView_) return;
    if (auto header = myTableView_->refreshHeader()) header->endRefreshing();
    if (auto footer = myTableView_->loadMoreFooter()) footer->endRefreshing();
}

// Saves the tab's list for a later return: the rows and the last page they hold, never a page still
// on its way (a drag that starts a pull-up saves before its answer comes, and that answer may fail
// or be dropped by a tab switch).
void VBookDiscussVC::updateDataWithNewResult() {
    CircleCommunityDataItem item;
    item.currentPage = static_cast<unsigned long long>(pages_.endPage());
    item.contentOffset = myTableView_ ? myTableView_->contentOffset() : platform::Point{};
    // Copies the pointers, not the topics: the saved list and the rows share the same records, so
    // a praise or reply count changed in one shows in the other.
    item.dataList = dataInfoArray_;
    CircleCommunityManager::sharedCircleCommunityManager().updateItemWithNewItem(item, circleNameType_);
}

void VBookDiscussVC::pullDownRefreshData() {
    pageNum_ = 1;
    // Makes requests still under way stale, so a late pull-up answer cannot be appended to the new
    // list. It has to come before sendListRequest() takes its ticket. The old rows stay visible
    // until page 1 replaces them.
    pages_.restart();
    if (isTabKind()) {
        // Passing false for restore forces a request; true could bring the saved rows back instead
        // of fresh ones. tempBtn_ is the current tab and is null until a tab has been chosen.
        if (tempBtn_) getBoutiqueDataInfoWithBtn(*tempBtn_, false);
    } else {
        getDiscussListDataInfo();
    }
}

void VBookDiscussVC::pullUpRefreshDataInfo() {
    // No restart() here, unlike in a pull-down: the page continues the same list, so its ticket
    // must belong to the same load.
    pageNum_ = pages_.nextPage(pageNum_);
    if (isTabKind()) {
        if (tempBtn_) getBoutiqueDataInfoWithBtn(*tempBtn_, false);
    } else {
        getDiscussListDataInfo();
    }
}

// ---- tabs and sort ----

void VBookDiscussVC::tapBoutiqueAndDynamicBtn(ui::Button& button) {
    if (!isTabKind() || !boutiqueBtn_ || !dynamicBtn_) return;
    // Tabs are told apart by address, and any button other than dynamicBtn_ counts as boutique.
    const bool latest = &button == dynamicBtn_.get();
    boutiqueBtn_->setSelected(!latest);
    dynamicBtn_->setSelected(latest);
    const bool book = listKind() == ListKind::BookReview;
    // Each of the four circle and tab pairs has its own category, so their saved lists do not
    // overwrite each other. From this line on, anything saved goes under the new tab.
    circleNameType_ = latest ? (book ? CircleCommunityManager::kCategoryBookTrend : CircleCommunityManager::kCategoryThemeTrend)
                             : (book ? CircleCommunityManager::kCategoryBookGood : CircleCommunityManager::kCategoryThemeGood);
    tempBtn_ = latest ? dynamicBtn_ : boutiqueBtn_;
    latestTabCurrent_ = latest;
    myTableView_->setContentOffset(myTableView_->contentOffset(), false);
    // The other tab's requests are dropped when they answer: their refreshing ends here.
    pages_.restart();
    endRefreshing();
    // emptyList() clears the screen without saving, so the list saved for the tab just left
    // survives and can be restored later.
    emptyList();
    getBoutiqueDataInfoWithBtn(button, true);
}

void VBookDiscussVC::getBoutiqueDataInfoWithBtn(ui::Button& button, bool restore) {
    const bool latest = &button == dynamicBtn_.get();
    auto& manager = CircleCommunityManager::sharedCircleCommunityManager();
    // Despite its name, a true result here means the tab is refilled from the item the manager
    // holds and no request is sent.
    if (restore && manager.needReloadDataForCategory(circleNameType_)) {
        // The tab holds its pages up to the saved one; a pull-up asks the page after it.
        auto saved = manager.itemWithCategory(circleNameType_);
        pageNum_ = pages_.showTab(static_cast<long long>(saved->currentPage));
        dataInfoArray_ = saved->dataList;
        // The saved item holds topics and no frames, so the frames are worked out again, in the
        // same order as the rows.
        cellHeightArray_.clear();
        for (const auto& topic : dataInfoArray_) {
            DiscussCellFrame frame;
            frame.setCommunityItem(topic);
            cellHeightArray_.push_back(std::move(frame));
        }
        myTableView_->reloadData();
        // The offset comes after the reload, since it refers to the height of the restored rows
        // and not to the emptied table.
        myTableView_->setContentOffset(saved->contentOffset, false);
        return;
    }
    // Only a newly shown tab starts at page 1 here. A pull-down or pull-up has already set
    // pageNum_, and resetting it would make a pull-up ask for the first page again.
    if (restore) pageNum_ = 1;
    if (latest) sortType_ = kSortDefault;
    sendListRequest(latest);
}

void VBookDiscussVC::tapSortButton(ui::Button& button) {
    // Tab kinds have no sort choice: listParams() sends the default sort for them.
    if (isTabKind()) return;
    emptyList();
    for (const auto& b : {sortBtn_, issueBtn_, discussBtn_}) b->setSelected(b.get() == &button);
    selectStateLabel_->setText(button.titleForState(ui::ControlStates::Normal).value_or(""));
    // The "最新发布" button gives 3, "最新回复" gives 4, and any other button the default 1. It must be
    // set before the request, because the parameters and the tag both read it.
    sortType_ = &button == issueBtn_.get() ? kSortIssue : &button == discussBtn_.get() ? kSortDiscuss : kSortDefault;
    pageNum_ = 1;
    // Needed even when the sort already in use is tapped again: category and sort then match the
    // earlier request, and only the ticket tells its answer from the new one.
    pages_.restart();
    getDiscussListDataInfo();
}

void VBookDiscussVC::tapNavigationDownMenu() {
    if (!coverView_) return;
    // Title, cover and post button all come through this toggle, which keeps the flag, the arrow
    // and the cover's visibility in step. Hiding the cover elsewhere would leave the flag wrong
    // and make the next tap seem to do nothing.
    isCoverViewDown_ = !isCoverViewDown_;
    if (navUpImage_)
        navUpImage_->setImage(platform::Image::named(isCoverViewDown_ ? "vdiscuss_nav_nor_up" : "vdiscuss_nav_nor_down"));
    coverView_->setHidden(!isCoverViewDown_);
}

// ---- the table ----

std::shared_ptr<ui::TableViewCell> VBookDiscussVC::tableViewCellForRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) {
    auto cell = CircleTopicTable::dequeueCell(table, indexPath);
    // A section beyond the rows gets a bare cell with no new handlers or content, instead of
    // reading past the array.
    if (indexPath.section < 0 || static_cast<std::size_t>(indexPath.section) >= dataInfoArray_.size()) return cell;
    // Cells are reused, so the handlers are set again on every pass. They hold the controller
    // weakly, because the table keeps its cells and the controller keeps the table.
    std::weak_ptr<VBookDiscussVC> weak = self();
    cell->supportBlock = [weak](ui::Button& button) {
        if (auto s = weak.lock()) s->clickSupport(button);
    };
    cell->communtiyBlock = [weak](long section) {
        if (auto s = weak.lock()) s->clickReplyCommunityWithItem(section);
    };
    cell->collectBlock = [weak](const std::shared_ptr<CommunityItem>& topic) {
        if (auto s = weak.lock()) s->tapToCollectComic(topic);
    };
    cell->skipBlock = [weak](long long bigBookId) {
        if (auto s = weak.lock()) s->tapSkipDetailView(bigBookId);
    };
    cell->userImgSkipBlock = [weak](const std::shared_ptr<CommunityItem>& topic) {
        if (auto s = weak.lock()) CircleListJumpHelper::circleUserImageJumpWithItem(topic, nullptr, s);
    };
    // The cell is given its index path because praise and reply come back as a section number,
    // which clickSupport() and clickReplyCommunityWithItem() look up in dataInfoArray_.
    cell->contentItem(dataInfoArray_[static_cast<std::size_t>(indexPath.section)], indexPath);
    return cell;
}

void VBookDiscussVC::tableViewDidSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) {
    table.deselectRowAtIndexPath(indexPath, false);
    if (indexPath.section < 0 || static_cast<std::size_t>(indexPath.section) >= dataInfoArray_.size()) return;
    // The copied pointer keeps the record alive whatever happens to the list.
    const auto topic = dataInfoArray_[static_cast<std::size_t>(indexPath.section)];
    auto nav = navigationController();
    if (!topic || !nav) return;
    std::shared_ptr<ui::ViewController> screen;
    if (topic->discusstype == 2) {
        // A picture post goes to its page as the record itself, titled "壁纸" when it has no title;
        // from a circle list the page offers no saving. The registry's page by id while the picture
        // post screens have not filled the router's slot.
        if (topic->title.empty()) topic->title = "壁纸";
        screen = PicturePostRouter::picturePostPage(topic, false);
        if (!screen)
            screen = ScreenRegistry::makeScreen(ScreenKind::WallPaperDIYDetail,
                                                {{"idValue", decimal(topic->identifer)}, {"circleWallPaper", false}});
    } else {
        screen = DiscussDetailRouter::pageForTopic(topic, 0);
    }
    nav->pushViewController(screen, true);
    // Keeps rows and scroll position for the return; viewWillAppear() then only redraws.
    isRefreshData_ = false;
}

void VBookDiscussVC::scrollViewDidEndDragging(ui::ScrollView&, bool) { updateDataWithNewResult(); }

// A drag that goes on rolling has been saved once already when the finger lifted. This second save
// records where the list came to rest, which is the place a restored tab should show.
void VBookDiscussVC::scrollViewDidEndDecelerating(ui::ScrollView&) { updateDataWithNewResult(); }

void VBookDiscussVC::tapSkipDetailView(long long bigBookId) {
    auto nav = navigationController();
    // Ids of 0 or below stand for no comic to open, so the tap is ignored.
    if (!nav || bigBookId <= 0) return;
    nav->pushViewController(ScreenRegistry::makeScreen(ScreenKind::ComicDetail, {{"bigBookId", decimal(bigBookId)}}), true);
    isRefreshData_ = false;
}

// ---- notifications ----

std::optional<std::size_t> VBookDiscussVC::indexOfTopic(const std::shared_ptr<CommunityItem>& topic) const {
    // Compares pointers, not topic ids. After page 1 has replaced the rows, an earlier record of
    // the same topic is no longer found, and reloadTopic() then does nothing.
    for (std::size_t i = 0; i < dataInfoArray_.size(); ++i)
        if (dataInfoArray_[i] == topic) return i;
    return std::nullopt;
}

void VBookDiscussVC::reloadTopic(const std::shared_ptr<CommunityItem>& topic) {
    const auto index = indexOfTopic(topic);
    if (index && myTableView_) myTableView_->reloadSections({static_cast<int>(*index)}, ui::TableView::RowAnimation::None);
}


void VBookDiscussVC::handleLikeOrUnlikeNotification(const Value& userInfo) {
    // A null result means there is no row to redraw.
    if (auto topic = CircleTopicRequests::applyPraiseNotification(dataInfoArray_, userInfo)) reloadTopic(topic);
}

void VBookDiscussVC::handleReplyNotification(const Value& userInfo) {
    auto topic = CircleTopicRequests::firstMatch(dataInfoArray_, userInfo);
    if (!topic) return;
    // Counted up locally without a request. The record is changed first, because the section is
    // redrawn from it.
    topic->replycount += 1;
    reloadTopic(topic);
}

// ---- reader actions ----

void VBookDiscussVC::tapPostButton() {
    // Closes an open sort menu first, so it is not still covering the list when the reader comes
    // back.
    if (isCoverViewDown_) tapNavigationDownMenu();
    auto request = std::make_shared<PostNewTopicRequest>();
    request->communityId = decimal(circleItem.communityid);
    request->communitysectionid = decimal(circleItem.identifer);
    request->homeVC = self();
    PostTopicRouter::showPostTopicViewWithHomeVc(self(), request);
    // Both ids were filled in above, so the optionals can be read. Community 2 with section 2 is
    // reported as "书评"; every other circle, the theme circle included, as "讨论区".
    const bool review = *request->communityId == "2" && *request->communitysectionid == "2";
    platform::AnalyticsSDK::event(kPostEvent, review ? "书评" : "讨论区");
}

void VBookDiscussVC::pushLogin() {
    if (auto nav = navigationController()) nav->pushViewController(ScreenRegistry::makeScreen(ScreenKind::Login, Value::object()), true);
}

void VBookDiscussVC::clickSupport(ui::Button& button) {
    if (!GlobalUserInfo::sharedInstance().isLogin()) {
        // The button already shows the wanted state when this is called. Without a login no praise
        // is made, so the mark is taken back before the login screen opens.
        button.setSelected(false);
        pushLogin();
        return;
    }
    // Rows can change between drawing and tapping, so the tag is checked against the present list
    // before use.
    const long section = button.tag();
    if (section < 0 || static_cast<std::size_t>(section) >= dataInfoArray_.size()) return;
    const auto topic = dataInfoArray_[static_cast<std::size_t>(section)];
    if (!topic) return;
    const bool praise = button.isSelected();
    // Read before the next line overwrites it, since praiseTopic() is given both the wanted and
    // the earlier state. The record changes at once, without waiting for the server.
    const bool before = topic->ispraised;
    topic->ispraised = praise;
    std::weak_ptr<VBookDiscussVC> weak = self();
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
        // Redrawn after success and failure alike, so the row shows what the record holds once the
        // answer is in.
        s->reloadTopic(topic);
    });
}

void VBookDiscussVC::clickReplyCommunityWithItem(long section) {
    if (!GlobalUserInfo::sharedInstance().isLogin()) {
        pushLogin();
        return;
    }
    // Login comes first, so a logged-out reader is sent to the login screen before any section is
    // looked up; an outdated section or a missing bar is then ignored.
    if (section < 0 || static_cast<std::size_t>(section) >= dataInfoArray_.size() || !replyBar_) return;
    replyBar_->beginEditing();
    replyBar_->bindTarget(dataInfoArray_[static_cast<std::size_t>(section)], true);
}

// The reply bar has gone down with the keyboard: the list starts again from page 1, as a pull-down
// does; the new reply count comes with it.
void VBookDiscussVC::replied() {
    // Emptying alone would leave pageNum_ and the running requests as they were; the pull-down
    // call resets both and sends the request for page 1.
    emptyList();
    pullDownRefreshData();
}

void VBookDiscussVC::tapToCollectComic(const std::shared_ptr<CommunityItem>& topic) {
    if (!topic) return;
    std::weak_ptr<VBookDiscussVC> weak = self();
    // The collector reports through this callback, and it may do so after the screen has closed;
    // the message is then simply not shown.
    TopicComicCollector::collectComicOfTopic(topic->bigbookid, 1.2, [weak](const std::string& text, double seconds) {
        if (auto s = weak.lock()) s->showMessage(text, seconds);
    });
}

void VBookDiscussVC::showMessage(const std::string& text, double seconds) {
    CLMsgBox::sharedInstance().showHUDTextOnly(text, seconds, view());
}
