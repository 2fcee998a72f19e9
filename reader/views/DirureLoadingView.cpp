/*
 * Covers the screen with an animated picture, a tip and a progress bar while something loads. The
 * bar is driven by a repeating timer, not by measured progress: showing the view resets it and
 * starts the timer, each tick adds a fixed step, and invalidateTimer stops the ticking and fills
 * the bar. The layout is chosen at each showing from the shared reader settings, and it is applied
 * only when the view already has a superview. The back button stops the timer first and then runs
 * the owner's block.
 */
#include "reader/views/DirureLoadingView.h"

#include <algorithm>
#include <mutex>
#include <random>

#include "core/util/CommonFunctions.h"
#include "core/util/UIControlBlock.h"
#include "core/util/UIViewCO.h"
#include "core/util/UIViewConstraint.h"
#include "platform/device/Device.h"
#include "platform/device/Screen.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/GifDecoder.h"
#include "platform/runtime/MainLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"
#include "platform/ui/ProgressView.h"
#include "reader/state/CurrentBookReadManager.h"

namespace ui = platform::ui;
using platform::Color;

namespace {

std::function<unsigned()>& randomSource() {
    static std::function<unsigned()> source;
    return source;
}

unsigned nextRandom() {
    // A replacement source wins whenever one is set; setting an empty function returns to the
    // engine below, which is seeded once, on its first use.
    if (randomSource()) return randomSource()();
    static std::mt19937 engine{std::random_device{}()};
    return static_cast<unsigned>(engine());
}

bool systemOlderThanEight() {
    return compareVersionString(platform::Device::systemVersion(), "8.0") == ComparisonResult::Ascending;
}

}  // namespace

std::string DirureLoadingView::tipForRandom(unsigned value) {
    static const char* const kTips[] = {"好看的条漫都在专题里！", "看漫画时点中间有惊喜！", "圈子里有许多小秘密！",
                                        "弹幕开关就在右下角~", "搜索君是一只猫喵~"};
    // The divisor has to match the number of tips, or the index runs past the table or misses
    // entries. A value of 7 gives index 2, the third tip.
    return kTips[value % 5];
}

void DirureLoadingView::setRandomSourceForTesting(std::function<unsigned()> source) {
    randomSource() = std::move(source);
}

void DirureLoadingView::registerNib() {
    if (ui::Nib::exists("DirureLoadingView")) return;
    // The layout, centred in a screen-sized box: the animated picture above the progress bar, the
    // tip under it, and the back button at the top left.
    ui::Nib::registerNib("DirureLoadingView", [] {
        auto overlay = std::make_shared<DirureLoadingView>();
        const auto screen = platform::Screen::bounds();
        const double w = screen.width, h = screen.height;
        overlay->setFrame({0, 0, w, h});
        overlay->setBackgroundColor(Color::rgb(30, 30, 30));

        auto picture = ui::make<ui::ImageView>(ui::Rect{(w - 100) / 2, h / 2 - 100, 100, 80});
        picture->setContentMode(ui::ContentMode::ScaleAspectFit);
        overlay->addSubview(picture);
        overlay->comicImageView_ = picture;

        auto progress = ui::make<ui::ProgressView>(ui::Rect{(w - 160) / 2, h / 2, 160, 2});
        progress->setProgressTintColor(Color::rgb(161, 199, 24));
        overlay->addSubview(progress);
        overlay->downLoadProgressView_ = progress;

        auto tip = ui::make<ui::Label>(ui::Rect{0, h / 2 + 16, w, 20});
        tip->setTextAlignment(ui::TextAlignment::Center);
        tip->setFont(platform::Font::systemFontOfSize(14));
        tip->setTextColor(Color::rgb(200, 200, 200));
        overlay->addSubview(tip);
        overlay->tipMessageLabel_ = tip;

        auto back = ui::make<ui::Button>(ui::Rect{8, 22, 44, 40});
        overlay->addSubview(back);
        overlay->backButton_ = back;

        // Runs after the parts are assigned, because it reaches them through their accessors and
        // skips those it does not find.
        overlay->awakeFromNib();
        return std::static_pointer_cast<ui::View>(overlay);
    });
}

std::shared_ptr<DirureLoadingView> DirureLoadingView::createWithXib() {
    registerNib();
    return ::createWithXib<DirureLoadingView>();
}

DirureLoadingView::DirureLoadingView() { setTranslatesAutoresizingMaskIntoConstraints(false); }

DirureLoadingView::~DirureLoadingView() {
    // The timer repeats, so it is stopped here rather than left ticking for a view that no longer
    // exists.
    if (timer_) timer_->invalidate();
}

void DirureLoadingView::awakeFromNib() {
    if (auto progress = downLoadProgressView()) {
        // Draws the 2-point bar three times as high, 6 points, without changing its width.
        progress->setTransform(ui::AffineTransform::scale(1, 3));
        progress->layer().setCornerRadius(4);
        progress->setClipsToBounds(true);
    }
    if (auto back = backButton()) {
        back->setImage(platform::Image::named("nav_back"), ui::ControlStates::Normal);
        // The button reaches the overlay through its superview: it never owns it.
        handleControlEvent(*back, ui::ControlEvent::TouchUpInside, [](ui::Control& control) {
            // Relies on the button being a direct child of the overlay; placed inside another
            // view, the tap would do nothing.
            auto* overlay = dynamic_cast<DirureLoadingView*>(control.superviewPtr());
            if (!overlay) return;
            // The block may drop the owner's last reference to the overlay; this one keeps it
            // alive until the handler returns.
            auto keep = overlay->shared_from_this();
            overlay->invalidateTimer();
            if (overlay->backBlock) overlay->backBlock();
        });
    }
    // A pointer to the shared settings, not a copy, so each showing sees the orientation as it is
    // then.
    setupInfo_ = &CurrentBookReadManager::shareCurrentBookReadManager().readerSetup();

    platform::GifDecoder::Options sharp;
    sharp.scale = 2;  // the picture is drawn at two pixels per point
    auto decoded = platform::GifDecoder::animatedResource("loading_content1", sharp);
    if (auto picture = comicImageView()) {
        // A picture that cannot be decoded is only logged; the tip, bar and back button work
        // without it.
        if (decoded.ok()) {
            picture->setImage(decoded.animation.firstFrame());
            picture->setAnimationImages(decoded.animation.frames());
            picture->setAnimationDuration(decoded.animation.duration());
            picture->startAnimating();
        } else {
            platform::Log::line("loading picture: " + decoded.error);
        }
    }
    // Chosen once when the view is built; showing the same view again does not draw another tip.
    if (auto tip = tipMessageLabel()) tip->setText(tipForRandom(nextRandom()));
}

// Add the view to its parent before calling this: without a superview the edges are not pinned,
// though the view is unhidden and the timer starts all the same.
void DirureLoadingView::showDirureLoadingView() {
    // With no settings at hand the portrait layout is used.
    if (!setupInfo_ || setupInfo_->isPortrait()) changeToPortraintLayout();
    else changeToLandscapeLayout();
    setHidden(false);
    if (auto progress = downLoadProgressView()) progress->setProgress(0);
    // A second showing without a stop in between would otherwise leave two timers advancing the
    // same bar.
    if (timer_) timer_->invalidate();
    // The timer's callback holds the view weakly, so a running timer does not keep it alive.
    std::weak_ptr<DirureLoadingView> weak = std::static_pointer_cast<DirureLoadingView>(shared_from_this());
    timer_ = platform::Timer::scheduled(kTickInterval, true, [weak] {
        if (auto self = weak.lock()) self->changeProgressValue();
    });
}

void DirureLoadingView::changeProgressValue() {
    auto progress = downLoadProgressView();
    // Capped at 1.0; a full bar stays full while the timer goes on ticking until it is
    // invalidated.
    if (progress) progress->setProgress(std::min(1.0, progress->progress() + kTickStep));
}

// Can be called again or without a running timer. It fills the bar but does not hide the view,
// which is left to the caller.
void DirureLoadingView::invalidateTimer() {
    if (timer_) timer_->invalidate();
    timer_.reset();
    if (auto progress = downLoadProgressView()) progress->setProgress(1.0);
}

void DirureLoadingView::pinEdges(double top, double leading, double trailing, double bottom) {
    // The constraints tie the view to its parent's edges, so there is nothing to pin to before it
    // has been added.
    if (!superview()) return;
    setConstraintTop(*this, top);
    setConstraintLeading(*this, leading);
    setConstraintTrail(*this, trailing);
    setConstraintBottom(*this, bottom);
}

void DirureLoadingView::changeToPortraintLayout() { pinEdges(0, 0, 0, 0); }

void DirureLoadingView::changeToLandscapeLayout() {
    if (systemOlderThanEight()) {
        pinEdges(0, 0, 0, 0);
        return;
    }
    const auto screen = platform::Screen::bounds();
    // On a 375 × 667 screen vertical is 146 and horizontal is -146. Taken as insets, these give a
    // box 667 wide and 375 high around the same centre, which is the screen's shape turned on its
    // side.
    const double vertical = (screen.height - screen.width) / 2, horizontal = (screen.width - screen.height) / 2;
    pinEdges(vertical, horizontal, horizontal, vertical);
}
