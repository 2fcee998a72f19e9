/*
 * Sets up the shared strip reader with the screen's two sides swapped, so that pages are as wide
 * as the screen is high.
 */
#include "reader/views/VelkLandscapeReader.h"

#include "platform/device/Screen.h"

namespace {
StripReaderView::Shape landscapeShape() {
    const auto screen = platform::Screen::bounds();
    return {screen.height, screen.width, 1.0, 10, 0.05, false};
}
// Shares the screen's centre, so a quarter turn about it covers the screen exactly: a 400 by 800
// screen gives origin (-200, 200) and size 800 by 400.
platform::Rect landscapeFrame() {
    const auto screen = platform::Screen::bounds();
    return {screen.width / 2 - screen.height / 2, screen.height / 2 - screen.width / 2, screen.height, screen.width};
}
}  // namespace

VelkLandscapeReader::VelkLandscapeReader() : StripReaderView(landscapeFrame(), landscapeShape()) {}

std::shared_ptr<VelkLandscapeReader> VelkLandscapeReader::initWithIndexPath(IndexPath) {
    auto reader = std::make_shared<VelkLandscapeReader>();
    reader->setUp(true);
    return reader;
}
