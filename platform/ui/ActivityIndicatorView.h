#pragma once
#include "platform/ui/View.h"

namespace platform::ui {

// A spinner: twelve spokes in its colour, fading from the brightest round to the faintest, turning
// one spoke a step every `kStepInterval` on the main loop's clock while it animates (a turn a
// second); still, at its first step, while stopped. Hidden while stopped unless told otherwise.
class ActivityIndicatorView : public View {
public:
    enum class Style { WhiteLarge, White, Gray };
    static constexpr int kSpokes = 12;
    static constexpr double kStepInterval = 1.0 / kSpokes;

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
    // The step (0 to kSpokes − 1) the spokes are turned by now.
    int step() const;
    void drawRect(platform::GraphicsContext& context, const Rect& rect) override;
    std::string className() const override { return "ActivityIndicatorView"; }

private:
    Style style_;
    Color color_;
    bool hidesWhenStopped_ = true;
    bool animating_ = false;
    double animationStart_ = 0;  // monotonic seconds
};

}  // namespace platform::ui
