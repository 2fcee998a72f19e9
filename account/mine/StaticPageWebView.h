#pragma once
// The web view of a fixed page (the about-us page, the disclaimer): below the navigation bar, as
// wide as the screen, transparent, and turning no text into links.
#include <memory>

namespace platform::ui {
class View;
class WebView;
}  // namespace platform::ui

std::shared_ptr<platform::ui::WebView> addStaticPageWebView(platform::ui::View& pageView);
