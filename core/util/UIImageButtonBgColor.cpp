/*
 * Draws pictures off screen: a plain colour fill of a given size, and an opaque redraw of an
 * existing picture.
 */
#include "core/util/UIImageButtonBgColor.h"

#include "platform/device/Screen.h"
#include "platform/graphics/GraphicsContext.h"

platform::Image buttonImageFromColor(const platform::Color& color) {
    auto screen = platform::Screen::bounds();
    return imageWithColor(color, {screen.width, screen.height});
}

platform::Image imageWithColor(const platform::Color& color, platform::Size size) {
    // At scale 1 a point is one pixel, so 320 × 64 points take 320 × 64 pixels whatever the
    // screen's scale.
    platform::GraphicsContext context(size, false, 1.0);
    if (!context.isValid()) return {};
    context.fillRect({0, 0, size.width, size.height}, color);
    return context.image();
}

platform::Image preRenderedImage(const platform::Image& image) {
    if (image.isNull()) return image;
    // An opaque picture at scale 1 already is what the drawing would make.
    if (image.isOpaque() && image.scale() == 1.0) return image;
    platform::Size size = image.size();
    platform::GraphicsContext context(size, true, 1.0);
    if (!context.isValid()) return {};
    context.drawImage(image, {0, 0, size.width, size.height});
    // Marked opaque at scale 1, the result takes the early return above if it is passed in again.
    return context.image().withOpaque(true);
}
