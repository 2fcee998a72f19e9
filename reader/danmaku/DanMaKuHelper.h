#pragma once
// Feeds a page's bullet comments to the renderer one at a time, every 0.2 s, and pauses, resumes,
// cancels and clears it. Comments are dictionaries with "content" and "color". The feed timer and
// the delayed single comment hold the helper weakly; releasing the helper stops them. Main thread
// only.
#include <memory>
#include <nlohmann/json_fwd.hpp>

#include "platform/runtime/MainLoop.h"
#include "platform/ui/BulletCommentRenderer.h"

namespace platform {
class Timer;
}

class DanMaKuHelper : public std::enable_shared_from_this<DanMaKuHelper> {
public:
    static constexpr double kFeedInterval = 0.2;
    static constexpr double kSingleDelay = 0.2;
    // Longer comments of a list are skipped (UTF-16 units).
    static constexpr std::size_t kMaxListedLength = 30;

    // Comments walk below this much of the top of the screen: the reading panel's top bar (the
    // status bar and the navigation bar with the chapter's name), which lies over them when shown.
    static constexpr double kTopBarHeight = 64;

    // Creates the renderer, puts its view behind every other subview of `superView` (filling it
    // below the top bar), hidden, and starts the renderer.
    static std::shared_ptr<DanMaKuHelper> initWithDanMaKuSuperView(const std::shared_ptr<platform::ui::View>& superView);
    ~DanMaKuHelper();
    DanMaKuHelper(const DanMaKuHelper&) = delete;
    DanMaKuHelper& operator=(const DanMaKuHelper&) = delete;

    // Feeds the comments of an array, one per tick (an empty array, or anything else, does nothing).
    void showDanMaKuWithInfoArry(const nlohmann::json& infoArray);
    // Shows one comment 0.2 s later (the one just sent).
    void showDanMaKuWithInfo(const nlohmann::json& info);
    void pauseDanMaKu();
    void resumeDanMaku();
    // Hides the renderer's view, stops the feed and lets the texts on their way run out at once.
    void cancelDanMaKu();
    // Stops the feed and the renderer, removes its view and drops the renderer.
    void clearDanMakuRelated();

    // The walking text of a comment: its content in the system font of 15, its colour (clear when
    // unreadable), at 100 + 5 × its length (UTF-16 units) points per second.
    static platform::ui::WalkingTextItem walkTextItemWithInfo(const nlohmann::json& info);

    const std::shared_ptr<platform::ui::BulletCommentRenderer>& renderer() const { return renderer_; }
    bool isFeeding() const { return static_cast<bool>(timer_); }
    long repeatCount() const { return repeatCount_; }
    std::size_t infoCount() const;

private:
    DanMaKuHelper();
    void feedTick();
    void stopTimer();
    void showRenderer();

    std::shared_ptr<platform::ui::BulletCommentRenderer> renderer_;
    std::shared_ptr<platform::Timer> timer_;
    std::unique_ptr<nlohmann::json> infoList_;
    long repeatCount_ = 0;
    platform::MainLoop::TimerId pendingSingle_ = 0;
};
