#pragma once
// The application delegate of the download screens' tests: it names their key window as the
// application's, so that what the screens show over the whole application (a toast) lands in it.
#include <memory>

#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

namespace screenstest {

class KeyWindowDelegate : public platform::ui::ApplicationDelegate {
public:
    explicit KeyWindowDelegate(std::weak_ptr<platform::ui::Window> window) : window_(std::move(window)) {}
    std::shared_ptr<platform::ui::Window> window() const override { return window_.lock(); }

    // Makes `window` the application's window until the application is reset.
    static void install(const std::shared_ptr<platform::ui::Window>& window) {
        platform::ui::Application::shared().setDelegate(std::make_shared<KeyWindowDelegate>(window));
    }

private:
    std::weak_ptr<platform::ui::Window> window_;
};

}  // namespace screenstest
