/*
 * Keeps a progress fraction with the colours and images of a thin bar, which drawRect paints from
 * this stored state: the track first, then the done part over it.
 */
#pragma once
#include "platform/ui/View.h"

namespace platform::ui {

// A bar that fills from the left with progress from 0 to 1.
class ProgressView : public View {
public:
    enum class Style { Default, Bar };

    explicit ProgressView(Style style = Style::Default);
    // Takes the origin and width from the frame; the height becomes 2 whatever the frame says.
    explicit ProgressView(const Rect& frame);

    double progress() const { return progress_; }
    // Values outside 0 to 1 are clamped to the nearer end.
    void setProgress(double p, bool animated = false);
    Style progressViewStyle() const { return style_; }
    Color progressTintColor() const { return progressTint_; }
    void setProgressTintColor(const Color& c) { progressTint_ = c; }
    Color trackTintColor() const { return trackTint_; }
    void setTrackTintColor(const Color& c) { trackTint_ = c; }
    const Image& progressImage() const { return progressImage_; }
    void setProgressImage(Image i) { progressImage_ = std::move(i); }
    const Image& trackImage() const { return trackImage_; }
    void setTrackImage(Image i) { trackImage_ = std::move(i); }
    // An image takes precedence over its tint. At progress 0.25 a bar 150 wide has 37.5 filled.
    void drawRect(platform::GraphicsContext& context, const Rect& rect) override;
    std::string className() const override { return "ProgressView"; }

private:
    Style style_ = Style::Default;
    double progress_ = 0;
    Color progressTint_ = Color::rgb(0, 122, 255), trackTint_ = Color::rgb(183, 183, 183);
    Image progressImage_, trackImage_;
};

}  // namespace platform::ui
