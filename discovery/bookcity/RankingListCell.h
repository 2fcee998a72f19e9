#pragma once
// A row of the rankings page, 100 points high: the ranking's cover with rounded corners, its name
// and, below, its description on at most two lines. A selected row turns light grey.
#include <memory>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/graphics/Image.h"
#include "platform/ui/TableViewCell.h"

class RoundCornerImageView;
namespace platform::ui {
class Label;
}

class RankingListCell : public platform::ui::TableViewCell {
public:
    static constexpr const char* kIdentifier = "RankingListCell";
    static constexpr double kRowHeight = 100;

    RankingListCell();

    std::shared_ptr<RoundCornerImageView> coverImageView;
    std::shared_ptr<platform::ui::Label> titleLabel;
    std::shared_ptr<platform::ui::Label> subTitleLabel;
    platform::Image coverPHImage;

    void setSelected(bool selected, bool animated = false) override;
    // Shows the ranking at the row of the index path: "coverurl", "name" and "description", each
    // read as text (a number shows as its digits, a missing key as nothing).
    void contentItem(const platform::Value& rows, platform::ui::IndexPath atIndexPath);
    void layoutSubviews() override;
    std::string className() const override { return "RankingListCell"; }
};
