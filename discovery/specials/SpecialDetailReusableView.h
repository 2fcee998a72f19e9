#pragma once
// A section header of a special's page: a black title at (12, 5), 100 × 20, or nothing.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/CollectionViewCell.h"

namespace platform::ui {
class Label;
}

class SpecialDetailReusableView : public platform::ui::CollectionReusableView {
public:
    SpecialDetailReusableView();

    std::shared_ptr<platform::ui::Label> titleLabel;

    void refreshSpecialDetailReusableViewWith(const std::optional<std::string>& title, platform::ui::IndexPath indexPath);
    std::string className() const override { return "SpecialDetailReusableView"; }
};
