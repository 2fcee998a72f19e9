#pragma once
// The application's own pictures through the real loader: the shipped resources folder, an empty
// overlay in a temporary home, and the default phone screen again after each test.
#include <ostream>
#include <string>

#include "platform/device/Device.h"
#include "platform/device/Screen.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageCodec.h"
#include "tests/support/TestEnvironment.h"

namespace platform {
inline void PrintTo(const Size& s, std::ostream* os) { *os << s.width << " x " << s.height; }
}  // namespace platform

namespace resourcestest {

class PictureTest : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        platform::ImageCodec::installNamedLoader();
    }
    void TearDown() override {
        platform::Image::setNamedLoader({});
        platform::Device::resetForTesting();
        platform::Screen::reset();
        PlatformTest::TearDown();
    }

    // A screen of the given size in points, scale and model ("iPhone" or "iPad").
    static void useScreen(double width, double height, double scale, const std::string& model) {
        platform::Screen::setBounds(width, height);
        platform::Screen::setScale(scale);
        platform::Device::setModel(model);
    }
};

}  // namespace resourcestest
