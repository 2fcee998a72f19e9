#pragma once
#include <memory>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/View.h"

// A dark rounded box with up to two lines of white text that a caller places and shows: it fades in,
// stays 1.5 s and fades out, staying in its superview, transparent, until its owner removes it.
class Toast : public platform::ui::View {
public:
    static constexpr double kFadeSeconds = 0.382;
    static constexpr double kShowSeconds = 1.5;

    // 220 × 40 points.
    Toast();
    // Starts hidden and transparent, centred horizontally on the main screen.
    explicit Toast(const platform::Rect& frame);

    void setText(const std::string& text);
    void show();
    void hide();
    const std::shared_ptr<platform::ui::Label>& iTextLbl() const { return iTextLbl_; }

    std::string className() const override { return "Toast"; }

private:
    std::shared_ptr<platform::ui::Label> iTextLbl_;
};
