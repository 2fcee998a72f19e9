#pragma once
#include <vector>

#include "platform/ui/View.h"

namespace platform::ui {

// Shows a picture (or a highlighted one) placed by the content mode, or a sequence of pictures as an
// animation. It takes no touches unless told to.
class ImageView : public View {
public:
    ImageView();
    explicit ImageView(const Rect& frame);
    // A view the size of the picture.
    explicit ImageView(const Image& image);

    const Image& image() const { return image_; }
    virtual void setImage(Image image);
    const Image& highlightedImage() const { return highlightedImage_; }
    void setHighlightedImage(Image image) { highlightedImage_ = std::move(image); }
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool h) { highlighted_ = h; }
    // The picture on show: the highlighted one while highlighted (when there is one).
    const Image& displayedImage() const;

    const std::vector<Image>& animationImages() const { return animationImages_; }
    void setAnimationImages(std::vector<Image> images) { animationImages_ = std::move(images); }
    double animationDuration() const { return animationDuration_; }
    void setAnimationDuration(double d) { animationDuration_ = d; }
    int animationRepeatCount() const { return repeatCount_; }
    void setAnimationRepeatCount(int n) { repeatCount_ = n; }
    // While animating, the view draws the frames in turn, each for an equal share of the duration
    // (a thirtieth of a second without one), from the moment it started; after `repeatCount` cycles
    // (0: without end) it draws the picture again.
    void startAnimating();
    void stopAnimating() { animating_ = false; }
    bool isAnimating() const { return animating_; }
    // The frame on show now, or nothing while no animation runs.
    const Image* animationFrameNow() const;

    // Where the picture is drawn inside the bounds, by the content mode.
    Rect imageRect() const;
    Size sizeThatFits(Size size) const override;
    Size intrinsicContentSize() const override;
    void drawRect(platform::GraphicsContext& context, const Rect& rect) override;
    std::string className() const override { return "ImageView"; }

private:
    Rect rectFor(Size size) const;
    Image image_, highlightedImage_;
    bool highlighted_ = false;
    std::vector<Image> animationImages_;
    double animationDuration_ = 0;
    int repeatCount_ = 0;
    bool animating_ = false;
    double animationStart_ = 0;
};

}  // namespace platform::ui
