#pragma once
#include <chrono>
#include <ctime>
#include <string>
#include <vector>

#include "core/log/LoggerManager.h"
#include "core/store/CacheManager.h"
#include "core/store/GlobalUserInfo.h"
#include "platform/device/Device.h"
#include "platform/runtime/Clock.h"
#include "tests/support/TestEnvironment.h"

namespace logtest {

// A fresh home folder and a logger that starts uninitialised; everything it queued has run before
// the home folder goes.
class LoggerTest : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        LoggerManager::resetForTesting();
        platform::Device::resetForTesting();
        GlobalUserInfo::resetForTesting();
    }
    void TearDown() override {
        LoggerManager::resetForTesting();
        platform::Device::resetForTesting();
        PlatformTest::TearDown();
    }

    // Stores a record made at the current manual time and waits until it is written.
    static void store(const std::string& message, long long level = 1) {
        LoggerManager::saveLogWithFormat(message, level);
        LoggerManager::waitUntilIdle();
    }

    static std::vector<std::string> storedMessages() {
        std::vector<std::string> messages;
        for (const auto& log : LoggerManager::storedLogs()) messages.push_back(log->message);
        return messages;
    }

    static void signIn(const std::string& uid, const std::string& loginToken) {
        auto& user = GlobalUserInfo::sharedInstance();
        user.setUid(uid);
        user.setLoginToken(loginToken);
    }

    // A wall time given in UTC.
    static platform::Clock::WallTime utc(int year, int month, int day, int hour, int minute, int second) {
        std::tm tm{};
        tm.tm_year = year - 1900;
        tm.tm_mon = month - 1;
        tm.tm_mday = day;
        tm.tm_hour = hour;
        tm.tm_min = minute;
        tm.tm_sec = second;
        return std::chrono::system_clock::from_time_t(timegm(&tm));
    }
};

}  // namespace logtest
