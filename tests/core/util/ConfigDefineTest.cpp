/*
 * Checks how the app's identity and analytics key are worked out from the device, the bundled
 * lists and the stored app type. Most tests first lay their own lists over the shipped ones, then
 * set a device model and read the result. The app type picks a pair in the key table and the
 * device family picks one key of that pair; a gap in the table gives an empty key and a log line.
 * The last test makes sure that reads and writes leave the shipped resources alone.
 */
#include <chrono>
#include <map>

#include "core/util/ConfigDefine.h"
#include "core/util/M2DeviceHelper.h"
#include "core/util/PListUtils.h"
#include "core/util/Tool.h"
#include "platform/device/DeviceIdentifiers.h"
#include "tests/core/util/UtilTest.h"

using platform::Value;
namespace fs = std::filesystem;

class ConfigDefineTest : public UtilTest {
protected:
    // A key table whose keys tell which pair and which family they are.
    static Value keyTable() {
        Value pairs = Value::object();
        for (const char* name : {"0", "2", "3", "4", "5", "other"}) {
            // The phone key comes first and the pad key second. With app type 2 an iPad must
            // therefore get "pad-2", so a wrong answer shows at once which choice failed.
            pairs[name] = Value::array({std::string("phone-") + name, std::string("pad-") + name});
        }
        return Value::object({{"umengKey", pairs}});
    }
    // The list laid over ComicConfig holds appType alone.
    static void setAppType(const Value& type) { overlayResource("ComicConfig", Value::object({{"appType", type}})); }
};

TEST_F(ConfigDefineTest, IdentityComesFromTheDeviceAndTheInformationList) {
    platform::Device::setMachine("iPhone8,1");
    platform::Device::setSystemVersion("9.3.5");
    EXPECT_EQ(ConfigDefine::deviceModel(), "iPhone8,1");
    EXPECT_EQ(ConfigDefine::systemVersion(), "9.3.5");
    auto idfa = ConfigDefine::idfa();
    // A UUID in text form has 32 hex digits and 4 dashes.
    EXPECT_EQ(idfa.size(), 36u);
    EXPECT_TRUE(platform::DeviceIdentifiers::isUUID(idfa));
    EXPECT_EQ(ConfigDefine::idfa(), idfa);
    EXPECT_EQ(ConfigDefine::appVersionName(),
              platform::Bundle::objectForInfoDictionaryKey("CFBundleShortVersionString").get<std::string>());
}

TEST_F(ConfigDefineTest, VersionNameOfANumberIsItsText) {
    // The version is stored as a number here, not as text, and must still come out as "4". Without
    // the entry the result is an empty string.
    overlayResource("Info", Value::object({{"CFBundleShortVersionString", 4}}));
    EXPECT_EQ(ConfigDefine::appVersionName(), "4");
    overlayResource("Info", Value::object());
    EXPECT_EQ(ConfigDefine::appVersionName(), "");
}

TEST_F(ConfigDefineTest, AppTypeIsAsStored) {
    setAppType(Value(3));
    EXPECT_EQ(ConfigDefine::appType(), Value(3));
    // The type is kept along with the value: the text "3" stays text and is not turned into the
    // number 3.
    setAppType(Value("3"));
    EXPECT_EQ(ConfigDefine::appType(), Value("3"));
    overlayResource("ComicConfig", Value::object());
    EXPECT_FALSE(ConfigDefine::appType());
}

TEST_F(ConfigDefineTest, AnalyticsKeyByFlavourAndDeviceFamily) {
    overlayResource("ServiceKeys", keyTable());
    struct Case { Value appType; const char* pair; };
    // Types 1, 6, 7 and -1 have no pair of their own and fall back to "other". Text is read as a
    // number, so "4" picks pair 4, while "abc" and the empty text read as 0.
    const Case cases[] = {
        {Value(0), "0"}, {Value(1), "other"}, {Value(2), "2"}, {Value(3), "3"}, {Value(4), "4"},
        {Value(5), "5"}, {Value(6), "other"}, {Value(7), "other"}, {Value(-1), "other"},
        {Value("4"), "4"}, {Value("abc"), "0"}, {Value(""), "0"},
    };
    for (const auto& c : cases) {
        setAppType(c.appType);
        platform::Device::setModel("iPhone");
        EXPECT_EQ(ConfigDefine::umengKey(), std::string("phone-") + c.pair) << c.appType.dump();
        platform::Device::setModel("iPad");
        EXPECT_EQ(ConfigDefine::umengKey(), std::string("pad-") + c.pair) << c.appType.dump();
    }
}

TEST_F(ConfigDefineTest, FlavoursOneAndSevenShareTheirKeys) {
    overlayResource("ServiceKeys", keyTable());
    setAppType(Value(1));
    auto one = ConfigDefine::umengKey();
    setAppType(Value(7));
    EXPECT_EQ(ConfigDefine::umengKey(), one);
}

TEST_F(ConfigDefineTest, MissingAppTypeUsesFlavourZero) {
    overlayResource("ServiceKeys", keyTable());
    // The list exists but has no appType entry, which is different from a missing list.
    overlayResource("ComicConfig", Value::object({{"isHttpTest", 0}}));
    EXPECT_EQ(ConfigDefine::umengKey(), "phone-0");
}

TEST_F(ConfigDefineTest, ShippedKeyTableHasSixPairsOfTwentyFourHexDigits) {
    auto table = PListUtils::valueByPListName("ServiceKeys", "umengKey");
    ASSERT_TRUE(table);
    ASSERT_TRUE(table->is_object());
    EXPECT_EQ(table->size(), 6u);
    // Only lower-case hex digits pass; a key with capitals would fail.
    auto hex24 = [](const std::string& key) {
        return key.size() == 24 && key.find_first_not_of("0123456789abcdef") == std::string::npos;
    };
    for (const char* name : {"0", "2", "3", "4", "5", "other"}) {
        const Value& pair = (*table)[name];
        ASSERT_TRUE(pair.is_array() && pair.size() == 2) << name;
        for (const auto& key : pair) EXPECT_TRUE(hex24(key.get<std::string>())) << name;
    }
    EXPECT_EQ(ConfigDefine::umengKey().size(), 24u);
}

TEST_F(ConfigDefineTest, AMissingOrIncompleteKeyTableGivesNoKeyAndALogLine) {
    withoutShippedResources();
    EXPECT_EQ(ConfigDefine::umengKey(), "");
    EXPECT_TRUE(logged("ServiceKeys"));

    Value table = keyTable();
    // With no app type to read, pair "0" is used. It now has only the phone key, so the iPad finds
    // nothing in the second place.
    table["umengKey"]["0"] = Value::array({"phone-only"});
    overlayResource("ServiceKeys", table);
    platform::Device::setModel("iPad");
    // Drops the line logged for the missing list, which would otherwise satisfy the second check
    // as well.
    platform::Log::clearCaptured();
    EXPECT_EQ(ConfigDefine::umengKey(), "");
    EXPECT_TRUE(logged("ServiceKeys"));
}

TEST_F(ConfigDefineTest, NothingIsWrittenOutsideTheHomeFolder) {
    // Every configuration read and write of this folder, then a look at the shipped resources.
    auto resources = platform::Bundle::resourcesDir();
    std::map<std::string, fs::file_time_type> before;
    for (const auto& e : fs::recursive_directory_iterator(resources)) before[e.path().string()] = e.last_write_time();

    ConfigDefine::idfa();
    ConfigDefine::umengKey();
    ConfigDefine::appType();
    EXPECT_TRUE(PListUtils::setValue(Value(1), "needShowDanmuTipKey"));
    EXPECT_TRUE(Tool::setUserDefaultsWithKey("Global_UserDefaultsKey_isWifiOnly", true));
    EXPECT_TRUE(Tool::markSettingInitDone(Value::object()));

    std::map<std::string, fs::file_time_type> after;
    for (const auto& e : fs::recursive_directory_iterator(resources)) after[e.path().string()] = e.last_write_time();
    // The maps hold paths as well as write times, so an added, deleted or rewritten file would
    // each make them differ.
    EXPECT_EQ(before, after);
    EXPECT_TRUE(fs::exists(platform::HomeFolder::library() / "DeviceIdentifiers.plist"));
    EXPECT_TRUE(fs::exists(platform::HomeFolder::preferences() / "UserDefaults.plist"));
}
