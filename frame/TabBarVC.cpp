/*
 * Builds the frame's own tab strip over a hidden platform tab bar and carries out the switch
 * between tabs. A touch on a button reaches `tabButtonPressed`, which handles the extras of single
 * tabs and then calls `switchToIndex`; code may also call that directly. The switch changes the
 * selected index, then the navigation bar, then the buttons, and the stored block is told the new
 * index on the way. The button tags equal the tab indices, and both the touch handling and the
 * marking rely on that.
 */
#include "frame/TabBarVC.h"

#include "core/net/NetHTTPServer.h"
#include "core/util/PListUtils.h"
#include "core/util/Tool.h"
#include "core/util/UIControlBlock.h"
#include "core/util/ViewUtils.h"
#include "frame/AppDelegate.h"
#include "frame/ComicDetailOpener.h"
#include "frame/QVLToolView.h"
#include "frame/TabButton.h"
#include "platform/device/Screen.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/sdk/AnalyticsSDK.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/View.h"

namespace ui = platform::ui;

namespace {
const platform::Color kGreen = platform::Color::rgb(161, 199, 24);
const platform::Color kGrey = platform::Color::rgb(51, 51, 51);

// Holds the replacement probe; while it is empty, `tabButtonPressed` asks NetHTTPServer instead.
TabBarVC::CellularProbe& cellularProbe() {
    static TabBarVC::CellularProbe probe;
    return probe;
}
}  // namespace

void TabBarVC::setCellularProbeForTesting(CellularProbe probe) { cellularProbe() = std::move(probe); }

std::string TabBarVC::titleForIndex(int index) {
    switch (index) {
        case 0: return "书架";
        case 1: return "书城";
        case 2: return "搜索";
        case 3: return "我的";
        default: return "";
    }
}

// The picture numbers run one ahead of the index but skip 4: index 2 gives "tab3_nor", index 3
// gives "tab5_nor". The selected names follow the same rule.
std::string TabBarVC::normalImageName(int index) {
    return index == 3 ? "tab5_nor" : "tab" + std::to_string(index + 1) + "_nor";
}

std::string TabBarVC::selectedImageName(int index) {
    return index == 3 ? "tab5_sel" : "tab" + std::to_string(index + 1) + "_sel";
}

bool TabBarVC::isDeveloperLook() { return PListUtils::intValueCOConfigWithKey("isOstrevineTest") != 0; }

void TabBarVC::viewDidLoad() {
    TabBarController::viewDidLoad();
    createView();
}

void TabBarVC::createView() {
    setAutomaticallyAdjustsScrollViewInsets(false);
    tabBar().setHidden(true);
    view()->setBackgroundColor(platform::Color::clear());
    for (const auto& sub : view()->subviews()) sub->setClipsToBounds(false);
    // `initTabBarView` appends to this list, so it is emptied first; otherwise a second run would
    // leave eight entries, four of them from the old strip.
    buttons.clear();
    initTabBarView();
}

void TabBarVC::initTabBarView() {
    const auto screen = platform::Screen::bounds();
    auto tool = ui::make<QVLToolView>(ui::Rect{0, screen.height - kBarHeight, screen.width, kBarHeight});
    tool->setBackgroundColor(platform::Color::clear());

    std::shared_ptr<ui::View> inner;
    if (isDeveloperLook()) {
        inner = ui::make<ui::View>(ui::Rect{0, 0, screen.width, 64});
    } else {
        // The strip's translucent bar look.
        inner = ui::make<ui::View>(ui::Rect{0, 0, screen.width, kBarHeight});
        inner->setBackgroundColor(platform::Color::rgb(248, 248, 248, 0.96));
    }
    inner->setTintColor(platform::Color::rgb(255, 0, 0));

    // The handlers are kept by this object's own buttons, so they hold it weakly; a strong pointer
    // would form a cycle and the screen would never be freed.
    std::weak_ptr<TabBarVC> weak = std::static_pointer_cast<TabBarVC>(shared_from_this());
    const double width = screen.width / 4;
    for (int i = 0; i < 4; ++i) {
        auto button = ui::make<TabButton>();
        // The four buttons share the width equally: on a 320-point screen each is 80 wide and the
        // one with tag 2 starts at x = 160.
        button->setFrame({width * i, 0, width, kBarHeight});
        button->setBackgroundColor(platform::Color::clear());
        button->setTag(i);
        button->setImage(platform::Image::named(normalImageName(i)), ui::ControlStates::Normal);
        button->setImage(platform::Image::named(selectedImageName(i)), ui::ControlStates::Selected);
        // Selected together with highlighted is a state of its own, so it gets the selected
        // picture too, and the green title below, to keep the look while a selected tab is
        // pressed.
        button->setImage(platform::Image::named(selectedImageName(i)),
                         ui::ControlStates::Selected | ui::ControlStates::Highlighted);
        button->setTitle(titleForIndex(i), ui::ControlStates::Normal);
        button->titleLabel()->setFont(platform::Font::systemFontOfSize(9));
        button->titleLabel()->setTextAlignment(ui::TextAlignment::Center);
        button->setTitleColor(kGrey, ui::ControlStates::Normal);
        button->setTitleColor(kGreen, ui::ControlStates::Selected);
        button->setTitleColor(kGreen, ui::ControlStates::Selected | ui::ControlStates::Highlighted);
        inner->addSubview(button);
        // Acts as the finger goes down, without waiting for it to lift.
        handleControlEvent(*button, ui::ControlEvent::TouchDown, [weak](ui::Control& sender) {
            if (auto self = weak.lock()) self->tabButtonPressed(sender);
        });
        buttons.push_back(button);
    }
    tool->addSubview(inner);
    view()->addSubview(tool);
    // Only a weak pointer is kept; the view hierarchy owns the strip.
    toolView_ = tool;
}

void TabBarVC::switchToIndex(int index) {
    view();  // the buttons exist once the view is loaded
    // The index must change before the navigation bar is updated, because the block called there
    // receives `selectedIndex()`, not the argument of this method.
    setSelectedIndex(index);
    updateNavigationBarWithIndex(index);
    for (const auto& button : buttons) button->setSelected(button->tag() == index);
}

// The argument is unused; `setNavigationView` reads the selected index itself.
void TabBarVC::updateNavigationBarWithIndex(int) { setNavigationView(); }

void TabBarVC::setNavigationView() {
    // Without a navigation controller only the restyling is skipped; the block still runs.
    if (auto navigation = navigationController()) {
        auto& bar = navigation->navigationBar();
        const platform::Color fill = isDeveloperLook() ? platform::Color::white() : kGreen;
        bar.setBackgroundImage(Tool::imageWithColor(fill, {1, 1}));
        // The bar is shared by the tabs, so any transparency set on it or its subviews earlier is
        // undone at each switch.
        bar.setAlpha(1);
        for (const auto& sub : bar.subviews()) sub->setAlpha(1);
    }
    if (block_) block_(selectedIndex());
}

void TabBarVC::tabButtonPressed(ui::Control& button) {
    const int tag = static_cast<int>(button.tag());
    // The question about mobile data does not hold up the switch: a positive answer only shows a
    // message, and the tab changes either way. The answer captures nothing, so it may arrive after
    // this screen is gone.
    if (tag == 1 && NetHTTPServer::isWWAN()) {
        auto answer = [](bool turnedOff) {
            if (turnedOff) ViewUtils::showToast(kCellularOffMessage);
        };
        if (cellularProbe()) {
            cellularProbe()(answer);
        } else {
            NetHTTPServer::isTurnedOffCellularWithBlock(answer);
        }
    }
    if (tag == 3) platform::AnalyticsSDK::event("circle_related", "点击圈子");
    switchToIndex(tag);
}

void TabBarVC::viewDidAppear(bool animated) {
    TabBarController::viewDidAppear(animated);
    auto delegate = currentAppDelegate();
    if (!delegate || delegate->bigBookId.empty()) return;
    const std::string id = delegate->bigBookId;
    // Cleared before the push, so that the next appearance, such as the return from the detail
    // page, does not open the same comic again. The id is copied first for that reason.
    delegate->bigBookId.clear();
    ComicDetailOpener::push2DetailVCWithNav(navigationController(), id);
}

// The selected screen decides; the platform's default applies only while none is selected.
unsigned TabBarVC::supportedInterfaceOrientations() {
    if (auto screen = selectedViewController()) return screen->supportedInterfaceOrientations();
    return TabBarController::supportedInterfaceOrientations();
}

bool TabBarVC::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) {
    if (auto screen = selectedViewController()) return screen->shouldAutorotateToInterfaceOrientation(o);
    return TabBarController::shouldAutorotateToInterfaceOrientation(o);
}
