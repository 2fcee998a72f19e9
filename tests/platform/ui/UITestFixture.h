#pragma once
#include <memory>

#include "platform/runtime/MainLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "tests/support/TestEnvironment.h"

namespace uitest {

// A visible key window of 320 × 568 points over a fresh application, with the manual clock.
class UITest : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        testsupport::PlatformTest::SetUp();
        platform::ui::Application::shared().resetForTesting();
        window = std::make_shared<platform::ui::Window>(platform::ui::Rect{0, 0, 320, 568});
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        window.reset();
        platform::ui::Application::shared().resetForTesting();
        testsupport::PlatformTest::TearDown();
    }
    // Moves the clock on, firing timers (double-tap waits, animations, transitions).
    static void advance(double seconds) { platform::MainLoop::instance().advance(seconds); }

    std::shared_ptr<platform::ui::Window> window;
};

}  // namespace uitest
