/*
 * Prepares the small application that the editor and its panels run in, and takes it apart again
 * after a test. SetUp fixes the device and screen, then builds the window and the stack, so that
 * layouts and renders have known sizes. Tests push their screens above second, operate controls
 * with press and compare rendered pixels with near.
 */
#pragma once
// A 320 × 568 point phone screen at scale 2 with a navigation controller over two plain screens
// (indexes 0 and 1), the application's pictures from resources/, and a picture of four coloured
// quadrants.
#include <cmath>
#include <memory>

#include "platform/device/Device.h"
#include "platform/device/Screen.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/runtime/MainLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Control.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "tests/support/TestEnvironment.h"

namespace diytest {

namespace ui = platform::ui;
using platform::Color;

// Channels are fully on or off, so no two of these colours pass near with each other.
inline const Color kTopLeft = Color::rgb(255, 0, 0), kTopRight = Color::rgb(0, 255, 0), kBottomLeft = Color::rgb(0, 0, 255),
                   kBottomRight = Color::rgb(255, 255, 0);

class EditorScreenTest : public testsupport::PlatformTest {
protected:
    // Screen size and scale are set before the window and the controllers exist, so nothing is
    // laid out for another screen.
    void SetUp() override {
        testsupport::PlatformTest::SetUp();
        platform::Device::resetForTesting();
        platform::Screen::setBounds(320, 568);
        platform::Screen::setScale(2);
        platform::ImageCodec::installNamedLoader();
        ui::Application::shared().resetForTesting();
        window = std::make_shared<ui::Window>(ui::Rect{0, 0, 320, 568});
        window->makeKeyAndVisible();
        home = std::make_shared<ui::ViewController>();
        second = std::make_shared<ui::ViewController>();
        nav = ui::NavigationController::withRoot(home);
        nav->pushViewController(second, false);
        window->setRootViewController(nav);
    }
    // Delayed and pending work runs first, while the window and controllers are still alive; the
    // shared state is reset after they are released.
    void TearDown() override {
        platform::MainLoop::instance().advance(5);
        platform::MainLoop::instance().runPending();
        nav.reset();
        home.reset();
        second.reset();
        window.reset();
        ui::Application::shared().resetForTesting();
        platform::Image::setNamedLoader({});
        platform::Device::resetForTesting();
        testsupport::PlatformTest::TearDown();
    }

    // A `side` × `side` picture at scale 1: red top-left, green top-right, blue bottom-left, yellow
    // bottom-right.
    static platform::Image quadrants(double width, double height) {
        // At scale 1 a point is a pixel, so 100 × 180 gives quarters of 50 × 90 pixels.
        platform::GraphicsContext ctx({width, height}, true, 1);
        ctx.fillRect({0, 0, width / 2, height / 2}, kTopLeft);
        ctx.fillRect({width / 2, 0, width / 2, height / 2}, kTopRight);
        ctx.fillRect({0, height / 2, width / 2, height / 2}, kBottomLeft);
        ctx.fillRect({width / 2, height / 2, width / 2, height / 2}, kBottomRight);
        return ctx.image();
    }

    // Sends the action directly, without a touch or hit test. A null control fails the test but
    // leaves just this helper, not the caller.
    static void press(const std::shared_ptr<ui::Control>& control) {
        ASSERT_TRUE(control);
        control->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    }

    // Allows up to 5 steps of 255 per channel (5 / 255 is about 0.0196); alpha is not compared.
    static bool near(const Color& a, const Color& b) {
        return std::abs(a.red - b.red) < 0.02 && std::abs(a.green - b.green) < 0.02 && std::abs(a.blue - b.blue) < 0.02;
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> home, second;
    std::shared_ptr<ui::NavigationController> nav;
};

}  // namespace diytest
