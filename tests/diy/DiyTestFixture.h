#pragma once
// A key window the size of a 375 × 667 point phone screen at scale 2, over a fresh application, for
// the editor's panels; the screen and the device model are put back after each test.
#include <cmath>
#include <memory>

#include "platform/device/Device.h"
#include "platform/device/Screen.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "tests/support/TestEnvironment.h"

namespace diytest {

class PanelTest : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        testsupport::PlatformTest::SetUp();
        platform::Screen::setBounds(375, 667);
        platform::Screen::setScale(2);
        platform::ui::Application::shared().resetForTesting();
        window = std::make_shared<platform::ui::Window>(platform::ui::Rect{0, 0, 375, 667});
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        window.reset();
        platform::ui::Application::shared().resetForTesting();
        platform::Device::resetForTesting();
        testsupport::PlatformTest::TearDown();
    }

    // A picture of `size` points at `scale`: the left half red, the right half blue.
    static platform::Image halves(platform::Size size, double scale = 1.0) {
        platform::GraphicsContext ctx(size, true, scale);
        ctx.fillRect({0, 0, size.width / 2, size.height}, platform::Color::rgb(255, 0, 0));
        ctx.fillRect({size.width / 2, 0, size.width / 2, size.height}, platform::Color::rgb(0, 0, 255));
        return ctx.image();
    }

    // Whether two colours agree within a rounding of the drawing.
    static bool closeTo(const platform::Color& a, const platform::Color& b) {
        return std::abs(a.red - b.red) < 0.03 && std::abs(a.green - b.green) < 0.03 && std::abs(a.blue - b.blue) < 0.03;
    }

    std::shared_ptr<platform::ui::Window> window;
};

}  // namespace diytest
