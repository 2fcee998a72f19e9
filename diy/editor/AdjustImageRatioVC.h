#pragma once
// The crop step before the picture editor: the picture in a zoomable, scrollable work area under a
// dark frame that leaves a window of the chosen ratio open, five ratios, quarter turns either way.
// "下一步" renders exactly what shows inside the window (in screen pixels) and opens the editor with
// it; the exit button returns to the screen where the post began. Main loop only.
#include <array>
#include <memory>
#include <string>

#include "diy/editor/DiyScreenChrome.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ScrollViewDelegate.h"

namespace platform::ui {
class Button;
class ImageView;
class ScrollView;
class View;
}  // namespace platform::ui
class ClipOrRotateButton;
class PostNewTopicRequest;

class AdjustImageRatioVC : public DiyChromeVC, public platform::ui::ScrollViewDelegate {
public:
    // The ratio buttons from left to right: the label and the window's height divided by its width.
    struct Ratio {
        const char* label;
        float number;
    };
    static constexpr std::array<Ratio, 5> kRatios{{{"1:1", 1.0f},
                                                   {"4:3", 4.0f / 3.0f},
                                                   {"3:4", 0.75f},
                                                   {"9:16", 0.5625f},
                                                   {"16:9", 16.0f / 9.0f}}};
    static constexpr const char* kCutFailedMessage = "裁切失败，请稍后再试";
    // The tags of the frame's bands on the screen's view: left, right, top, bottom.
    static constexpr long kLeftBandTag = 1000, kRightBandTag = 1001, kTopBandTag = 1002, kBottomBandTag = 1003;

    // Builds the views; the first ratio is chosen.
    AdjustImageRatioVC() = default;

    // Makes the picture view for the picture and places it in the work area.
    void setImage(const platform::Image& image);
    const platform::Image& image() const { return image_; }
    std::shared_ptr<PostNewTopicRequest> postTopicRequest;
    long navIndex = 0;

    // The open window, in the work area's coordinates.
    platform::Rect cutRect() const { return cutRect_; }
    // The work area's height: the screen height less the bottom bar (99) and the navigation bar (44).
    static double workAreaHeight();

    void viewDidLoad() override;
    std::shared_ptr<platform::ui::View> viewForZoomingInScrollView(platform::ui::ScrollView&) override;

    // Redraws the frame's bands for the ratio (`addBoundaryWithRatio`).
    void addBoundaryWithRatio(float ratio);
    void changeRatioButton(platform::ui::Button& button);
    // Tag 0 turns the picture a quarter clockwise, tag 1 a quarter anticlockwise.
    void changeRotateButton(long tag);
    void showClipButtons();
    void showRotateButtons();
    // What shows inside the window, one picture pixel per screen pixel; the null picture when the
    // window holds no pixel.
    platform::Image cutImage();
    void nextStep();
    void exit();

    std::shared_ptr<platform::ui::View> cutView() const { return cutView_; }
    std::shared_ptr<platform::ui::ScrollView> scrollView() const { return scrollView_; }
    std::shared_ptr<platform::ui::ImageView> iconView() const { return iconView_; }
    std::shared_ptr<platform::ui::View> scaleButtonsView() const { return scaleButtonsView_; }
    std::shared_ptr<platform::ui::View> rotateButtonsView() const { return rotateButtonsView_; }
    std::shared_ptr<platform::ui::Button> ratioButton(std::size_t index) const;
    std::shared_ptr<platform::ui::Button> rotateButton(std::size_t index) const;
    std::shared_ptr<ClipOrRotateButton> clipBtn() const { return clipBtn_; }
    std::shared_ptr<ClipOrRotateButton> rotateBtn() const { return rotateBtn_; }
    std::shared_ptr<platform::ui::Button> exitButton() const { return exitButton_; }
    std::shared_ptr<platform::ui::Button> nextButton() const { return nextButton_; }
    std::shared_ptr<platform::ui::Button> currentSelectedButton() const { return currentSelectedButton_.lock(); }

private:
    void initSubViews();
    void createButtonAction();
    // Sizes and places the picture view for a picture of w × h (`adjustImagePostionWithWidth`).
    void adjustImagePostionWithWidth(double w, double h);
    std::shared_ptr<ClipOrRotateButton> modeButton(double x, const platform::Image& picture, const char* title);

    platform::Image image_;
    platform::Rect cutRect_;
    std::shared_ptr<platform::ui::View> cutView_, bottomView_, scaleButtonsView_, rotateButtonsView_;
    std::shared_ptr<platform::ui::ScrollView> scrollView_;
    std::shared_ptr<platform::ui::ImageView> iconView_;
    std::array<std::shared_ptr<platform::ui::Button>, kRatios.size()> ratioButtons_;
    std::array<std::shared_ptr<platform::ui::Button>, 2> rotateButtons_;
    std::shared_ptr<ClipOrRotateButton> clipBtn_, rotateBtn_;
    std::shared_ptr<platform::ui::Button> exitButton_, nextButton_;
    std::weak_ptr<platform::ui::Button> currentSelectedButton_;
};
