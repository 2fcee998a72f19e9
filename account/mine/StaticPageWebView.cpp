/*
 * Creates the web view, adds it to the given page and returns it for the caller to load; the top
 * 64 points of the screen stay free.
 */
#include "account/mine/StaticPageWebView.h"

#include "platform/device/Screen.h"
#include "platform/graphics/Color.h"
#include "platform/ui/WebView.h"

namespace ui = platform::ui;

std::shared_ptr<ui::WebView> addStaticPageWebView(ui::View& pageView) {
    const auto screen = platform::Screen::bounds();
    auto web = ui::make<ui::WebView>(ui::Rect{0, 64, screen.width, screen.height - 64});
    web->setBackgroundColor(platform::Color::clear());
    web->setOpaque(false);
    web->setDataDetectorTypes(ui::WebView::DataDetectorNone);
    pageView.addSubview(web);
    return web;
}
