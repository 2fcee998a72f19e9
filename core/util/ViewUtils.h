#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/AlertView.h"

namespace platform::ui {
class ShapeLayer;
}

// One-at-a-time alerts with callbacks, the window toast and a rounded-rectangle layer. A hidden
// process-wide instance is the delegate of the alerts and keeps the callback of the one on show.
// Main thread only.
class ViewUtils : public platform::ui::AlertViewDelegate {
public:
    // An alert titled "Pellivar" with the message and the one button "确定"; the tap calls `event`.
    static void showAlertWithMsg(const std::string& msg, std::function<void()> event);
    // An alert with the title and message and one to three buttons, the first being the cancel
    // button (index 0); a tap calls `event` with the button's index. Titles past the third are not
    // shown.
    static void showAlertWithTitle(const std::string& title, const std::string& msg,
                                   const std::vector<std::string>& btns, std::function<void(long)> event);
    // A dark rounded label at two thirds of the screen's height on the application delegate's
    // window, removed 3.0 s later. Every text label placed directly on that window goes first.
    static void showToast(const std::string& text);
    // The hidden instance, made on first use.
    static std::shared_ptr<ViewUtils> getIntance();
    // A shape layer filling the rectangle from (0, 0) of `size` with corners of `cornerRadius`.
    static std::shared_ptr<platform::ui::ShapeLayer> roundCornerLayerWithSize(platform::Size size, double cornerRadius,
                                                                              const platform::Color& color);

    void alertViewClickedButtonAtIndex(platform::ui::AlertView& alert, int buttonIndex) override;

    // The pending callbacks; at most one of the two is set.
    std::function<void()> onClickConfrim;
    std::function<void(long)> onClickIndex;

    // The alert of ViewUtils on show, or none.
    std::shared_ptr<platform::ui::AlertView> currentAlert() const;

    ViewUtils() = default;

private:
    static void present(std::shared_ptr<platform::ui::AlertView> alert);
    std::shared_ptr<platform::ui::AlertView> alert_;
};
