/*
 * Builds a table with a button below it, requests the deliveries of one comic and shows each
 * usable entry as a row. The reply handler fills dataArr_, from which the table callbacks answer,
 * so the array and the table are brought together by a reload. Setting the comic id requests
 * nothing by itself: it has to be set before the view loads, or loadData called again afterwards.
 */
#include "catalogue/DetailDeliveryVC.h"

#include <nlohmann/json.hpp>

#include "catalogue/CatalogueIds.h"
#include "catalogue/DeliveryCell.h"
#include "catalogue/DetailDeliveryStyleVC.h"
#include "core/net/NetHTTPServer.h"
#include "core/util/CLMsgBox.h"
#include "core/util/UIControlBlock.h"
#include "core/util/ValuePath.h"
#include "platform/device/Screen.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"

namespace ui = platform::ui;
using platform::Value;

void DetailDeliveryVC::viewDidLoad() {
    BaseVC::viewDidLoad();
    const auto screen = platform::Screen::bounds();
    const platform::Color background = platform::Color::rgb(248, 252, 255);
    dataArr_.clear();
    view()->setBackgroundColor(background);
    // The table begins at 64 and leaves the bottom 60 free: the button below starts at height - 55
    // and is 50 high, which leaves 5 above and below it.
    tableView = ui::make<ui::TableView>(ui::Rect{0, 64, screen.width, screen.height - 64 - 60});
    tableView->setBackgroundColor(background);
    tableView->setSeparatorStyle(ui::TableView::SeparatorStyle::None);
    tableView->setClipsToBounds(false);
    tableView->registerClass<DeliveryCell>(DeliveryCell::kIdentifier);
    // shared_from_this needs the controller to be owned by a shared_ptr already, so this can't
    // move into a constructor.
    auto self = std::static_pointer_cast<DetailDeliveryVC>(shared_from_this());
    tableView->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    tableView->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    view()->addSubview(tableView);

    setNavigationTitle("投递详情");

    deliveryStyleButton = ui::make<ui::Button>(ui::Rect{10, screen.height - 55, screen.width - 20, 50});
    deliveryStyleButton->setBackgroundColor(platform::Color::rgb(242, 242, 242));
    auto caption = ui::make<ui::Label>(ui::Rect{0, 0, screen.width - 20, 50});
    caption->setText("投递方式");
    caption->setTextAlignment(ui::TextAlignment::Center);
    caption->setTextColor(platform::Color::black());
    caption->setFont(platform::Font::systemFontOfSize(17));
    caption->setBackgroundColor(platform::Color::clear());
    // The caption covers the whole button, so it has to let touches through for the button to
    // receive them.
    caption->setUserInteractionEnabled(false);
    deliveryStyleButton->addSubview(caption);
    // The controller owns the button and the button's handler refers back to the controller; a
    // strong capture would keep both alive for good.
    std::weak_ptr<DetailDeliveryVC> weak = self;
    handleControlEvent(*deliveryStyleButton, ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto s = weak.lock()) s->deliveryStyleButtonTapped();
    });
    view()->addSubview(deliveryStyleButton);

    // Comes last because the reply reloads the table created above.
    loadData();
}

void DetailDeliveryVC::deliveryStyleButtonTapped() {
    if (auto nav = navigationController()) nav->pushViewController(std::make_shared<DetailDeliveryStyleVC>(), true);
}

void DetailDeliveryVC::loadData() {
    dataArr_.clear();
    // Only a decimal comic id names a request.
    if (!catalogue::decimalIdOf(bigBookId_)) {
        // The rows are already cleared, so the reload shows an empty table instead of those of an
        // earlier comic.
        if (tableView) tableView->reloadData();
        return;
    }
    std::weak_ptr<DetailDeliveryVC> weak = std::static_pointer_cast<DetailDeliveryVC>(shared_from_this());
    NetHTTPServer::requestWithURLString(
        "toudilist", Value{{"bigbookid", bigBookId_}}, "GET", NetHTTPServer::kEncryptOptionPlain,
        [weak](const Value& info, const std::optional<std::string>& error) {
            // The page may have been closed before the reply came; the result is then dropped.
            auto s = weak.lock();
            if (!s) return;
            if (error) {
                CLMsgBox::sharedInstance().showHUDTextOnly(kNetworkError, 1.2, s->view());
                return;
            }
            if (!info.is_object()) return;
            // A reply without a "toudi" array counts as an empty list, and the table is still
            // reloaded.
            const Value list = arrayValue(info, "toudi").value_or(Value::array());
            for (const auto& entry : list) {
                // Entries that aren't objects give no model and are skipped, so the row count can
                // be lower than the length of the reply's list.
                if (auto model = DeliveryModel::modelWithDictionary(entry)) s->dataArr_.push_back(*model);
            }
            s->tableView->reloadData();
        });
}

int DetailDeliveryVC::tableViewNumberOfRowsInSection(ui::TableView&, int) { return static_cast<int>(dataArr_.size()); }

std::shared_ptr<ui::TableViewCell> DetailDeliveryVC::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                                     ui::IndexPath indexPath) {
    auto cell = std::dynamic_pointer_cast<DeliveryCell>(table.dequeueReusableCellWithIdentifier(DeliveryCell::kIdentifier));
    if (!cell) cell = ui::make<DeliveryCell>();
    // A row outside the array gets a cell that isn't filled, rather than a read past the end.
    if (indexPath.row >= 0 && indexPath.row < static_cast<int>(dataArr_.size())) {
        cell->fillItem(dataArr_[static_cast<std::size_t>(indexPath.row)], indexPath);
    }
    return cell;
}

double DetailDeliveryVC::tableViewHeightForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) {
    // The row height doesn't depend on the delivery, so one shared empty model stands in and
    // dataArr_ needn't be consulted.
    static const DeliveryModel none;
    return DeliveryCell::heightForRowWithItem(none, indexPath);
}
