#pragma once
// A sticker placed on a picture: a square view around a content view, with handles while it is
// edited. A finger dragging the sticker moves it; the handle on its bottom-right corner turns and
// resizes it about its centre (the corner follows the finger; the side never goes below
// kMinimumSide); the handle on its top-left corner closes it: the sticker leaves its superview and
// tells its delegate. Resizing changes the sticker's bounds and scales the content view to fill
// them; turning sets the sticker's transform. The handles, and a thin frame around the content,
// show only while the sticker is edited; they sit centred on its corners, upright however the
// sticker is turned. Main loop only.
#include <memory>

#include "platform/ui/View.h"

namespace platform::ui {
class Button;
class GestureRecognizer;
class ImageView;
}  // namespace platform::ui

class StickerView;

// What a sticker tells the view that placed it; each does nothing unless overridden.
class StickerViewDelegate {
public:
    virtual ~StickerViewDelegate() = default;
    // A finger went down on the sticker, which now shows its handles.
    virtual void stickerViewDidBeginEditing(StickerView& /*sticker*/) {}
    // The sticker was closed with its handle and has left its superview.
    virtual void stickerViewDidClose(StickerView& /*sticker*/) {}
};

class StickerView : public platform::ui::View {
public:
    static constexpr double kHandleSide = 24;
    static constexpr double kMinimumSide = 30;

    explicit StickerView(const platform::ui::Rect& frame);

    void setDelegate(std::weak_ptr<StickerViewDelegate> delegate) { delegate_ = std::move(delegate); }
    // The view the sticker shows, placed in its bounds and scaled with it from the size it has now.
    void setContentView(std::shared_ptr<platform::ui::View> content);
    std::shared_ptr<platform::ui::View> contentView() const { return content_; }

    void showEditingHandles();
    void hideEditingHandles();
    bool isEditing() const { return editing_; }

    std::shared_ptr<platform::ui::Button> closeHandle() const { return closeHandle_; }
    std::shared_ptr<platform::ui::ImageView> turnHandle() const { return turnHandle_; }

    // While the handles show, their halves outside the bounds take touches too.
    bool pointInside(platform::ui::Point p, const platform::ui::TouchEvent* event) const override;
    // A touch on the sticker starts editing it and goes no further.
    void touchesBegan(const platform::ui::TouchList& touches, const platform::ui::TouchEvent& event) override;
    void layoutSubviews() override;
    void didMoveToSuperview() override;
    std::string className() const override { return "StickerView"; }

private:
    void close();
    void move(platform::ui::GestureRecognizer& gesture);
    void turn(platform::ui::GestureRecognizer& gesture);
    void placeParts();
    bool isOnHandle(const platform::ui::View* view) const;

    std::weak_ptr<StickerViewDelegate> delegate_;
    std::shared_ptr<platform::ui::View> content_;
    platform::Size contentSize_;
    std::shared_ptr<platform::ui::Button> closeHandle_;
    std::shared_ptr<platform::ui::ImageView> turnHandle_;
    bool editing_ = false;
    bool gesturesMade_ = false;
    // Where a move or a turn started.
    platform::Point startCenter_;
    platform::Point startVector_;
    double startSide_ = 0;
    double startAngle_ = 0;
};
