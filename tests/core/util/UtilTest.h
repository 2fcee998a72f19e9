#pragma once
#include <filesystem>
#include <string>

#include "platform/device/Device.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/sdk/AnalyticsSDK.h"
#include "platform/sdk/QQSDK.h"
#include "platform/sdk/WeChatSDK.h"
#include "tests/support/TestEnvironment.h"

// PlatformTest with the device and the SDK stand-ins back at their defaults, and helpers to put
// resources in front of the shipped ones (the home folder's overlay) or to replace them all.
class UtilTest : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        platform::Device::resetForTesting();
        platform::AnalyticsSDK::resetForTesting();
        platform::QQSDK::resetForTesting();
        platform::WeChatSDK::resetForTesting();
    }
    void TearDown() override {
        platform::Bundle::setResourcesDir({});
        platform::Device::resetForTesting();
        platform::AnalyticsSDK::resetForTesting();
        platform::QQSDK::resetForTesting();
        platform::WeChatSDK::resetForTesting();
        PlatformTest::TearDown();
    }

    // Writes a property-list resource into the overlay, where it wins over the shipped one.
    static void overlayResource(const std::string& name, const platform::Value& value) {
        ASSERT_TRUE(platform::PropertyList::writeFile(platform::HomeFolder::resourceOverlay() / (name + ".plist"), value));
    }
    static void overlayRawResource(const std::string& name, const std::string& bytes) {
        std::filesystem::create_directories(platform::HomeFolder::resourceOverlay());
        ASSERT_TRUE(platform::writeFileAtomically(platform::HomeFolder::resourceOverlay() / (name + ".plist"), bytes));
    }
    // Points the shipped resources at an empty folder, so that only the overlay remains.
    void withoutShippedResources() {
        platform::Bundle::setResourcesDir(emptyResources_.path());
    }
    static bool logged(const std::string& part) {
        for (const auto& line : platform::Log::captured()) {
            if (line.find(part) != std::string::npos) return true;
        }
        return false;
    }

private:
    testsupport::TempDir emptyResources_;
};
