/*
 * Runs the mine tab: a coloured header that shows the user or a login prompt, above a sectioned
 * table of actions. Loading goes through three steps that depend on each other: the views are
 * created, the table is wired to this controller and filled, and the header button gets its
 * handler. The login state is copied into isLogin at load and again before each appearance; the
 * header's look and its tap both go by that copy. Row taps are dispatched by the kind stored in
 * the model, not by position.
 */
#include "account/mine/V3MineVC.h"

#include "account/mine/MineCell.h"
#include "account/mine/V3AboutCommicVC.h"
#include "account/mine/V3SoftSetVC.h"
#include "account/mine/VFeedbackVC.h"
#include "account/user/AvatarAddress.h"
#include "account/user/ReviewMode.h"
#include "account/user/V3LoginVC.h"
#include "account/user/V3UserInfoVC.h"
#include "core/store/GlobalUserInfo.h"
#include "core/util/UIControlBlock.h"
#include "frame/ShareSDKHelper.h"
#include "platform/device/Screen.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/net/ImageViewWebCache.h"
#include "platform/sdk/AnalyticsSDK.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"

namespace ui = platform::ui;
using platform::Color;

// Each inner list is one table section, so section 0 has two rows and section 1 has one. A row can
// be moved freely, since its kind travels with it.
std::vector<std::vector<MineCellModel>> V3MineVC::rows() {
    return {{{"mine_share", "分享给好友", MineCellModel::kShare}, {"mine_feedback", "求书&反馈", MineCellModel::kFeedback}},
            {{"mine_about", "关于Pellivar", MineCellModel::kAbout}}};
}

std::string V3MineVC::shareText() {
    return ShareSDKHelper::format(ShareSDKHelper::kAppShareFormat, {ShareSDKHelper::shareLink()});
}

// Inside a tab bar controller the bar items belong to that controller's navigation item; without
// one the screen uses its own. Everything that changes the bar goes through here, so both cases
// work alike.
ui::NavigationItem& V3MineVC::barItem() {
    if (auto tabs = tabBarController()) return tabs->navigationItem();
    return navigationItem();
}

void V3MineVC::viewDidLoad() {
    BaseVC::viewDidLoad();
    // createUI has to come first: createTableView uses the table and header it makes, and
    // createButtonAction uses its button.
    createUI();
    createTableView();
    createButtonAction();
}

// The header as its interface description lays it out: the avatar with a white ring, the nickname
// under it or the prompt, and a button over the whole header.
void V3MineVC::createUI() {
    const auto screen = platform::Screen::bounds();
    const double W = screen.width, H = screen.height;
    view()->setBackgroundColor(Color::rgb(248, 248, 248));
    // The table leaves 64 points free at the top and 49 at the bottom; on a screen 667 high it is
    // 554 high.
    tableView = ui::make<ui::TableView>(ui::Rect{0, 64, W, H - 64 - 49});
    tableView->setBackgroundColor(Color::clear());
    // An empty footer: the rows end the list, with no separator lines over the grey below them.
    tableView->setTableFooterView(ui::make<ui::View>(ui::Rect{0, 0, 0, 0}));
    view()->addSubview(tableView);

    headerView = ui::make<ui::View>(ui::Rect{0, 0, W, 160});
    headerView->setBackgroundColor(Color::rgb(161, 199, 24));
    auto icon = ui::make<ui::ImageView>(ui::Rect{W / 2 - 40, 25, 80, 80});
    // Half of the 80-point side, so the square picture is clipped to a circle.
    icon->layer().setCornerRadius(40);
    icon->setClipsToBounds(true);
    icon->layer().setBorderWidth(3);
    icon->layer().setBorderColor(Color::white());
    auto name = ui::make<ui::Label>(ui::Rect{15, 115, W - 30, 24});
    name->setTextAlignment(ui::TextAlignment::Center);
    name->setFont(platform::Font::systemFontOfSize(17));
    name->setTextColor(Color::white());
    // The prompt has exactly the same frame as the nickname, so one of the two must be hidden at
    // any time; refreshUserLoginStatus sees to that.
    auto prompt = ui::make<ui::Label>(ui::Rect{15, 115, W - 30, 24});
    prompt->setTextAlignment(ui::TextAlignment::Center);
    prompt->setFont(platform::Font::systemFontOfSize(17));
    prompt->setTextColor(Color::white());
    prompt->setText("点击登录");
    // Added last, the button lies above the picture and labels and takes taps anywhere on the
    // header.
    auto button = ui::make<ui::Button>(ui::Rect{0, 0, W, 160});
    for (const auto& part : {std::static_pointer_cast<ui::View>(icon), std::static_pointer_cast<ui::View>(name),
                             std::static_pointer_cast<ui::View>(prompt), std::static_pointer_cast<ui::View>(button)})
        headerView->addSubview(part);
    iconImageView = icon;
    nameLabel = name;
    loginLabel = prompt;
    headerButton = button;

    isLogin = GlobalUserInfo::sharedInstance().isLogin();
    refreshUserLoginStatus();
}

void V3MineVC::createTableView() {
    auto self = std::static_pointer_cast<V3MineVC>(shared_from_this());
    tableView->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    tableView->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    tableView->setTableHeaderView(headerView);
    // Content that reaches past the table's frame is drawn and not cut off at its edge.
    tableView->setClipsToBounds(false);
    MineCell::registerNib();
    tableView->registerNib(MineCell::kNibName, MineCell::kReuseIdentifier);
    // The rows must be in place before the reload, because the section and row counts are read
    // from this list.
    items = rows();
    tableView->reloadData();
}

void V3MineVC::createButtonAction() {
    // The handler holds the controller weakly: a strong pointer would form a cycle, from the
    // controller through its header and button back to itself.
    std::weak_ptr<V3MineVC> weak = std::static_pointer_cast<V3MineVC>(shared_from_this());
    if (auto button = headerButton.lock())
        handleControlEvent(*button, ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
            if (auto s = weak.lock()) s->headerTapped();
        });
}

void V3MineVC::viewWillAppear(bool animated) {
    BaseVC::viewWillAppear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, animated);
    // The user may have logged in or out on a pushed screen, so the state is read again each time
    // this one is about to show.
    isLogin = GlobalUserInfo::sharedInstance().isLogin();
    refreshUserLoginStatus();
}

// Brings the header in line with isLogin, and does nothing if one of its views is gone. Callers
// update isLogin first, as this method does not read the login state itself.
void V3MineVC::refreshUserLoginStatus() {
    auto icon = iconImageView.lock();
    auto name = nameLabel.lock();
    auto prompt = loginLabel.lock();
    if (!icon || !name || !prompt) return;
    if (isLogin) {
        const GlobalUserInfo& user = GlobalUserInfo::sharedInstance();
        name->setText(user.name());
        name->setHidden(false);
        prompt->setHidden(true);
        const platform::Image placeholder = platform::Image::named("mine_icon_big_sel");
        // Review mode gives no address: only the placeholder shows.
        const std::string avatar = isReviewMode() ? std::string() : user.avatar();
        // An address that fails this test is never requested; the user then sees the placeholder.
        if (isWebAvatarAddress(avatar)) {
            platform::net::setImageWithURL(icon, avatar, placeholder);
        } else {
            // A picture still loading for an earlier address could arrive later and replace the
            // placeholder, so that load is stopped first.
            platform::net::cancelCurrentImageLoad(*icon);
            icon->setImage(placeholder);
        }
    } else {
        prompt->setHidden(false);
        name->setHidden(true);
        // The same applies after a logout: the former user's avatar must not appear over the
        // logged-out picture.
        platform::net::cancelCurrentImageLoad(*icon);
        icon->setImage(platform::Image::named("mine_icon_big_nor"));
    }
}

// Opens the user's page or the login screen by the copy of the login state taken at the last
// refresh. In review mode, or outside a navigation controller, the tap is ignored.
void V3MineVC::headerTapped() {
    if (isReviewMode()) return;
    auto nav = navigationController();
    if (!nav) return;
    if (isLogin) nav->pushViewController(std::make_shared<V3UserInfoVC>(), true);
    else nav->pushViewController(std::make_shared<V3LoginVC>(), true);
}

void V3MineVC::setLeftNavigationBarItem() { barItem().setLeftBarButtonItem(nullptr); }

void V3MineVC::setRightNavigationBarItem() {
    auto button = ui::make<ui::Button>(ui::Rect{0, 0, 40, 40});
    // Template mode uses only the shape of the picture, and the white tint below supplies its
    // colour.
    auto image = platform::Image::named("nav_reader_set").withRenderingMode(platform::Image::RenderingMode::AlwaysTemplate);
    button->setImage(image, ui::ControlStates::Normal);
    button->setTintColor(Color::white());
    std::weak_ptr<V3MineVC> weak = std::static_pointer_cast<V3MineVC>(shared_from_this());
    // The handler also holds the controller weakly, and a tap that comes after the controller is
    // gone is dropped before the event is reported.
    handleControlEvent(*button, ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        auto s = weak.lock();
        if (!s) return;
        platform::AnalyticsSDK::event("home_click", "设置");
        if (auto nav = s->navigationController()) nav->pushViewController(std::make_shared<V3SoftSetVC>(), true);
    });
    barItem().setRightBarButtonItem(ui::BarButtonItem::withCustomView(button));
}

// Sets the left item, right item, title view and title together, so whatever was put on the shared
// navigation item before is replaced and only the settings button remains.
void V3MineVC::refreshNavigationV() {
    setLeftNavigationBarItem();
    setRightNavigationBarItem();
    barItem().setTitleView(nullptr);
    barItem().setTitle("");
}

int V3MineVC::numberOfSectionsInTableView(ui::TableView&) { return static_cast<int>(items.size()); }

// A section outside the list counts as 0 rows. The cell and tap methods rely on this: no row
// number passes their check for such a section, so the list is not indexed out of range.
int V3MineVC::tableViewNumberOfRowsInSection(ui::TableView&, int section) {
    if (section < 0 || section >= static_cast<int>(items.size())) return 0;
    return static_cast<int>(items[static_cast<std::size_t>(section)].size());
}

std::shared_ptr<ui::TableViewCell> V3MineVC::tableViewCellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) {
    auto cell = std::dynamic_pointer_cast<MineCell>(table.dequeueReusableCellWithIdentifier(MineCell::kReuseIdentifier, path));
    // If the table gives no cell of the right type, a new one is used; a path out of range still
    // gets a cell, just without the model applied.
    if (!cell) cell = ui::make<MineCell>();
    if (path.row >= 0 && path.row < tableViewNumberOfRowsInSection(table, path.section))
        cell->refresheMineCellWithModel(items[static_cast<std::size_t>(path.section)][static_cast<std::size_t>(path.row)], path);
    return cell;
}

double V3MineVC::tableViewHeightForRowAtIndexPath(ui::TableView&, ui::IndexPath) { return 44; }

// Puts a gap of 10 between sections but none after the last: with two sections, section 0 gives 1
// < 2 and so 10, while section 1 gives 2 < 2, which is false, and so 0.
double V3MineVC::tableViewHeightForFooterInSection(ui::TableView&, int section) {
    return section + 1 < static_cast<int>(items.size()) ? 10 : 0;
}

void V3MineVC::tableViewDidSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath path) {
    table.deselectRowAtIndexPath(path, true);
    if (path.row < 0 || path.row >= tableViewNumberOfRowsInSection(table, path.section)) return;
    const MineCellModel& row = items[static_cast<std::size_t>(path.section)][static_cast<std::size_t>(path.row)];
    auto nav = navigationController();
    // Sharing works without a navigation controller, while the other two kinds need one to push
    // their screen. A kind that is not listed, such as the model's default 0, does nothing.
    switch (row.pushTpye) {
        case MineCellModel::kShare:
            ShareSDKHelper::shareToFriend(table.cellForRowAtIndexPath(path), platform::Image::named("shareToFriend"),
                                          shareText(), 0);
            break;
        case MineCellModel::kFeedback:
            if (nav) nav->pushViewController(std::make_shared<VFeedbackVC>(), true);
            break;
        case MineCellModel::kAbout:
            if (nav) nav->pushViewController(std::make_shared<V3AboutCommicVC>(), true);
            break;
        default: break;
    }
}
