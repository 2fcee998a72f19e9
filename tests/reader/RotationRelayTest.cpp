// The rotation relay: device turns reach the reading screen only while the landscape reader is
// shown and only for the two landscape orientations.
#include "platform/device/Device.h"
#include "tests/reader/ReaderStateFixture.h"

namespace readertest {
namespace {

// Drives the relay from device orientation change to the delegate's recorded rotations. Each test
// starts with a two-chapter reading open at chapter 1, page 1. Orientations are set on the device,
// whose state is static, so it is reset before the reading opens and again on the way out.
class RotationRelayTest : public ReaderStateTest {
protected:
    void SetUp() override {
        ReaderStateTest::SetUp();
        platform::Device::resetForTesting();
        cacheChapterList(2);
        openReading(1, 1, delegate);
    }
    void TearDown() override {
        platform::Device::resetForTesting();
        ReaderStateTest::TearDown();
    }
};

TEST_F(RotationRelayTest, LandscapeTurnsGiveTheirAnglesOthersNothing) {
    EXPECT_TRUE(manager().readerSetup().setIsPortrait(false));
    manager().addLandscapeModeObserver();
    // Only 3 and 4 carry an angle. 3 comes round a second time after other values, and 0, 9 and -1
    // stand for numbers outside the usual orientations, which must be ignored as well.
    const std::vector<std::pair<int, std::optional<double>>> cases = {
        {3, CurrentReaderSetup::kHalfPi}, {1, std::nullopt}, {4, CurrentReaderSetup::kThreeHalvesPi},
        {2, std::nullopt},                {5, std::nullopt}, {6, std::nullopt},
        {3, CurrentReaderSetup::kHalfPi}, {0, std::nullopt}, {9, std::nullopt},
        {-1, std::nullopt},
    };
    for (const auto& [orientation, angle] : cases) {
        SCOPED_TRACE(orientation);
        delegate->rotations.clear();
        platform::Device::setOrientation(orientation);
        if (angle) {
            ASSERT_EQ(delegate->rotations.size(), 1u);
            EXPECT_DOUBLE_EQ(delegate->rotations[0], *angle);
        } else {
            EXPECT_TRUE(delegate->rotations.empty());
        }
    }
}

TEST_F(RotationRelayTest, NothingInPortraitOrWithoutTheObserver) {
    manager().addLandscapeModeObserver();
    platform::Device::setOrientation(3);  // portrait reading
    EXPECT_TRUE(delegate->rotations.empty());
    EXPECT_TRUE(manager().readerSetup().setIsPortrait(false));
    // Landscape alone is not enough: with the observer removed, 4 gives nothing. Adding it again
    // must yield exactly one rotation, so the earlier registration may not linger as a second one.
    manager().removeLandscapeModeObserver();
    platform::Device::setOrientation(4);
    EXPECT_TRUE(delegate->rotations.empty());
    manager().addLandscapeModeObserver();
    platform::Device::setOrientation(3);
    EXPECT_EQ(delegate->rotations.size(), 1u);
}

}  // namespace
}  // namespace readertest
