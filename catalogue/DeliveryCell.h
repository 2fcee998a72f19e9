#pragma once
// A row of the delivery list: the user's name, "投递了<chapter>" and the date, inside a grey frame.
#include <memory>
#include <string>

#include "catalogue/DeliveryModel.h"
#include "platform/ui/TableViewCell.h"

namespace platform::ui {
class Label;
}

class DeliveryCell : public platform::ui::TableViewCell {
public:
    static constexpr const char* kIdentifier = "DeliveryCell";

    DeliveryCell();
    void fillItem(const DeliveryModel& item, platform::ui::IndexPath atIndexPath);
    static double heightForRowWithItem(const DeliveryModel& item, platform::ui::IndexPath atIndexPath);
    std::string className() const override { return "DeliveryCell"; }

    std::weak_ptr<platform::ui::Label> nameLable, titleLable, timeLabel;

private:
    std::shared_ptr<platform::ui::Label> name_, title_, time_;
};
