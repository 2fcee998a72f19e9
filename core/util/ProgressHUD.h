#pragma once
#include <memory>
#include <string>

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

// The progress head-up display: a dark rounded box in the middle of the view it covers, with a
// spinner or text only, a main line and a wrapping detail line. It fades in and out and may remove
// itself from its view once hidden. It covers its view whole and takes the touches meant for it.
class ProgressHUD : public platform::ui::View {
public:
    enum class Mode { Indeterminate, Text };

    static constexpr double kFadeSeconds = 0.3;

    explicit ProgressHUD(const platform::Rect& frame);

    // A display covering the view, added on top of its subviews and shown.
    static std::shared_ptr<ProgressHUD> showHUDAddedTo(platform::ui::View& view, bool animated);
    // The topmost display among the view's direct subviews, or none.
    static std::shared_ptr<ProgressHUD> HUDForView(const platform::ui::View& view);

    Mode mode() const { return mode_; }
    void setMode(Mode m);
    std::string labelText() const { return label_->text(); }
    void setLabelText(const std::string& t);
    std::string detailsLabelText() const { return details_->text(); }
    void setDetailsLabelText(const std::string& t);
    platform::Font labelFont() const { return label_->font(); }
    void setLabelFont(const platform::Font& f);
    platform::Font detailsLabelFont() const { return details_->font(); }
    void setDetailsLabelFont(const platform::Font& f);
    bool dimBackground() const { return dimBackground_; }
    void setDimBackground(bool d);
    bool removeFromSuperViewOnHide() const { return removeOnHide_; }
    void setRemoveFromSuperViewOnHide(bool r) { removeOnHide_ = r; }

    void show(bool animated);
    void hide(bool animated);
    // Hides after the delay (on the main loop), unless it is gone by then.
    void hide(bool animated, double afterDelay);
    bool isShowing() const { return showing_; }

    // The parts, for layout checks.
    const platform::ui::View& box() const { return *box_; }
    const platform::ui::ActivityIndicatorView& indicator() const { return *indicator_; }

    void layoutSubviews() override;
    std::string className() const override { return "ProgressHUD"; }

private:
    void done();

    Mode mode_ = Mode::Indeterminate;
    bool dimBackground_ = false;
    bool removeOnHide_ = false;
    bool showing_ = false;
    std::shared_ptr<platform::ui::View> box_;
    std::shared_ptr<platform::ui::ActivityIndicatorView> indicator_;
    std::shared_ptr<platform::ui::Label> label_;
    std::shared_ptr<platform::ui::Label> details_;
};
