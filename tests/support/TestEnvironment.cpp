#include "tests/support/TestEnvironment.h"

#include <cstdlib>
#include <ctime>
#include <unistd.h>

#include "platform/device/NetworkLink.h"
#include "platform/device/Screen.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/Log.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/WorkerPool.h"

namespace testsupport {
namespace fs = std::filesystem;

namespace {

// After the last test, the background work the tests started (log records being written, caches
// saved) finishes before the program ends: work still running while the program's static objects
// are destroyed would use them after they are gone. The main loop runs meanwhile, for work that
// waits on it.
class BackgroundWorkFinishes : public ::testing::Environment {
public:
    void TearDown() override {
        const bool finished =
            platform::MainLoop::instance().runUntil([] { return platform::WorkerPool::instance().isIdle(); }, 120);
        EXPECT_TRUE(finished) << "background work still running two minutes after the last test";
    }
};

// gtest owns the environments it is given.
[[maybe_unused]] const ::testing::Environment* const kBackgroundWorkFinishes =
    ::testing::AddGlobalTestEnvironment(new BackgroundWorkFinishes);

}  // namespace

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "comictest-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

std::chrono::system_clock::time_point fixedTestTime() {
    std::tm tm{};
    tm.tm_year = 2026 - 1900;
    tm.tm_mon = 2;
    tm.tm_mday = 14;
    tm.tm_hour = 15;
    tm.tm_min = 9;
    tm.tm_sec = 26;
    tm.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

void PlatformTest::SetUp() {
    std::string pattern = (fs::temp_directory_path() / "comichome-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    home_ = pattern;
    platform::HomeFolder::setRoot(home_);
    platform::Log::setQuiet(true);
    platform::Log::clearCaptured();
    platform::MainLoop::instance().adoptCurrentThread();
    platform::MainLoop::instance().reset();
    platform::Clock::useManual(fixedTestTime());
}

void PlatformTest::TearDown() {
    platform::MainLoop::instance().reset();
    platform::Clock::useReal();
    // The next test starts on the default screen, whatever screen this one chose, and connected.
    platform::Screen::reset();
    platform::NetworkLink::reset();
    std::error_code ec;
    fs::remove_all(home_, ec);
}

bool PlatformTest::runUntil(const std::function<bool()>& done, double timeoutSeconds) {
    return platform::MainLoop::instance().runUntil(done, timeoutSeconds);
}

}  // namespace testsupport
