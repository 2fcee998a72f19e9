/*
 * Draws two pictures in memory, hands one to the camera, and fills an empty photo album with both
 * as JPEGs. The camera is set on each call, before the album is looked at, while the album is
 * written only when it holds no pictures. Saving answers through a callback, so each save runs the
 * main loop until the album answers or the time is up; setUpSamplePhotos therefore needs a main
 * loop it may run.
 */
#include "app/SamplePhotos.h"

#include <optional>

#include "platform/device/PhotoAlbum.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/runtime/MainLoop.h"
#include "platform/ui/ImagePickerController.h"

namespace {

using platform::Color;

// A sunset over hills, 640 × 480 pixels.
platform::Image sunset() {
    platform::GraphicsContext ctx({640, 480}, true, 1);
    // The bands start 26 apart but are 27 high, so each covers the seam of the one before; the
    // last runs from 286 to 313.
    for (int band = 0; band < 12; ++band)
        ctx.fillRect({0, band * 26.0, 640, 27}, Color::rgb(250 - band * 6, 150 - band * 8, 90 + band * 8));
    ctx.fillPath(platform::BezierPath::oval({380, 150, 120, 120}), Color::rgb(255, 214, 102));
    ctx.fillPath(platform::BezierPath::oval({-120, 300, 520, 360}), Color::rgb(62, 92, 64));
    ctx.fillPath(platform::BezierPath::oval({240, 330, 560, 320}), Color::rgb(44, 70, 50));
    return ctx.image();
}

// A meadow under a blue sky with a title, 480 × 480 pixels.
platform::Image meadow() {
    platform::GraphicsContext ctx({480, 480}, true, 1);
    ctx.fillRect({0, 0, 480, 300}, Color::rgb(120, 180, 240));
    ctx.fillRect({0, 300, 480, 180}, Color::rgb(110, 180, 90));
    ctx.fillPath(platform::BezierPath::oval({60, 60, 160, 70}), Color::white());
    platform::TextStyle centred;
    centred.alignment = platform::TextStyle::Alignment::Center;
    ctx.drawText("相册示例", platform::Font::boldSystemFontOfSize(48), Color::rgb(40, 60, 40), {0, 360, 480, 80}, centred);
    return ctx.image();
}

// Saves the bytes into the album and waits for the answer.
std::optional<std::string> save(std::string bytes, const std::string& extension) {
    bool done = false;
    std::optional<std::string> error;
    platform::PhotoAlbum::savePicture(std::move(bytes), extension, [&](const std::optional<std::string>& e) {
        error = e;
        done = true;
    });
    if (!platform::MainLoop::instance().runUntil([&] { return done; }, 30)) return "the album did not answer";
    // Empty when the album reported no error, which the caller reads as saved.
    return error;
}

}  // namespace

bool setUpSamplePhotos(std::string& error) {
    const platform::Image upright = sunset();
    const platform::Image second = meadow();
    platform::ui::ImagePickerController::setCameraPicture(second);
    if (!platform::PhotoAlbum::savedPictures().empty()) return true;
    // Stored a quarter turn to the left; orientation 6 asks for a quarter turn to the right.
    auto sideways = platform::ImageCodec::encodeJPEG(platform::ImageCodec::applyOrientation(upright, 8), 0.85);
    auto plain = platform::ImageCodec::encodeJPEG(second, 0.85);
    // Both are encoded before either is saved, so a failed encoding leaves the album empty.
    if (!sideways || !plain) {
        error = "the sample photos could not be encoded";
        return false;
    }
    // The EXIF mark goes on the bytes whose pixels were turned: the 640 × 480 sunset is stored as
    // 480 × 640 and shown upright again.
    const std::string photos[] = {platform::ImageCodec::withExifOrientation(*sideways, 6), *plain};
    for (const std::string& photo : photos) {
        if (auto e = save(photo, "jpg")) {
            error = "the sample photos could not be saved: " + *e;
            return false;
        }
    }
    return true;
}
