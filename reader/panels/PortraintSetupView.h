#pragma once
// The control panel over the portrait reader and the strip: the exit, share, brightness, pre-read,
// landscape, feedback, save-picture and circle buttons, the hand and the page-or-strip buttons with
// their mode texts, the current chapter's name centred over its drop-down arrow (which opens the
// chapter grid), and the page label with the page slider. The reading screen creates it from its
// interface description (`createWithXib`), attaches the buttons' actions and its hiddenBlock, and
// calls refreshCurrentBookPartInfo each time it shows the panel.
#include <memory>

#include "reader/panels/ReaderSetupPanel.h"

namespace platform::ui {
class Button;
}

class CurrentReaderSetup;

class PortraintSetupView : public ReaderSetupPanel {
public:
    static constexpr const char* kLeftHandTitle = "左手模式";
    static constexpr const char* kRightHandTitle = "右手模式";
    static constexpr const char* kTipsTitle = "操作提示";
    static constexpr const char* kScrollText = "滚屏";
    static constexpr const char* kPagesText = "翻页";
    static constexpr double kTitleFontSize = 17;
    // The slider's trailing space when the comic has no bullet comments (no button beside it).
    static constexpr double kSliderTrailWithoutBulletComments = 12;
    static constexpr double kSliderTrailBesideBulletComments = 70;

    static std::shared_ptr<PortraintSetupView> createWithXib();

    // --- the exposed controls (the screen attaches their actions) ---
    std::shared_ptr<platform::ui::Button> quitReaderButton() const { return quitReaderButton_.lock(); }
    std::shared_ptr<platform::ui::Button> handModeButton() const { return handModeButton_.lock(); }
    std::shared_ptr<platform::ui::Button> shareButton() const { return shareButton_.lock(); }
    std::shared_ptr<platform::ui::Button> brightnessButton() const { return brightnessButton_.lock(); }
    std::shared_ptr<platform::ui::Button> preReadButton() const { return preReadButton_.lock(); }
    std::shared_ptr<platform::ui::Button> landscapeButton() const { return landscapeButton_.lock(); }
    std::shared_ptr<platform::ui::Button> feedbackButton() const { return feedbackButton_.lock(); }
    std::shared_ptr<platform::ui::Button> savePhotoButton() const { return savePhotoButton_.lock(); }
    std::shared_ptr<platform::ui::Button> scrollDirectionButton() const { return scrollDirectionButton_.lock(); }
    std::shared_ptr<platform::ui::Label> scrollDirectionTipLabel() const { return scrollDirectionTipLabel_.lock(); }
    std::shared_ptr<platform::ui::Button> circleButton() const { return circleButton_.lock(); }
    std::shared_ptr<platform::ui::Button> showGridView() const { return showGridView_.lock(); }
    // The area the title and its arrow are centred in.
    std::shared_ptr<platform::ui::View> titleView() const { return titleView_.lock(); }

    // The reading setup (the manager's record).
    CurrentReaderSetup* setupInfo = nullptr;
    double itemWidth = 0, itemHeight = 0;
    double maxTitleWidth = 0, titleViewWidth = 0;

    void refreshCurrentBookPartInfo() override;
    // The hand button's title, the scroll-direction label and picture for the current mode.
    void setModeTexts();

    std::string className() const override { return "PortraintSetupView"; }

protected:
    void gridButtonsHidden(bool hidden) override;

private:
    static void registerNib();
    void awakeFromNib();

    std::weak_ptr<platform::ui::Button> quitReaderButton_, handModeButton_, shareButton_, brightnessButton_,
        preReadButton_, landscapeButton_, feedbackButton_, savePhotoButton_, scrollDirectionButton_, circleButton_,
        showGridView_;
    std::weak_ptr<platform::ui::Label> scrollDirectionTipLabel_;
    std::weak_ptr<platform::ui::View> titleView_;
};
