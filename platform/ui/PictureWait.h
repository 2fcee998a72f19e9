#pragma once
// A view's wait for a picture it has asked for: from the moment a view starts loading a picture
// from somewhere slow (the network, a file decoded off the main loop) until the picture is on it or
// the load has given up. Whoever must show the screen as it will stay (a screenshot, a script
// waiting for the application to be quiet) asks which views still wait. Main loop only.
#include <memory>
#include <vector>

namespace platform::ui {

class View;

class PictureWait {
public:
    // Starts a wait of `view`; it lasts until `end` or until the wait is dropped. None for no view.
    static std::shared_ptr<PictureWait> begin(const std::shared_ptr<View>& view);
    // The views that wait for a picture now, in the order they started; views gone are left out.
    static std::vector<std::shared_ptr<View>> waitingViews();

    void end() { ended_ = true; }
    bool hasEnded() const { return ended_; }

    explicit PictureWait(std::weak_ptr<View> view) : view_(std::move(view)) {}
    PictureWait(const PictureWait&) = delete;
    PictureWait& operator=(const PictureWait&) = delete;

private:
    std::weak_ptr<View> view_;
    bool ended_ = false;
};

}  // namespace platform::ui
