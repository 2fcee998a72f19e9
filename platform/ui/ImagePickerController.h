#pragma once
#include <cstddef>
#include <map>
#include <memory>
#include <string>

#include "platform/graphics/Image.h"
#include "platform/ui/ViewController.h"

namespace platform::ui {

class ImagePickerController;
class PhotoGridView;

// What a picker answers: the picture under "UIImagePickerControllerOriginalImage" and, when
// editing is allowed, the edited one under "UIImagePickerControllerEditedImage". Empty when the
// picture could not be had.
using ImagePickerMediaInfo = std::map<std::string, platform::Image>;

class ImagePickerControllerDelegate {
public:
    virtual ~ImagePickerControllerDelegate() = default;
    virtual void imagePickerController(ImagePickerController& picker, const ImagePickerMediaInfo& info) {
        (void)picker;
        (void)info;
    }
    virtual void imagePickerControllerDidCancel(ImagePickerController& picker) { (void)picker; }
};

// The system's picture picker, presented modally by the screen that wants a picture; it never
// dismisses itself (its delegate does). From the camera it shows what the camera sees with "取消" and
// "拍照"; "拍照" answers the camera's picture, which the program entry or a test sets (a device with
// none set has no camera, and a camera picker then shows the library). From the library or the
// saved photos it shows the album's pictures as a grid (a cell's tag is its position + 1) under "照片"
// with "取消"; a tap on one decodes it off the main loop and answers it (upright, within the pixel
// budget; an empty answer for a file that is not a picture). Tests pick with `takePicture`,
// `pickImageAtIndex` and `cancel`.
class ImagePickerController : public ViewController {
public:
    enum class SourceType { PhotoLibrary, Camera, SavedPhotosAlbum };
    static constexpr const char* kOriginalImage = "UIImagePickerControllerOriginalImage";
    static constexpr const char* kEditedImage = "UIImagePickerControllerEditedImage";

    static bool isSourceTypeAvailable(SourceType type);
    // What the camera takes; the null picture leaves the device without a camera.
    static void setCameraPicture(platform::Image picture);
    static platform::Image cameraPicture();
    static void resetForTesting();

    SourceType sourceType() const { return sourceType_; }
    void setSourceType(SourceType type) { sourceType_ = type; }
    // The source shown: the library when the camera was asked for on a device without one.
    SourceType shownSourceType() const;
    bool allowsEditing() const { return allowsEditing_; }
    void setAllowsEditing(bool allows) { allowsEditing_ = allows; }
    void setDelegate(std::weak_ptr<ImagePickerControllerDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<ImagePickerControllerDelegate> delegate() const { return delegate_.lock(); }

    void loadView() override;

    // What the buttons and cells do.
    void takePicture();
    void pickImageAtIndex(std::size_t index);
    void cancel();
    // The library grid (none from the camera).
    std::shared_ptr<PhotoGridView> photoGrid() const { return grid_; }

private:
    void answer(const platform::Image& picture);

    SourceType sourceType_ = SourceType::PhotoLibrary;
    bool allowsEditing_ = false;
    bool picking_ = false;  // a library picture is being decoded
    std::weak_ptr<ImagePickerControllerDelegate> delegate_;
    std::shared_ptr<PhotoGridView> grid_;
};

}  // namespace platform::ui
