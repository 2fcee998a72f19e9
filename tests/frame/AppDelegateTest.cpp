/*
 * Checks how the running application's delegate is found, how it hands over the completion handler
 * of a background URL session, and how application events travel to it. The fixture supplies a
 * delegate that has not launched yet; tests that need another one install it on the shared
 * application first. The completion handler lives in a single slot: setting it overwrites, taking
 * it empties the slot, and asking whether there is one changes nothing.
 */
#include <atomic>
#include <thread>
#include <vector>

#include "tests/frame/FrameTestFixture.h"

namespace {

using frametest::FrameTest;

TEST_F(FrameTest, CurrentAppDelegateIsTheApplicationsDelegate) {
    EXPECT_EQ(currentAppDelegate(), appDelegate);
    EXPECT_EQ(currentAppDelegate()->window(), window);
    EXPECT_TRUE(appDelegate->viewDelegate());
    EXPECT_FALSE(appDelegate->isFirstLoadApp());
    EXPECT_FALSE(appDelegate->nav);
    EXPECT_FALSE(appDelegate->tabBarVC);
    EXPECT_FALSE(appDelegate->launchImageVC);
    EXPECT_TRUE(appDelegate->bigBookId.empty());

    // A delegate of an unrelated type. The lookup must answer null for it rather than treat it as
    // an AppDelegate.
    struct OtherDelegate : platform::ui::ApplicationDelegate {
        std::shared_ptr<platform::ui::Window> window() const override { return nullptr; }
    };
    platform::ui::Application::shared().setDelegate(std::make_shared<OtherDelegate>());
    EXPECT_EQ(currentAppDelegate(), nullptr);
}

TEST_F(FrameTest, BackgroundCompletionHandlerHasOneTaker) {
    std::atomic<int> calls{0};
    appDelegate->setBackgroundURLSessionCompletionHander([&] { ++calls; });
    EXPECT_TRUE(appDelegate->hasBackgroundURLSessionCompletionHander());

    // Eight threads race for one handler, so both counters are atomic. Taking must read and empty
    // the slot in one step; otherwise two threads could get the same handler and run it twice.
    std::atomic<int> taken{0};
    std::vector<std::thread> takers;
    for (int t = 0; t < 8; ++t) {
        // The shared pointer is copied into each thread, which then keeps the delegate alive by
        // itself.
        takers.emplace_back([&, delegate = appDelegate] {
            if (auto handler = delegate->takeBackgroundURLSessionCompletionHander()) {
                ++taken;
                handler();
            }
        });
    }
    for (auto& t : takers) t.join();
    EXPECT_EQ(taken.load(), 1);
    EXPECT_EQ(calls.load(), 1);
    EXPECT_FALSE(appDelegate->hasBackgroundURLSessionCompletionHander());
    EXPECT_FALSE(appDelegate->takeBackgroundURLSessionCompletionHander());
}

TEST_F(FrameTest, NewerBackgroundCompletionHandlerReplacesTheOlder) {
    int first = 0, second = 0;
    appDelegate->setBackgroundURLSessionCompletionHander([&] { ++first; });
    appDelegate->setBackgroundURLSessionCompletionHander([&] { ++second; });
    // The replaced handler is dropped without being called, so the first counter stays at 0.
    appDelegate->takeBackgroundURLSessionCompletionHander()();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

// Application events reach a delegate that implements them.
TEST_F(FrameTest, ApplicationEventsReachTheDelegate) {
    // Overrides two callbacks and leaves the rest to AppDelegate.
    struct Recorder : AppDelegate {
        std::vector<std::string> events;
        bool applicationOpenURL(platform::ui::Application&, const std::string& url, const std::string& source,
                                const platform::Value&) override {
            events.push_back("open " + url + " " + source);
            return true;
        }
        void applicationHandleEventsForBackgroundURLSession(platform::ui::Application&, const std::string& id,
                                                            std::function<void()> handler) override {
            events.push_back("session " + id);
            setBackgroundURLSessionCompletionHander(std::move(handler));
        }
    };
    auto recorder = std::make_shared<Recorder>();
    platform::ui::Application::shared().setDelegate(recorder);
    EXPECT_TRUE(platform::ui::ApplicationEvents::openURL("app://x", "com.example"));
    EXPECT_TRUE(platform::ui::ApplicationEvents::openURLWithOptions("app://y"));
    // This older form is not overridden here, so the answer is false and no event is recorded.
    EXPECT_FALSE(platform::ui::ApplicationEvents::handleOpenURL("app://z"));
    bool done = false;
    platform::ui::ApplicationEvents::handleEventsForBackgroundURLSession("bg", [&] { done = true; });
    // The form with options passes no source here, hence the trailing space in the second entry.
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"open app://x com.example", "open app://y ", "session bg"}));
    // The session's handler was stored, not run, on arrival. It runs when it is taken and called.
    recorder->takeBackgroundURLSessionCompletionHander()();
    EXPECT_TRUE(done);
}

}  // namespace
