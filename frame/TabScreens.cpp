/*
 * Keeps one factory per tab index and turns an index into a screen on request. `makeScreen` calls
 * the factory at that moment, so a registration affects only the screens made after it. The
 * placeholder is both a view controller and a TabScreen, so `refreshNavigation` reaches it just as
 * it reaches a real tab screen.
 */
#include "frame/TabScreens.h"

#include <array>

#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/View.h"

namespace ui = platform::ui;

namespace {
std::array<TabScreens::Factory, 4>& factories() {
    static std::array<TabScreens::Factory, 4> list;
    return list;
}
bool validIndex(int index) { return index >= 0 && index < 4; }
}  // namespace

// An index outside 0 to 3 is ignored, and a second registration for a tab replaces the first.
void TabScreens::registerScreen(int index, Factory factory) {
    if (validIndex(index)) factories()[static_cast<std::size_t>(index)] = std::move(factory);
}

const char* TabScreens::className(int index) {
    switch (index) {
        case kShelf: return "VBookShelfVC";
        case kBooksCity: return "VBooksCityVC";
        case kFind: return "VFindVC";
        case kMine: return "V3MineVC";
        default: return "";
    }
}

// Falls back to the placeholder in three cases: an index out of range, no factory, or a factory
// that returns null. Out of range, the placeholder's name is empty.
std::shared_ptr<ui::ViewController> TabScreens::makeScreen(int index) {
    if (validIndex(index)) {
        if (const auto& factory = factories()[static_cast<std::size_t>(index)]) {
            if (auto screen = factory()) return screen;
        }
    }
    return std::make_shared<TabPlaceholderVC>(index, className(index));
}

void TabScreens::refreshNavigation(const std::shared_ptr<ui::ViewController>& screen) {
    // The cast also yields null for a null screen, so that is skipped as well.
    if (auto tab = std::dynamic_pointer_cast<TabScreen>(screen)) tab->refreshNavigationV();
}

void TabScreens::resetForTesting() { factories() = {}; }

TabPlaceholderVC::TabPlaceholderVC(int index, std::string screenName) : index_(index), screenName_(std::move(screenName)) {}

void TabPlaceholderVC::viewDidLoad() {
    BaseVC::viewDidLoad();
    auto label = ui::make<ui::Label>(ui::Rect{0, view()->height() / 2 - 20, view()->width(), 40});
    label->setText(screenName_);
    label->setTextAlignment(ui::TextAlignment::Center);
    view()->addSubview(label);
}

void TabPlaceholderVC::refreshNavigationV() {
    ++refreshCount_;
    // The tab screens share the tab bar's navigation bar: the items go on the tab bar's item.
    if (auto tabs = tabBarController()) tabs->navigationItem().setTitle(screenName_);
}
