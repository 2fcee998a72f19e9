#include <algorithm>
#include <cmath>
#include <limits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>
#include <sys/stat.h>

#include "platform/device/Device.h"
#include "platform/device/DeviceIdentifiers.h"
#include "platform/device/Screen.h"
#include "platform/device/StatusBar.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/runtime/NotificationCenter.h"
#include "tests/support/TestEnvironment.h"

using platform::Device;
using platform::DeviceIdentifiers;
namespace fs = std::filesystem;

class DeviceTest : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        Device::resetForTesting();
    }
    void TearDown() override {
        Device::resetForTesting();
        PlatformTest::TearDown();
    }
    static fs::path identifiersFile() { return platform::HomeFolder::library() / "DeviceIdentifiers.plist"; }
};

TEST_F(DeviceTest, DefaultsPoseAsAPhone) {
    EXPECT_EQ(Device::model(), "iPhone");
    EXPECT_EQ(Device::machine(), "iPhone7,2");
    EXPECT_EQ(platform::Screen::bounds().width, 375);
    EXPECT_EQ(platform::Screen::bounds().height, 667);
    EXPECT_EQ(platform::Screen::scale(), 2);
    EXPECT_EQ(platform::StatusBar::dataNetworkIndicators(), std::vector<int>{5});
}

TEST_F(DeviceTest, SettingsTakeEffectAndResetRestoresTheDefaults) {
    Device::setModel("iPad");
    Device::setMachine("iPad3,4");
    Device::setSystemVersion("7.1");
    platform::Screen::setBounds(768, 1024);
    platform::Screen::setScale(1);
    platform::StatusBar::setNetworkType(0);
    EXPECT_EQ(Device::model(), "iPad");
    EXPECT_EQ(Device::machine(), "iPad3,4");
    EXPECT_EQ(Device::systemVersion(), "7.1");
    EXPECT_EQ(platform::Screen::bounds().height, 1024);
    EXPECT_TRUE(platform::StatusBar::dataNetworkIndicators().empty());
    Device::resetForTesting();
    EXPECT_EQ(Device::model(), "iPhone");
    EXPECT_EQ(platform::Screen::bounds().height, 667);
    EXPECT_EQ(platform::Screen::scale(), 2);
    EXPECT_EQ(platform::StatusBar::dataNetworkIndicators(), std::vector<int>{5});
}

// Each change posts one notification, which its observers see with the new orientation already
// readable; setting the orientation the device already has posts nothing.
TEST_F(DeviceTest, OrientationChangesPostOneNotificationEach) {
    using platform::DeviceOrientation;
    EXPECT_EQ(Device::orientation(), DeviceOrientation::Portrait);
    std::vector<DeviceOrientation> seen;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        Device::kOrientationDidChangeNotification, [&](const platform::Notification&) { seen.push_back(Device::orientation()); });
    EXPECT_TRUE(Device::setOrientation(3));
    Device::setOrientation(DeviceOrientation::LandscapeLeft);
    Device::setOrientation(DeviceOrientation::FaceDown);
    EXPECT_TRUE(Device::setOrientation(0));
    Device::setOrientation(DeviceOrientation::Portrait);
    EXPECT_EQ(seen, (std::vector<DeviceOrientation>{DeviceOrientation::LandscapeLeft, DeviceOrientation::FaceDown,
                                                    DeviceOrientation::Unknown, DeviceOrientation::Portrait}));
    // Reset puts portrait back without telling anyone.
    Device::setOrientation(DeviceOrientation::FaceUp);
    seen.clear();
    Device::resetForTesting();
    EXPECT_EQ(Device::orientation(), DeviceOrientation::Portrait);
    EXPECT_TRUE(seen.empty());
}

TEST_F(DeviceTest, OrientationsOutsideThePlatformsValuesAreRefused) {
    Device::setOrientation(platform::DeviceOrientation::LandscapeRight);
    int posted = 0;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        Device::kOrientationDidChangeNotification, [&](const platform::Notification&) { ++posted; });
    platform::Log::clearCaptured();
    for (int value : {-1, 7, 99, -2147483647 - 1}) {
        SCOPED_TRACE(value);
        EXPECT_FALSE(Device::setOrientation(value));
        EXPECT_EQ(Device::orientation(), platform::DeviceOrientation::LandscapeRight);
    }
    EXPECT_EQ(posted, 0);
    EXPECT_EQ(platform::Log::captured().size(), 4u);
}

TEST_F(DeviceTest, IdentifiersAreUpperCaseUUIDsStableAcrossLaunches) {
    auto idfa = DeviceIdentifiers::advertisingIdentifier();
    auto idfv = DeviceIdentifiers::identifierForVendor();
    EXPECT_TRUE(DeviceIdentifiers::isUUID(idfa)) << idfa;
    EXPECT_TRUE(DeviceIdentifiers::isUUID(idfv)) << idfv;
    EXPECT_NE(idfa, idfv);
    EXPECT_EQ(idfa[14], '4');  // version 4
    // A new launch in the same home folder reads the same values back.
    DeviceIdentifiers::forgetCached();
    platform::HomeFolder::setRoot(home());
    EXPECT_EQ(DeviceIdentifiers::advertisingIdentifier(), idfa);
    EXPECT_EQ(DeviceIdentifiers::identifierForVendor(), idfv);
    struct stat st{};
    ASSERT_EQ(::stat(identifiersFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(DeviceTest, AnotherInstallationHasOtherIdentifiers) {
    auto idfa = DeviceIdentifiers::advertisingIdentifier();
    testsupport::TempDir other;
    platform::HomeFolder::setRoot(other.path());
    EXPECT_NE(DeviceIdentifiers::advertisingIdentifier(), idfa);
    platform::HomeFolder::setRoot(home());
    EXPECT_EQ(DeviceIdentifiers::advertisingIdentifier(), idfa);
}

TEST_F(DeviceTest, AMalformedIdentifiersFileIsReplacedWithALogLine) {
    std::ofstream(identifiersFile()) << "<plist><dict>";
    DeviceIdentifiers::forgetCached();
    auto idfa = DeviceIdentifiers::advertisingIdentifier();
    EXPECT_TRUE(DeviceIdentifiers::isUUID(idfa));
    EXPECT_FALSE(platform::Log::captured().empty());
    DeviceIdentifiers::forgetCached();
    EXPECT_EQ(DeviceIdentifiers::advertisingIdentifier(), idfa);
}

TEST_F(DeviceTest, AMalformedIdentifiersFileIsKeptAsideBeforeNewIdentifiersAreStored) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"cut short", "<plist><dict><key>advertisingIdentifier</key><string>0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0"},
        {"no dictionary", platform::PropertyList::toXML(platform::Value::array({"a"}))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::HomeFolder::setRoot(home() / c.name);
        fs::create_directories(identifiersFile().parent_path());
        std::ofstream(identifiersFile(), std::ios::binary) << c.bytes;
        DeviceIdentifiers::forgetCached();
        EXPECT_TRUE(DeviceIdentifiers::isUUID(DeviceIdentifiers::advertisingIdentifier()));
        std::vector<fs::path> kept;
        for (const auto& entry : fs::directory_iterator(identifiersFile().parent_path())) {
            if (entry.path().filename().string().starts_with("DeviceIdentifiers.plist.damaged-"))
                kept.push_back(entry.path());
        }
        ASSERT_EQ(kept.size(), 1u);
        std::string bytes;
        ASSERT_TRUE(platform::readFile(kept.front(), bytes));
        EXPECT_EQ(bytes, c.bytes);
        EXPECT_TRUE(platform::PropertyList::readFile(identifiersFile()));
    }
}

TEST_F(DeviceTest, AStoredValueThatIsNoUUIDIsReplacedAndTheOtherKept) {
    auto idfv = DeviceIdentifiers::identifierForVendor();
    auto stored = platform::PropertyList::readFile(identifiersFile());
    ASSERT_TRUE(stored);
    (*stored)["advertisingIdentifier"] = "not-a-uuid";
    EXPECT_TRUE(platform::PropertyList::writeFile(identifiersFile(), *stored));
    DeviceIdentifiers::forgetCached();
    EXPECT_TRUE(DeviceIdentifiers::isUUID(DeviceIdentifiers::advertisingIdentifier()));
    EXPECT_EQ(DeviceIdentifiers::identifierForVendor(), idfv);
}

TEST_F(DeviceTest, AStoredIdentifierWithANulByteIsReplacedAndTheOtherKept) {
    auto idfv = DeviceIdentifiers::identifierForVendor();
    auto idfa = DeviceIdentifiers::advertisingIdentifier();
    std::string xml = platform::PropertyList::toXML(*platform::PropertyList::readFile(identifiersFile()));
    // A NUL byte in the middle of the stored advertising identifier.
    const auto at = xml.find(idfa);
    ASSERT_NE(at, std::string::npos);
    xml[at + 8] = '\0';
    std::ofstream(identifiersFile(), std::ios::binary) << xml;
    DeviceIdentifiers::forgetCached();
    const auto renewed = DeviceIdentifiers::advertisingIdentifier();
    EXPECT_TRUE(DeviceIdentifiers::isUUID(renewed)) << renewed;
    EXPECT_NE(renewed, idfa);
    EXPECT_EQ(DeviceIdentifiers::identifierForVendor(), idfv);
}

TEST_F(DeviceTest, UUIDsDiffer) {
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) seen.insert(DeviceIdentifiers::makeUUID());
    EXPECT_EQ(seen.size(), 100u);
    EXPECT_FALSE(DeviceIdentifiers::isUUID("0123456789ab-cdef-0123-4567-89abcdef0123"));
    EXPECT_FALSE(DeviceIdentifiers::isUUID("01234567-89ab-cdef-0123-456789abcdef"));  // lower case
    EXPECT_TRUE(DeviceIdentifiers::isUUID("01234567-89AB-CDEF-0123-456789ABCDEF"));
}

TEST_F(DeviceTest, FreeDiskSpaceComesFromTheHomeFoldersFileSystem) {
    // Other processes write to the same file system meanwhile: the reading must lie between the
    // space available just before and just after, give or take what they wrote. Capacity, or free
    // space including the blocks kept for the administrator, would be far off.
    const auto before = fs::space(home()).available;
    auto free = Device::freeDiskSpace();
    const auto after = fs::space(home()).available;
    ASSERT_TRUE(free);
    EXPECT_GT(*free, 0u);
    constexpr std::uintmax_t kSlack = 256ull << 20;
    EXPECT_GE(*free + kSlack, std::min(before, after));
    EXPECT_LE(*free, std::max(before, after) + kSlack);
    Device::setFreeDiskSpaceForTesting(1024);
    EXPECT_EQ(Device::freeDiskSpace(), 1024u);
}

TEST_F(DeviceTest, FreeDiskSpaceOfAVanishedHomeIsUnknownWithALogLine) {
    testsupport::TempDir other;
    auto gone = other.path() / "gone";
    platform::HomeFolder::setRoot(gone);
    fs::remove_all(gone);
    EXPECT_FALSE(Device::freeDiskSpace());
    EXPECT_FALSE(platform::Log::captured().empty());
    platform::HomeFolder::setRoot(home());
}

TEST_F(DeviceTest, TheBatteryLevelIsUnknownUntilMonitoringIsOnAndStaysWithinZeroToOne) {
    EXPECT_FALSE(Device::isBatteryMonitoringEnabled());
    Device::setBatteryLevel(0.19);
    EXPECT_EQ(Device::batteryLevel(), -1.0);
    Device::setBatteryMonitoringEnabled(true);
    EXPECT_DOUBLE_EQ(Device::batteryLevel(), 0.19);

    struct Case {
        double posed, read;
    };
    for (Case c : {Case{1.7, 1.0}, Case{-0.3, 0.0}, Case{0.5, 0.5}, Case{std::nan(""), 0.5},
                   Case{-std::numeric_limits<double>::infinity(), 0.0}}) {
        Device::setBatteryLevel(c.posed);
        EXPECT_DOUBLE_EQ(Device::batteryLevel(), c.read) << c.posed;
    }
    Device::resetForTesting();
    EXPECT_FALSE(Device::isBatteryMonitoringEnabled());
    Device::setBatteryMonitoringEnabled(true);
    EXPECT_DOUBLE_EQ(Device::batteryLevel(), 1.0);
}

TEST_F(DeviceTest, TheScreenBrightnessIsKeptWithinZeroToOneAndResetToHalf) {
    EXPECT_DOUBLE_EQ(platform::Screen::brightness(), 0.5);
    struct Case {
        double set, read;
    };
    for (Case c : {Case{0.8, 0.8}, Case{1.4, 1.0}, Case{-0.2, 0.0}, Case{std::nan(""), 0.0}, Case{0.0, 0.0},
                   Case{std::numeric_limits<double>::infinity(), 1.0}}) {
        platform::Screen::setBrightness(c.set);
        EXPECT_DOUBLE_EQ(platform::Screen::brightness(), c.read) << c.set;
    }
    Device::resetForTesting();
    EXPECT_DOUBLE_EQ(platform::Screen::brightness(), 0.5);
}
