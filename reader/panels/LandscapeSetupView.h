#pragma once
// The control panel over the landscape reader, laid out for the turned screen (as wide as the
// screen is high); the reading screen turns it a quarter. It holds the exit, tip, share,
// brightness, pre-read, portrait, feedback, save-picture and circle buttons, the current chapter's
// name with its arrow (which opens the chapter grid), and the page label with the page slider. It
// has no hand or page-or-strip control. The open grid covers only the save-picture button.
#include <memory>

#include "reader/panels/ReaderSetupPanel.h"

namespace platform::ui {
class Button;
class GestureRecognizer;
}  // namespace platform::ui

class LandscapeSetupView : public ReaderSetupPanel {
public:
    static constexpr double kCellWidth = 130, kCellHeight = 40;

    static std::shared_ptr<LandscapeSetupView> createWithXib();

    std::shared_ptr<platform::ui::Button> quitReaderButton() const { return quitReaderButton_.lock(); }
    std::shared_ptr<platform::ui::Button> tipButton() const { return tipButton_.lock(); }
    std::shared_ptr<platform::ui::Button> shareButton() const { return shareButton_.lock(); }
    std::shared_ptr<platform::ui::Button> brightnessButton() const { return brightnessButton_.lock(); }
    std::shared_ptr<platform::ui::Button> preReadButton() const { return preReadButton_.lock(); }
    std::shared_ptr<platform::ui::Button> portraintButton() const { return portraintButton_.lock(); }
    std::shared_ptr<platform::ui::Button> feedbackButton() const { return feedbackButton_.lock(); }
    std::shared_ptr<platform::ui::Button> savePhotoButton() const { return savePhotoButton_.lock(); }
    std::shared_ptr<platform::ui::Button> circleButton() const { return circleButton_.lock(); }
    std::shared_ptr<platform::ui::Button> showGridViewButton() const { return showGridViewButton_.lock(); }

    // The two recognisers the panel makes: on the middle area and around the grid.
    std::shared_ptr<platform::ui::GestureRecognizer> middleViewTap, gridBackViewTap;

    void refreshCurrentBookPartInfo() override;
    std::string className() const override { return "LandscapeSetupView"; }

protected:
    void gridButtonsHidden(bool hidden) override;

private:
    static void registerNib();
    void awakeFromNib();

    std::weak_ptr<platform::ui::Button> quitReaderButton_, tipButton_, shareButton_, brightnessButton_, preReadButton_,
        portraintButton_, feedbackButton_, savePhotoButton_, circleButton_, showGridViewButton_;
};
