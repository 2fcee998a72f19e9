#pragma once
#include <filesystem>

#include <gtest/gtest.h>

namespace testsupport {

// A fresh temporary home folder, the manual clock at a fixed local time, an empty main loop and a
// quiet log, for one test; everything is put back when the test ends.
class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::filesystem::path home() const { return home_; }
    // Runs the main loop until `done` or the real-time timeout.
    static bool runUntil(const std::function<bool()>& done, double timeoutSeconds = 5.0);

private:
    std::filesystem::path home_;
};

// A temporary directory removed on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
private:
    std::filesystem::path path_;
};

// 2026-03-14 15:09:26 local time, the manual clock's start in tests.
std::chrono::system_clock::time_point fixedTestTime();

}  // namespace testsupport
