#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/ui/View.h"

namespace platform {
class Timer;
}

namespace platform::ui {

class Label;

// One text that walks across the renderer's view from the right edge to the left edge.
struct WalkingTextItem {
    std::string text;
    double fontSize = 15;  // system font
    Color textColor = Color::white();
    double speed = 100;    // points per second at the speed factor 1
};

// The bullet-comment renderer: a transparent view over a page in which walking texts enter at the
// right edge, each in a lane (a horizontal band one text line high) that is free (its last text has
// fully entered), and leave past the left edge, where they are dropped. Without a free lane the text
// takes the lane whose last text is furthest in. Texts are labels moved on the main loop's clock (a
// frame every `kFrameInterval` seconds) while the renderer runs. Main thread only.
class BulletCommentRenderer : public std::enable_shared_from_this<BulletCommentRenderer> {
public:
    static constexpr double kFrameInterval = 0.02;
    // Gap kept between two texts of a lane and between lanes, in points.
    static constexpr double kSpacing = 6;

    static std::shared_ptr<BulletCommentRenderer> create();
    ~BulletCommentRenderer();
    BulletCommentRenderer(const BulletCommentRenderer&) = delete;
    BulletCommentRenderer& operator=(const BulletCommentRenderer&) = delete;

    // The view the texts walk in; its owner sizes and places it.
    const std::shared_ptr<View>& view() const { return view_; }

    // Begins, or resumes after `pause`, moving the texts.
    void start();
    // Holds every text where it is.
    void pause();
    // Ends: drops every text and stops moving; `start` begins afresh.
    void stop();
    bool isRunning() const { return running_; }

    // How fast the clock runs for the texts: 1 is normal speed, 100 makes them run out at once.
    double speedFactor() const { return speedFactor_; }
    void setSpeedFactor(double factor);

    // Puts a text just past the right edge, in a lane; it walks while the renderer runs (a text
    // received while paused or stopped waits there). An empty text or a speed that is not positive is
    // ignored.
    void receive(const WalkingTextItem& item);

    // The texts on their way, oldest first.
    std::vector<std::shared_ptr<Label>> items() const;
    // The lane of a text on its way, or -1.
    int laneOf(const Label& label) const;

private:
    struct Walker {
        std::shared_ptr<Label> label;
        double speed;
        int lane;
    };
    BulletCommentRenderer();
    void tick();
    int chooseLane(double laneHeight) const;
    void scheduleFrames();

    std::shared_ptr<View> view_;
    std::vector<Walker> walkers_;
    std::shared_ptr<Timer> timer_;
    bool running_ = false;
    double speedFactor_ = 1.0;
    double lastTick_ = 0;
};

}  // namespace platform::ui
