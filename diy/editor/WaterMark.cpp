/*
 * Draws the background and then the mark over it into one bitmap context, and returns the null
 * picture when that context isn't valid.
 */
#include "diy/editor/WaterMark.h"

#include "platform/device/Screen.h"
#include "platform/graphics/GraphicsContext.h"

platform::Image imageWaterMarkWithBgImage(const platform::Image& bgImage, const platform::Image& waterImage,
                                          platform::Point waterImagePosition) {
    const auto bg = bgImage.size();
    platform::GraphicsContext ctx(bg, false, platform::Screen::scale());
    if (!ctx.isValid()) return {};
    ctx.drawImage(bgImage, {0, 0, bg.width, bg.height});
    const auto mark = waterImage.size();
    // A null mark leaves the plain background. A 50 × 20 mark on 300 × 200 with margins (10, 10)
    // starts at (240, 170).
    if (!waterImage.isNull())
        ctx.drawImage(waterImage, {bg.width - mark.width - waterImagePosition.x,
                                   bg.height - mark.height - waterImagePosition.y, mark.width, mark.height});
    return ctx.image();
}
