/*
 * Shows a header with icon and version above a short table, and turns a tap on a row into a pushed
 * page or an opened store address. Loading the view builds the header first, then the table that
 * takes it, and then the row titles. The titles and the tap handler are tied together only by row
 * number. The static helpers need no instance, so the about-us page takes its version text from
 * here as well.
 */
#include "account/mine/V3AboutCommicVC.h"

#include "account/mine/AboutComicCell.h"
#include "account/mine/AboutViewController.h"
#include "account/mine/DeclareViewController.h"
#include "core/util/ConfigDefine.h"
#include "frame/ServiceKeys.h"
#include "platform/device/Screen.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"

namespace ui = platform::ui;
using platform::Color;

std::string V3AboutCommicVC::versionText() { return "v" + ConfigDefine::appVersionName(); }

std::optional<std::string> V3AboutCommicVC::storePageAddress() {
    const std::string address = ServiceKeys::text("appStore", "productPage");
    // rfind with position 0 can match only at the very start, which makes it a prefix test that
    // does not search the rest of the string.
    if (address.rfind("http://", 0) == 0 || address.rfind("https://", 0) == 0) return address;
    if (!address.empty()) platform::Log::line("about: the store page address is not http or https; not opened");
    return std::nullopt;
}

void V3AboutCommicVC::buildHeader() {
    const double W = platform::Screen::bounds().width;
    headerView = ui::make<ui::View>(ui::Rect{0, 0, W, 170});
    headerView->setBackgroundColor(Color::clear());
    auto icon = ui::make<ui::ImageView>(ui::Rect{(W - 80) / 2, 30, 80, 80});
    icon->setImage(platform::Image::named("mine_commic_icon"));
    icon->layer().setCornerRadius(16);
    icon->setClipsToBounds(true);
    headerView->addSubview(icon);
    auto version = ui::make<ui::Label>(ui::Rect{0, 120, W, 22});
    version->setTextAlignment(ui::TextAlignment::Center);
    version->setFont(platform::Font::systemFontOfSize(15));
    version->setTextColor(Color::rgb(120, 119, 119));
    version->setText(versionText());
    headerView->addSubview(version);
    iconImage = icon;
    versionLabel = version;
}

void V3AboutCommicVC::viewDidLoad() {
    BaseVC::viewDidLoad();
    setNavigationTitle("关于Pellivar");
    view()->setBackgroundColor(Color::rgb(242, 242, 242));
    buildHeader();
    const auto screen = platform::Screen::bounds();
    tableView = ui::make<ui::TableView>(ui::Rect{0, 64, screen.width, screen.height - 64});
    tableView->setBackgroundColor(Color::clear());
    // shared_from_this needs the controller to be owned by a shared_ptr already, so this cannot
    // move into a constructor.
    auto self = std::static_pointer_cast<V3AboutCommicVC>(shared_from_this());
    tableView->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    tableView->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    AboutComicCell::registerNib();
    tableView->registerNib(AboutComicCell::kNibName, "aboutCell");
    tableView->setTableHeaderView(headerView);
    // The order matters: the tap handler switches on the row number, so a title added or moved
    // here needs the matching case there.
    items_ = {"免责声明", "关于我们", "去评分吧"};
    tableView->setTableFooterView(ui::make<ui::View>(ui::Rect{0, 0, 0, 0}));
    view()->addSubview(tableView);
}

int V3AboutCommicVC::tableViewNumberOfRowsInSection(ui::TableView&, int) { return static_cast<int>(items_.size()); }

std::shared_ptr<ui::TableViewCell> V3AboutCommicVC::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                                   ui::IndexPath path) {
    auto cell = std::dynamic_pointer_cast<AboutComicCell>(table.dequeueReusableCellWithIdentifier("aboutCell", path));
    // The cast gives null when the table hands back no cell or one of another type; a new cell
    // then takes its place, so the table is never given null.
    if (!cell) cell = ui::make<AboutComicCell>();
    if (path.row >= 0 && path.row < static_cast<int>(items_.size()))
        cell->refreshAboutComicCellWithTitle(items_[static_cast<std::size_t>(path.row)], path);
    return cell;
}

double V3AboutCommicVC::tableViewHeightForRowAtIndexPath(ui::TableView&, ui::IndexPath) { return 53; }

void V3AboutCommicVC::tableViewDidSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath path) {
    // Clears the selection first, so the row is not left selected when the user comes back from
    // the page it opened.
    table.deselectRowAtIndexPath(path, true);
    auto nav = navigationController();
    switch (path.row) {
        case 0:
            if (nav) nav->pushViewController(std::make_shared<DeclareViewController>(), true);
            return;
        case 1:
            if (nav) nav->pushViewController(std::make_shared<AboutViewController>(), true);
            return;
        case 2:
            // Without a usable address the tap has no further effect.
            if (auto address = storePageAddress()) ui::Application::shared().openURL(*address);
            return;
        default: return;
    }
}
