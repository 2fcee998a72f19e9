#pragma once
// The look of the sharing SDK's own screens (authorisation and edit screens with a navigation
// bar): black bar items and a bold black title over a light bar.
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/sdk/ShareSDK.h"

class AGViewDelegate : public platform::ShareViewDelegate {
public:
    // Called by the sharing SDK before one of its screens appears.
    void viewOnWillDisplay(platform::ui::ViewController& viewController, int shareType) override;
    // The bar background: the main screen's width × 64, filled with rgb(247, 245, 248).
    static platform::Image getBarImage();
    // An image of the size filled completely with the colour.
    static platform::Image imageWithColor(const platform::Color& color, const platform::Size& size);
};
