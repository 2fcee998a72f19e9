/*
 * Shows either a camera screen or an album grid and hands the chosen picture to the delegate.
 * loadView picks the screen from shownSourceType and wires its controls to cancel, takePicture and
 * pickImageAtIndex; the last two both finish in answer. The camera's picture is shared by the
 * whole process and guarded by a mutex, while the grid and the decoding flag belong to one picker.
 */
#include "platform/ui/ImagePickerController.h"

#include <mutex>

#include "platform/device/Screen.h"
#include "platform/ui/AlbumAsset.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutCallbackView.h"
#include "platform/ui/PhotoGridView.h"
#include "platform/ui/View.h"

namespace platform::ui {
namespace {

std::mutex& cameraMutex() {
    static std::mutex m;
    return m;
}

// Callers must hold cameraMutex while they use the reference.
platform::Image& cameraPictureSlot() {
    static platform::Image picture;
    return picture;
}

std::shared_ptr<Button> textButton(const std::string& title, const Color& color) {
    auto button = std::make_shared<Button>();
    button->setTitle(title, ControlStates::Normal);
    button->setTitleColor(color, ControlStates::Normal);
    return button;
}

}  // namespace

bool ImagePickerController::isSourceTypeAvailable(SourceType type) {
    return type != SourceType::Camera || !cameraPicture().isNull();
}

void ImagePickerController::setCameraPicture(platform::Image picture) {
    std::lock_guard<std::mutex> lock(cameraMutex());
    cameraPictureSlot() = std::move(picture);
}

// The returned copy is made under the lock, so the caller can use it after the lock is released.
platform::Image ImagePickerController::cameraPicture() {
    std::lock_guard<std::mutex> lock(cameraMutex());
    return cameraPictureSlot();
}

void ImagePickerController::resetForTesting() { setCameraPicture({}); }

// Worked out afresh on each call, so it can change when the camera's picture is set or cleared,
// though a screen already built stays as it is.
ImagePickerController::SourceType ImagePickerController::shownSourceType() const {
    return isSourceTypeAvailable(sourceType_) ? sourceType_ : SourceType::PhotoLibrary;
}

void ImagePickerController::loadView() {
    auto root = std::make_shared<LayoutCallbackView>(Rect{0, 0, Screen::bounds().width, Screen::bounds().height});
    setView(root);
    // The controls' handlers hold the picker weakly. A strong reference would form a cycle, as the
    // picker holds the view, the view its buttons and the buttons their handlers.
    std::weak_ptr<ImagePickerController> weak = std::static_pointer_cast<ImagePickerController>(shared_from_this());
    // Wraps a member function as a control handler that does nothing once the picker is gone.
    auto onTap = [weak](void (ImagePickerController::*action)()) {
        return [weak, action](Control&) {
            if (auto self = weak.lock()) ((*self).*action)();
        };
    };
    if (shownSourceType() == SourceType::Camera) {
        root->setBackgroundColor(Color::black());
        auto preview = std::make_shared<ImageView>();
        preview->setContentMode(ContentMode::ScaleAspectFit);
        preview->setImage(cameraPicture());
        auto cancel = textButton("取消", Color::white());
        cancel->addTarget(weak, "cancel", onTap(&ImagePickerController::cancel), ControlEvent::TouchUpInside);
        auto shutter = textButton("拍照", Color::black());
        shutter->setBackgroundColor(Color::white());
        // Half of the 66 point side set in the layout below, which makes the button a circle;
        // change the two together.
        shutter->layer().setCornerRadius(33);
        shutter->addTarget(weak, "takePicture", onTap(&ImagePickerController::takePicture), ControlEvent::TouchUpInside);
        root->addSubview(preview);
        root->addSubview(cancel);
        root->addSubview(shutter);
        // On a 320 by 480 screen the preview spans 40 to 384, the shutter sits at x 127 from 399
        // to 465, and cancel runs from 408 to 456. Both buttons are thus centred on 432, 48 above
        // the bottom.
        root->setLayout([preview, cancel, shutter](View& v) {
            const Rect b = v.bounds();
            preview->setFrame({0, 40, b.width(), b.height() - 136});
            cancel->setFrame({10, b.height() - 72, 60, 48});
            shutter->setFrame({b.width() / 2 - 33, b.height() - 81, 66, 66});
        });
        // Leaves grid_ unset, which makes pickImageAtIndex do nothing on the camera screen.
        return;
    }
    root->setBackgroundColor(Color::white());
    auto bar = std::make_shared<View>();
    bar->setBackgroundColor(Color::rgb(248, 248, 248));
    auto title = std::make_shared<Label>();
    title->setText("照片");
    title->setFont(Font::boldSystemFontOfSize(17));
    title->setTextAlignment(TextAlignment::Center);
    auto cancel = textButton("取消", Color::rgb(0, 122, 255));
    cancel->addTarget(weak, "cancel", onTap(&ImagePickerController::cancel), ControlEvent::TouchUpInside);
    bar->addSubview(title);
    bar->addSubview(cancel);
    grid_ = std::make_shared<PhotoGridView>(Rect{});
    root->addSubview(grid_);
    root->addSubview(bar);
    // The title is inset by 70 on both sides, so it stays centred and clear of the cancel button,
    // which starts 60 from the right edge.
    root->setLayout([bar, title, cancel, grid = grid_](View& v) {
        const Rect b = v.bounds();
        bar->setFrame({0, 0, b.width(), 64});
        title->setFrame({70, 20, b.width() - 140, 44});
        cancel->setFrame({b.width() - 60, 20, 52, 44});
        grid->setFrame({0, 64, b.width(), b.height() - 64});
    });
    grid_->setAssets(AlbumAsset::allAssets());
    grid_->setCellTapped([weak](std::size_t index) {
        if (auto self = weak.lock()) self->pickImageAtIndex(index);
    });
}

void ImagePickerController::takePicture() {
    // Checked again at the tap, since the camera's picture may have been cleared after the screen
    // was built.
    if (shownSourceType() != SourceType::Camera) return;
    answer(cameraPicture());
}

void ImagePickerController::pickImageAtIndex(std::size_t index) {
    // Called for its side effect: the grid is created in loadView, and a pick may be asked for
    // before the view has been shown.
    view();
    // One decode at a time: a second tap while picking_ is set is dropped, not queued.
    if (!grid_ || index >= grid_->assets().size() || picking_) return;
    picking_ = true;
    // Decoding doesn't keep the picker alive; if it is released meanwhile, the result is discarded
    // and the delegate hears nothing.
    std::weak_ptr<ImagePickerController> weak = std::static_pointer_cast<ImagePickerController>(shared_from_this());
    AlbumAsset::loadFullResolutionImages({grid_->assets()[index]}, [weak](std::vector<platform::ImageCodec::Result> results) {
        auto self = weak.lock();
        if (!self) return;
        // Cleared before the answer, so the delegate can start another pick from within its
        // callback.
        self->picking_ = false;
        self->answer(results.empty() ? platform::Image() : results.front().image);
    });
}

// A null picture gives an empty map, so the delegate is told even when decoding fails. There is no
// editing step: with editing allowed, the same picture goes under both keys.
void ImagePickerController::answer(const platform::Image& picture) {
    ImagePickerMediaInfo info;
    if (!picture.isNull()) {
        info[kOriginalImage] = picture;
        if (allowsEditing_) info[kEditedImage] = picture;
    }
    // The delegate may let go of the picker during the call; this holds it until the call returns.
    auto keep = shared_from_this();
    if (auto d = delegate()) d->imagePickerController(*this, info);
}

void ImagePickerController::cancel() {
    auto keep = shared_from_this();
    if (auto d = delegate()) d->imagePickerControllerDidCancel(*this);
}

}  // namespace platform::ui
