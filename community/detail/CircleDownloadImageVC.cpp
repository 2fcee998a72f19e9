/*
 * Shows one picture with a pinch zoom and saves it on request. viewDidLoad builds the bar, the
 * picture view and the gesture; a tap on the button then runs saveImage, writeToSavedPhotosAlbum
 * and imageSavedToPhotosAlbum in turn, ending in a short message. downloadImage is read once on
 * load for the picture view and again at the tap for saving, so setting it after loading changes
 * what is saved but not what is shown.
 */
#include "community/detail/CircleDownloadImageVC.h"

#include <algorithm>

#include "core/util/AlbumSaveMessage.h"
#include "core/util/CLMsgBox.h"
#include "core/util/UIControlBlock.h"
#include "core/util/UIImageButtonBgColor.h"
#include "platform/device/PhotoAlbum.h"
#include "platform/device/Screen.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/sdk/AnalyticsSDK.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PinchGestureRecognizer.h"

namespace ui = platform::ui;
using platform::Color;

namespace {

constexpr double kSaveButtonWidth = 120, kSaveButtonHeight = 34;

// The bottom bar: white, with a hairline along its top edge.
class DownloadBarView : public ui::View {
public:
    using ui::View::View;
    void drawRect(platform::GraphicsContext& context, const ui::Rect& rect) override {
        (void)rect;
        // White goes first, since it covers the whole bar and would otherwise hide the hairline.
        context.fillRect({0, 0, width(), height()}, Color::white());
        context.fillRect({0, 0, width(), 0.5}, Color::rgb(228, 228, 228));
    }
    std::string className() const override { return "DownloadBarView"; }
};

}  // namespace

// On a 320 by 568 screen the band is 568 - 48 - 64 = 456 high. An 800 by 600 picture becomes 320
// by 240 at y (456 - 240) / 2 + 64 = 172; a 300 by 600 one becomes 228 by 456 at x 46.
platform::Rect CircleDownloadImageVC::fittedFrame(platform::Size image, platform::Size screen) {
    const double band = screen.height - kBottomBarHeight - kTopBand;
    // Keeps zero sizes out of the divisions below; written as a negation, the test also catches
    // NaN.
    if (!(image.width > 0) || !(image.height > 0)) return {0, kTopBand, 0, 0};
    if (image.width >= image.height) {
        const double height = image.height / image.width * screen.width;
        return {0, (band - height) / 2 + kTopBand, screen.width, height};
    }
    const double width = image.width / image.height * band;
    // A 600 by 800 picture would need a width of 342 on that screen, so the width is cut to 320
    // and x stays at 0. The frame then no longer has the picture's proportions, and the aspect-fit
    // mode set in viewDidLoad keeps the picture undistorted inside it.
    return {std::max(screen.width - width, 0.0) / 2, kTopBand, std::min(width, screen.width), band};
}

void CircleDownloadImageVC::viewDidLoad() {
    BaseVC::viewDidLoad();
    const auto screen = platform::Screen::bounds();
    std::weak_ptr<CircleDownloadImageVC> weak = std::static_pointer_cast<CircleDownloadImageVC>(shared_from_this());

    // The bottom bar of the layout, with the save button in its middle.
    auto bar = ui::make<DownloadBarView>(ui::Rect{0, screen.height - kBottomBarHeight, screen.width, kBottomBarHeight});
    // Coordinates are relative to the bar: on a 320-point screen the button sits at x 100, y 7.
    auto button = ui::make<ui::Button>(ui::Rect{(screen.width - kSaveButtonWidth) / 2, (kBottomBarHeight - kSaveButtonHeight) / 2,
                                                kSaveButtonWidth, kSaveButtonHeight});
    button->setTitle(" 保存到相册", ui::ControlStates::Normal);
    button->setTitleColor(Color::white(), ui::ControlStates::Normal);
    button->titleLabel()->setFont(platform::Font::systemFontOfSize(14));
    bar->addSubview(button);
    view()->addSubview(bar);
    // The member is a weak pointer; the view tree keeps the button alive.
    downloadButton_ = button;

    button->layer().setCornerRadius(5);
    // Without clipping, the background images set below would show square corners over the rounded
    // layer.
    button->setClipsToBounds(true);
    button->setImage(platform::Image::named("circle_download"), ui::ControlStates::Normal);
    button->setBackgroundImage(buttonImageFromColor(Color::rgb(255, 120, 0)), ui::ControlStates::Normal);
    button->setBackgroundImage(buttonImageFromColor(Color::rgb(177, 84, 0)), ui::ControlStates::Highlighted);

    // With a null picture no image view is made and iconImageView() returns null, but the save
    // button still works and leads to the failure message.
    if (!downloadImage.isNull()) {
        auto picture = ui::make<ui::ImageView>(fittedFrame(downloadImage.size(), {screen.width, screen.height}));
        picture->setImage(downloadImage);
        picture->setContentMode(ui::ContentMode::ScaleAspectFit);
        picture->setUserInteractionEnabled(true);
        view()->addSubview(picture);
        iconImageView_ = picture;

        // Each report scales the picture by the pinch's step; a release springs back to the fit.
        picture->addGestureRecognizer(std::make_shared<ui::PinchGestureRecognizer>([](ui::GestureRecognizer& g) {
            auto& pinch = static_cast<ui::PinchGestureRecognizer&>(g);
            // The view comes from the recognizer rather than from a capture of the picture, which
            // would make the picture own itself through its gesture.
            ui::View* target = g.view();
            if (!target) return;
            using State = ui::GestureRecognizer::State;
            if (g.state() == State::Began || g.state() == State::Changed) {
                target->setTransform(target->transform().scaled(pinch.scale(), pinch.scale()));
                // The scale counts from the start of the pinch unless reset. Two steps of 1.1
                // should give 1.21; without the reset the second report would be 1.21 and the
                // result 1.331.
                pinch.setScale(1);
            } else if (g.state() == State::Ended || g.state() == State::Cancelled) {
                // A cancelled pinch ends here too, so an interrupted gesture does not leave the
                // picture enlarged.
                ui::View::animateWithDuration(kSnapBackSeconds,
                                              [target] { target->setTransform(platform::AffineTransform::identity()); });
            }
        }));
    }

    handleControlEvent(*button, ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock()) self->saveImage();
    });
    setNavigationTitle(communityName);
}

void CircleDownloadImageVC::writeToSavedPhotosAlbum(const platform::Image& image,
                                                   std::function<void(const std::optional<std::string>&)> completion) {
    // Without a picture (the opener's had not finished loading) there is nothing to save.
    auto bytes = image.isNull() ? std::nullopt : platform::ImageCodec::encodePNG(image);
    if (!bytes) {
        // This failure is reported before the function returns, and an empty completion is allowed
        // here.
        if (completion) completion(std::string("The picture could not be encoded."));
        return;
    }
    platform::PhotoAlbum::savePicture(std::move(*bytes), "png", std::move(completion));
}

void CircleDownloadImageVC::saveImage() {
    platform::AnalyticsSDK::event("circle_related", "下载");
    std::weak_ptr<CircleDownloadImageVC> weak = std::static_pointer_cast<CircleDownloadImageVC>(shared_from_this());
    const platform::Image image = downloadImage;
    // The viewer is held weakly: if it is closed while the album is still writing, the answer
    // arrives without a message. The copied image keeps the call independent of later changes to
    // downloadImage.
    writeToSavedPhotosAlbum(image, [weak, image](const std::optional<std::string>& error) {
        if (auto self = weak.lock()) self->imageSavedToPhotosAlbum(image, error);
    });
}

// An empty optional means the picture was saved; an encoding failure and an album error both
// arrive here as text.
void CircleDownloadImageVC::imageSavedToPhotosAlbum(const platform::Image&,
                                                    const std::optional<std::string>& didFinishSavingWithError) {
    CLMsgBox::sharedInstance().showHUDTextOnly(
        AlbumSaveMessage::text(didFinishSavingWithError, kSavedMessage, kSaveFailedMessage), kMessageSeconds, view());
}
