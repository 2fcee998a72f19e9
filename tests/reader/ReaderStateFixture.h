#pragma once
// The reading state on the test platform, without a server: default settings written, the
// manager emptied before and after each test, downloads recorded.
#include <gtest/gtest.h>

#include "platform/device/StatusBar.h"
#include "tests/reader/ReaderStateSupport.h"
#include "tests/support/TestEnvironment.h"

namespace readertest {

class ReaderStateTest : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        platform::StatusBar::reset();
        manager().resetForTesting();
        writeDefaultSettings();
        downloads = recordingDownloads();
        delegate = std::make_shared<RecordingDelegate>();
    }
    void TearDown() override {
        manager().resetForTesting();
        ReaderDownloadManager::registerInstance(nullptr);
        platform::StatusBar::reset();
        PlatformTest::TearDown();
    }

    std::shared_ptr<RecordingReaderDownloadManager> downloads;
    std::shared_ptr<RecordingDelegate> delegate;
};

}  // namespace readertest
