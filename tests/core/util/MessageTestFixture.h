#pragma once
#include <memory>

#include "platform/device/Screen.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/Application.h"
#include "tests/platform/ui/UITestFixture.h"

// The UI fixture with a 320 × 568 main screen, an application delegate that owns the test's window
// and the fixed-advance text measurer.
class MessageTest : public uitest::UITest {
protected:
    struct Delegate : platform::ui::ApplicationDelegate {
        std::shared_ptr<platform::ui::Window> main;
        std::shared_ptr<platform::ui::Window> window() const override { return main; }
    };

    void SetUp() override {
        UITest::SetUp();
        platform::Screen::setBounds(320, 568);
        platform::TextMeasurer::setShared(nullptr);
        delegate = std::make_shared<Delegate>();
        delegate->main = window;
        platform::ui::Application::shared().setDelegate(delegate);
    }
    void TearDown() override {
        delegate.reset();
        platform::Screen::reset();
        platform::TextMeasurer::setShared(nullptr);
        UITest::TearDown();
    }
    // Moves the clock on and runs what falls due.
    static void wait(double seconds) {
        advance(seconds);
        platform::MainLoop::instance().runPending();
    }

    std::shared_ptr<Delegate> delegate;
};
