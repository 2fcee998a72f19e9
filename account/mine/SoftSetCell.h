#pragma once
// A row of the settings screen: a title, and either a switch for one boolean setting (with the
// meaning of its state under the title in the reading rows) or, for the cache row, the cache size.
// Built from its interface description "SoftSetCell".
#include <memory>
#include <string>

#include "account/mine/SoftSetInfoModel.h"
#include "platform/ui/TableViewCell.h"

namespace platform::ui {
class Label;
class Switch;
class View;
}  // namespace platform::ui

class SoftSetCell : public platform::ui::TableViewCell {
public:
    static constexpr const char* kNibName = "SoftSetCell";
    static constexpr long kSwitchRowLabelTag = 1000;
    static constexpr long kCacheLabelTag = 1001;
    // Posted with no object and no user information after every change of the Wi-Fi-only switch.
    static constexpr const char* kWiFiOnlyChanged = "Global_NotificationName_WiFiOnly_Changed";

    SoftSetCell();
    // Registers the interface description (once is enough; again does no harm).
    static void registerNib();

    // Shows the row: the title, the subtitle of the key's state, and the switch, or the cache size
    // (`spaceSize` megabytes; "计算中..." while below 0).
    void refreshSoftSetCellWithModel(const SoftSetInfoModel& model, platform::ui::IndexPath indexPath, double spaceSize);
    // The switch's value changed: stores it under the row's key at once, updates the subtitle and
    // announces a change of the Wi-Fi-only setting.
    void doChangeToolDefaultBoolValue();

    void setHighlighted(bool highlighted, bool animated = false) override;
    std::string className() const override { return "SoftSetCell"; }

    static std::string sizeText(double spaceSize);

    std::weak_ptr<platform::ui::View> myContentView;
    std::weak_ptr<platform::ui::Label> titleLabel, subTitleLabel, cacheMBLabel;
    std::weak_ptr<platform::ui::Switch> changeSwitch;
    std::shared_ptr<SoftSetInfoModel> model;
    platform::ui::IndexPath indexPath{};
};
