/*
 * Keeps the background-transfer completion handler behind one mutex, so that storing, taking and
 * testing it may happen on different threads, and finds the running delegate by casting the
 * application's own.
 */
#include "frame/AppDelegate.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

AppDelegate::AppDelegate() : viewDelegate_(std::make_shared<AGViewDelegate>()) {}

AppDelegate::~AppDelegate() = default;

void AppDelegate::setBackgroundURLSessionCompletionHander(std::function<void()> handler) {
    std::function<void()> dropped;
    {
        std::lock_guard lock(handlerMutex_);
        // Moved into a local declared outside the block, because a captured object's destructor
        // that called back here would lock the same non-recursive mutex again.
        dropped = std::move(backgroundURLSessionCompletionHander_);
        backgroundURLSessionCompletionHander_ = std::move(handler);
    }
    // `dropped` is destroyed outside the lock: its captures may do anything.
}

std::function<void()> AppDelegate::takeBackgroundURLSessionCompletionHander() {
    std::lock_guard lock(handlerMutex_);
    std::function<void()> handler = std::move(backgroundURLSessionCompletionHander_);
    // A moved-from `std::function` has an unspecified value; only this assignment guarantees that
    // the next taker gets an empty one.
    backgroundURLSessionCompletionHander_ = nullptr;
    return handler;
}

bool AppDelegate::hasBackgroundURLSessionCompletionHander() const {
    std::lock_guard lock(handlerMutex_);
    return static_cast<bool>(backgroundURLSessionCompletionHander_);
}

std::shared_ptr<AppDelegate> currentAppDelegate() {
    return std::dynamic_pointer_cast<AppDelegate>(platform::ui::Application::shared().delegate());
}
