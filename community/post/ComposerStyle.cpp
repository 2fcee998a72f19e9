/*
 * Applies the composers' shared looks to the views handed in and stores camera pictures in the
 * album. styleTextView builds on frameLikeAField, so a change to the frame reaches the text views
 * as well.
 */
#include "community/post/ComposerStyle.h"

#include <optional>
#include <string>

#include "community/post/PhotoComposerVC.h"
#include "platform/device/PhotoAlbum.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/TextView.h"

namespace composer {

namespace {
// Quality of the album's copy of a camera picture.
constexpr double kAlbumCopyQuality = 0.9;
}  // namespace

void frameLikeAField(platform::ui::View& view) {
    view.layer().setBorderWidth(1);
    view.layer().setBorderColor(frameColour());
    view.layer().setCornerRadius(5);
}

void styleTextView(platform::ui::TextView& text) {
    text.setPlaceholder(PhotoComposerVC::kPlaceholder);
    text.setPlaceholderColor(platform::Color::rgb(206, 206, 206));
    text.setTextColor(ink());
    text.setFont(platform::Font::systemFontOfSize(16));
    text.setBackgroundColor(platform::Color::white());
    frameLikeAField(text);
}

void keepInPhotoAlbum(const platform::Image& picture) {
    // A picture that cannot be encoded yields no bytes and is skipped without a message; the empty
    // callback likewise drops the outcome of the save.
    if (auto bytes = platform::ImageCodec::encodeJPEG(picture, kAlbumCopyQuality)) {
        platform::PhotoAlbum::savePicture(std::move(*bytes), "jpg", [](const std::optional<std::string>&) {});
    }
}

}  // namespace composer
