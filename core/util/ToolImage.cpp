/*
 * Fills plain pictures through the free drawing helper and styles a button's border through its
 * layer.
 */
#include "core/util/Tool.h"

#include "core/util/UIImageButtonBgColor.h"
#include "platform/device/Screen.h"
#include "platform/ui/Button.h"

platform::Image Tool::imageWithColor(const platform::Color& color, platform::Size size) {
    // The leading :: picks the free function; without it the member would call itself without end.
    return ::imageWithColor(color, size);
}

platform::Image Tool::getBarImageWithColor(const platform::Color& color) {
    return ::imageWithColor(color, {platform::Screen::bounds().width, 64});
}

void Tool::getBtnBorderColor(platform::ui::Button& button, bool isSelect) {
    auto& layer = button.layer();
    layer.setMasksToBounds(true);
    layer.setBorderWidth(1);
    layer.setBorderColor(isSelect ? platform::Color::rgb(209, 238, 244) : platform::Color::rgb(150, 150, 150));
}
