/*
 * Checks the device helpers: screen class and font size, the iPad test, and sizes as text. Model,
 * screen bounds and free space are set to made-up values, then the helpers are asked again. The
 * device family comes before the screen height when the font size is chosen.
 */
#include "core/util/M2DeviceHelper.h"
#include "platform/device/Screen.h"
#include "tests/core/util/UtilTest.h"

class M2DeviceHelperTest : public UtilTest {};

TEST_F(M2DeviceHelperTest, ScreenClassesAndFontSizesByHeight) {
    struct Case { const char* model; double width, height; bool is4, is5, is6, is6Plus; double font; };
    // The heights must match exactly, so 480.5 or a landscape 375 belongs to no class and gets the
    // default 12. An iPad gets 16 whatever its height.
    const Case cases[] = {
        {"iPhone", 320, 480, true, false, false, false, 12},
        {"iPhone", 320, 568, false, true, false, false, 12},
        {"iPhone", 375, 667, false, false, true, false, 13},
        {"iPhone", 414, 736, false, false, false, true, 14},
        {"iPhone", 375, 812, false, false, false, false, 12},
        {"iPad", 375, 812, false, false, false, false, 16},
        {"iPad", 768, 1024, false, false, false, false, 16},
        {"iPad", 1024, 768, false, false, false, false, 16},
        {"iPhone", 667, 375, false, false, false, false, 12},  // landscape bounds
        {"iPhone", 320, 480.5, false, false, false, false, 12},
    };
    for (const auto& c : cases) {
        platform::Device::setModel(c.model);
        platform::Screen::setBounds(c.width, c.height);
        EXPECT_EQ(M2DeviceHelper::isIphone4Screen(), c.is4) << c.height;
        EXPECT_EQ(M2DeviceHelper::isIphone5Screen(), c.is5) << c.height;
        EXPECT_EQ(M2DeviceHelper::isIphone6Screen(), c.is6) << c.height;
        EXPECT_EQ(M2DeviceHelper::isIphone6PlusScreen(), c.is6Plus) << c.height;
        EXPECT_EQ(M2DeviceHelper::standardFontSystemSize(), c.font) << c.model << " " << c.height;
    }
}

TEST_F(M2DeviceHelperTest, DefaultScreenIsAnIphone6) {
    EXPECT_TRUE(M2DeviceHelper::isIphone6Screen());
    EXPECT_FALSE(M2DeviceHelper::isIpadSeries());
}

TEST_F(M2DeviceHelperTest, IpadFamilyByGenericModel) {
    struct Case { const char* model; bool ipad; };
    // The comparison heeds case and needs the whole word, though more text may follow it.
    const Case cases[] = {{"iPad", true}, {"iPad Simulator", true}, {"iPhone", false}, {"iPod touch", false},
                          {"iPa", false}, {"", false}, {"ipad", false}};
    for (const auto& c : cases) {
        platform::Device::setModel(c.model);
        EXPECT_EQ(M2DeviceHelper::isIpadSeries(), c.ipad) << c.model;
    }
}

TEST_F(M2DeviceHelperTest, SizeTexts) {
    struct Case { std::uint64_t bytes; const char* text; };
    // The unit is chosen before rounding: 1048575 bytes is still under one M and is shown as
    // 1024.0K. G is the largest unit, so 5 × 1024 G reads 5120.0G.
    const Case cases[] = {
        {0, "0B"},           {512, "512B"},       {1023, "1023B"},       {1024, "1.0K"},
        {1536, "1.5K"},      {1048575, "1024.0K"}, {1048576, "1.0M"},    {1073741823, "1024.0M"},
        {1073741824, "1.0G"}, {5ULL << 40, "5120.0G"},
    };
    for (const auto& c : cases) EXPECT_EQ(M2DeviceHelper::sizeString(c.bytes), c.text) << c.bytes;
}

TEST_F(M2DeviceHelperTest, FreeDiskSpaceText) {
    platform::Device::setFreeDiskSpaceForTesting(3ULL << 30);
    EXPECT_EQ(M2DeviceHelper::getFreeDiskSpace(), "3.0G");
    // Without a set value the result depends on the machine, so only its presence can be checked.
    platform::Device::setFreeDiskSpaceForTesting(std::nullopt);
    EXPECT_FALSE(M2DeviceHelper::getFreeDiskSpace().empty());
}

TEST_F(M2DeviceHelperTest, UnknownFreeSpaceReadsAsZero) {
    testsupport::TempDir other;
    platform::HomeFolder::setRoot(other.path() / "gone");
    // Removed after it becomes the root, so that there is no folder whose free space could be
    // read.
    std::filesystem::remove_all(other.path() / "gone");
    EXPECT_EQ(M2DeviceHelper::getFreeDiskSpace(), "0B");
    // Goes back to the fixture's folder before the temporary one is destroyed.
    platform::HomeFolder::setRoot(home());
}
