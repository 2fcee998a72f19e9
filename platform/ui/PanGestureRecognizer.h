#pragma once
#include "platform/ui/GestureRecognizer.h"

namespace platform::ui {

// Recognises a dragging finger: Began once it has moved 10 points, Changed with every move, Ended
// when it lifts. Translation is measured from where the finger went down; velocity (points per
// second) from the last movement.
class PanGestureRecognizer : public GestureRecognizer {
public:
    explicit PanGestureRecognizer(Action action = {});

    // Translation and velocity in a view's coordinate directions (none: the window's).
    Point translationInView(const View* view) const;
    void setTranslation(Point translation, const View* view);
    Point velocityInView(const View* view) const;
    int minimumNumberOfTouches() const { return minTouches_; }
    void setMinimumNumberOfTouches(int n) { minTouches_ = n; }
    int maximumNumberOfTouches() const { return maxTouches_; }
    void setMaximumNumberOfTouches(int n) { maxTouches_ = n; }
    static constexpr double hysteresis = 10;

    void touchesBegan(const TouchList& touches, const TouchEvent& event) override;
    void touchesMoved(const TouchList& touches, const TouchEvent& event) override;
    void touchesEnded(const TouchList& touches, const TouchEvent& event) override;
    void reset() override;

protected:
    Point start_;
    Point offset_;      // added by setTranslation
    Point velocity_;
    Point lastPoint_;
    double lastTime_ = 0;
    int minTouches_ = 1;
    int maxTouches_ = 1 << 20;

private:
    Point toView(Point windowVector, const View* view) const;
};

// A pan that begins only near an edge of the screen (the left edge by default, 20 points).
class ScreenEdgePanGestureRecognizer : public PanGestureRecognizer {
public:
    enum Edge { Left = 1, Right = 4 };
    explicit ScreenEdgePanGestureRecognizer(Action action = {});
    int edges() const { return edges_; }
    void setEdges(int e) { edges_ = e; }
    static constexpr double edgeWidth = 20;
    void touchesBegan(const TouchList& touches, const TouchEvent& event) override;

private:
    int edges_ = Left;
};

}  // namespace platform::ui
