/*
 * Sizes the shared strip reader to the full screen with portrait proportions, and adds a double
 * tap that toggles its zoom.
 */
#include "reader/views/VelkBarTypeReader.h"

#include "platform/device/Screen.h"

namespace {
StripReaderView::Shape stripShape() {
    const auto screen = platform::Screen::bounds();
    return {screen.width, screen.height, screen.height / screen.width, 100, 0.1, true};
}
}  // namespace

VelkBarTypeReader::VelkBarTypeReader()
    : StripReaderView(platform::Rect{0, 0, platform::Screen::bounds().width, platform::Screen::bounds().height}, stripShape()) {}

std::shared_ptr<VelkBarTypeReader> VelkBarTypeReader::initWithIndexPath(IndexPath) {
    auto reader = std::make_shared<VelkBarTypeReader>();
    reader->setUp(false);
    return reader;
}

void VelkBarTypeReader::doubleTapReader(platform::Point location) {
    if (zoomScale() > 1.0) {
        setZoomScale(1.0, true);
        return;
    }
    // The half-screen rectangle keeps the tapped point at the same fraction of the view: with
    // offset 1000 and a tap at 1400 on an 800-high screen, it runs from 1200 to 1600, the tap
    // halfway down as before.
    const auto screen = platform::Screen::bounds();
    const double o = contentOffset().y;
    zoomToRect({location.x / 2, location.y / 2 + o / 2, screen.width / 2, screen.height / 2}, true);
}
