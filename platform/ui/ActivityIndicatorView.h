#pragma once
#include "platform/ui/View.h"

namespace platform::ui {

// A spinner; hidden while stopped unless told otherwise.
class ActivityIndicatorView : public View {
public:
    enum class Style { WhiteLarge, White, Gray };

    explicit ActivityIndicatorView(Style style = Style::White);
    Style style() const { return style_; }
    void setStyle(Style s) { style_ = s; }
    Color color() const { return color_; }
    void setColor(const Color& c) { color_ = c; }
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool h);
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }
    void drawRect(platform::GraphicsContext& context, const Rect& rect) override;
    std::string className() const override { return "ActivityIndicatorView"; }

private:
    Style style_;
    Color color_;
    bool hidesWhenStopped_ = true;
    bool animating_ = false;
};

}  // namespace platform::ui
