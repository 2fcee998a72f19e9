#pragma once
// The loading overlay of the reading screen: an animated picture, a progress bar that fills by
// itself (0.1 every 0.05 s), a tip chosen at random and a back button. Built from its interface
// description (`createWithXib`) and placed by constraints only. The progress timer holds the overlay
// weakly and stops with it. Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace platform {
class Timer;
}
namespace platform::ui {
class Button;
class ImageView;
class Label;
class ProgressView;
}  // namespace platform::ui

class CurrentReaderSetup;

class DirureLoadingView : public platform::ui::View {
public:
    static constexpr double kTickInterval = 0.05;
    static constexpr double kTickStep = 0.1;

    static std::shared_ptr<DirureLoadingView> createWithXib();
    DirureLoadingView();
    ~DirureLoadingView() override;

    // The tip for a random number (taken modulo 5).
    static std::string tipForRandom(unsigned value);
    // Tests: where the random numbers come from (an empty function puts back the system's).
    static void setRandomSourceForTesting(std::function<unsigned()> source);

    void showDirureLoadingView();
    void invalidateTimer();
    void changeToPortraintLayout();
    void changeToLandscapeLayout();
    bool isTimerRunning() const { return static_cast<bool>(timer_); }

    // Called by the back button after the timer has stopped: the owner leaves the reading screen.
    std::function<void()> backBlock;

    std::shared_ptr<platform::ui::ImageView> comicImageView() const { return comicImageView_.lock(); }
    std::shared_ptr<platform::ui::ProgressView> downLoadProgressView() const { return downLoadProgressView_.lock(); }
    std::shared_ptr<platform::ui::Label> tipMessageLabel() const { return tipMessageLabel_.lock(); }
    std::shared_ptr<platform::ui::Button> backButton() const { return backButton_.lock(); }
    const CurrentReaderSetup* setupInfo() const { return setupInfo_; }

    std::string className() const override { return "DirureLoadingView"; }

private:
    static void registerNib();
    void awakeFromNib();
    void changeProgressValue();
    void pinEdges(double top, double leading, double trailing, double bottom);

    std::weak_ptr<platform::ui::ImageView> comicImageView_;
    std::weak_ptr<platform::ui::ProgressView> downLoadProgressView_;
    std::weak_ptr<platform::ui::Label> tipMessageLabel_;
    std::weak_ptr<platform::ui::Button> backButton_;
    // The manager's record, which lives as long as the process.
    const CurrentReaderSetup* setupInfo_ = nullptr;
    std::shared_ptr<platform::Timer> timer_;
};
