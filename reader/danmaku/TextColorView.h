#pragma once
// The colour row of the bullet-comment send view: six round-cornered colour buttons, the chosen one
// framed. White, the last, is chosen at first.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace platform::ui {
class Button;
}

class TextColorView : public platform::ui::View {
public:
    static constexpr double kBorderWidth = 1.5;

    TextColorView();

    // The chosen colour text ("#RRGGBB").
    std::string textColorStr() const;

    const std::vector<std::string>& colors() const { return colors_; }
    long selectedIndex() const { return selectedIndex_; }
    // The colour buttons, left to right; each carries its index as its tag.
    const std::vector<std::shared_ptr<platform::ui::Button>>& colorButtons() const { return buttons_; }

    std::string className() const override { return "TextColorView"; }

private:
    void pick(long index);

    std::vector<std::string> colors_;
    long selectedIndex_;
    std::vector<std::shared_ptr<platform::ui::Button>> buttons_;
};
