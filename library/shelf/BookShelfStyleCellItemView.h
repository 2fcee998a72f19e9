#pragma once
// One cover of the shelf's cover grid: the picture with a corner label (advertisements) and a
// new-chapter badge, the name below, and in edit mode a dark overlay with a check button. A long
// press of 0.7 s reports once when it begins; a tap on the overlay or the check button reports an
// edit-mode selection (one touch reports once).
#include <functional>
#include <memory>

#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

class RoundCornerImageView;
namespace platform::ui {
class Button;
class ImageView;
class Label;
}  // namespace platform::ui

class BookShelfStyleCellItemView : public platform::ui::View {
public:
    static constexpr double kLongPressSeconds = 0.7;

    // Builds the cover's parts for the frame's width; call `create` so the actions can hold the
    // view weakly.
    static std::shared_ptr<BookShelfStyleCellItemView> create(const platform::ui::Rect& frame);
    explicit BookShelfStyleCellItemView(const platform::ui::Rect& frame);

    std::shared_ptr<RoundCornerImageView> coverImage;
    platform::Image coverPHImage;
    std::shared_ptr<platform::ui::Label> adLable;
    std::shared_ptr<platform::ui::ImageView> updateImage;
    std::shared_ptr<platform::ui::Label> titleLabel;
    std::shared_ptr<platform::ui::View> editModeCoverView;
    std::shared_ptr<platform::ui::Button> selectBtn;

    std::function<void()> longPressBlock;
    std::function<void()> editModeSelectBlock;

    bool checked() const { return checked_; }
    // The check button's picture: "shelf_checked" when marked, else "shelf_unchecked".
    void setChecked(bool checked);
    // The long press, when it begins.
    void longTap();

    std::string className() const override { return "BookShelfStyleCellItemView"; }

private:
    void wireActions();
    void editModeSelect();
    bool checked_ = false;
};
