#pragma once
#include "platform/runtime/MainLoop.h"
#include "platform/ui/GestureRecognizer.h"

namespace platform::ui {

// Recognises a number of taps with a number of fingers. A tap fails when its finger moves more than
// 10 points; the next tap of a multiple tap must come within `maximumTapInterval` seconds.
class TapGestureRecognizer : public GestureRecognizer {
public:
    explicit TapGestureRecognizer(Action action = {});
    ~TapGestureRecognizer() override;

    int numberOfTapsRequired() const { return tapsRequired_; }
    void setNumberOfTapsRequired(int n) { tapsRequired_ = n < 1 ? 1 : n; }
    int numberOfTouchesRequired() const { return touchesRequired_; }
    void setNumberOfTouchesRequired(int n) { touchesRequired_ = n < 1 ? 1 : n; }
    static constexpr double maximumTapInterval = 0.35;
    static constexpr double allowableMovement = 10;

    void touchesBegan(const TouchList& touches, const TouchEvent& event) override;
    void touchesMoved(const TouchList& touches, const TouchEvent& event) override;
    void touchesEnded(const TouchList& touches, const TouchEvent& event) override;
    void reset() override;
    bool awaitsMoreTouches() const override { return waiting_; }
    bool isSingleTap() const override { return tapsRequired_ == 1 && touchesRequired_ == 1; }

private:
    void cancelTimer();
    int tapsRequired_ = 1;
    int touchesRequired_ = 1;
    int taps_ = 0;
    std::size_t maxTouches_ = 0;
    bool waiting_ = false;
    bool haveFirst_ = false;
    Point firstLocation_;
    platform::MainLoop::TimerId timer_ = 0;
};

}  // namespace platform::ui
