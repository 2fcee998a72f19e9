/*
 * Checks that the signed-in user's record in memory and its copy in the settings file stay in step
 * through sign-in, sign-out, restarts and failed writes. A test changes the record through its
 * setters or the settings store, then compares three views: the live object, the property list
 * read straight from disk, and the object rebuilt by a simulated restart. The record and the
 * settings store are shared by the whole process, so the fixture has to reset state in a fixed
 * order. Sign-out also has to reach ShareSDK, whose list of cancelled platforms is looked at as
 * well.
 */
#include "core/store/GlobalUserInfo.h"

#include <sys/resource.h>

#include <csignal>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/sdk/ShareSDK.h"
#include "tests/support/TestEnvironment.h"

namespace {

using platform::UserDefaults;
using platform::Value;
using U = GlobalUserInfo;

// The nine fields that are kept as text and are empty, not absent, when nobody is signed in. The
// comments count is left out because a first start writes no value for it.
const char* const kTextKeys[] = {
    U::kUserLogInfo_UserId,        U::kUserLogInfo_NetUid,    U::kUserLogInfo_Name,
    U::kUserLoginInfo_Avatar,      U::kUserLoginInfo_Gender,  U::kUserLoginInfo_AccessToken,
    U::kUserLoginInfo_Platform,    U::KUserLogInfo_RotateArgs, U::kUserLogInfo_LoginToken,
};

class GlobalUserInfoTest : public testsupport::PlatformTest {
protected:
    // The list of cancelled platforms lives as long as the process, so it is cleared here;
    // otherwise a sign-out in one test would show up in the next.
    void SetUp() override {
        PlatformTest::SetUp();
        platform::ShareSDK::resetForTesting();
    }
    // A new process: the settings store is read from its file again, then the record.
    static GlobalUserInfo& restart() {
        // The settings have to be read again before the record is dropped, because the new record
        // takes its values from them. In the other order it could start from settings that never
        // reached the disk.
        platform::HomeFolder::setRoot(platform::HomeFolder::root());
        GlobalUserInfo::resetForTesting();
        return GlobalUserInfo::sharedInstance();
    }
    // Goes past the settings store's memory, so it shows what a new process would find. A file
    // that can't be read gives a null value, which equals none of the expected texts.
    static Value storedFile() {
        auto file = platform::PropertyList::readFile(platform::HomeFolder::preferences() / "UserDefaults.plist");
        return file ? *file : Value();
    }
    // Fills the fields one setter at a time, unlike GlobalUserInfo::signIn, which takes them all
    // in one call. The tests compare against these literal values, so a change here has to be made
    // there too.
    static void signIn(GlobalUserInfo& user) {
        user.setUid("1001");
        user.setNetUid("qq-openid");
        user.setName("读者");
        user.setAvatar("http://img.example/a.png");
        user.setGender("1");
        user.setAccessToken("platform-token");
        user.setLoginPlatform("1");
        user.setCommentsCount(12);
        user.setRotateArgs("opaque");
        user.setLoginToken("server-token");
        user.setIsLogin(true);
    }
};

TEST_F(GlobalUserInfoTest, AFirstStartIsSignedOutAndWritesEveryTextKeyEmpty) {
    auto& user = GlobalUserInfo::sharedInstance();
    EXPECT_FALSE(user.isLogin());
    EXPECT_EQ(user.uid(), "");
    EXPECT_EQ(user.name(), "");
    EXPECT_EQ(user.commentsCount(), 0);
    Value file = storedFile();
    // The fallback is null, not "", so a key that is missing from the file fails the comparison
    // instead of passing as empty.
    for (const char* key : kTextKeys) EXPECT_EQ(file.value(key, Value()), "") << key;
    EXPECT_FALSE(file.contains(U::kUserLogInfo_CommentsCount));
}

TEST_F(GlobalUserInfoTest, TheSignedInUserSurvivesARestart) {
    signIn(GlobalUserInfo::sharedInstance());
    auto& again = restart();
    EXPECT_TRUE(again.isLogin());
    EXPECT_EQ(again.uid(), "1001");
    EXPECT_EQ(again.netUid(), "qq-openid");
    EXPECT_EQ(again.name(), "读者");
    EXPECT_EQ(again.avatar(), "http://img.example/a.png");
    EXPECT_EQ(again.gender(), "1");
    EXPECT_EQ(again.accessToken(), "platform-token");
    EXPECT_EQ(again.loginPlatform(), "1");
    EXPECT_EQ(again.rotateArgs(), "opaque");
    EXPECT_EQ(again.loginToken(), "server-token");
    EXPECT_EQ(again.commentsCount(), 12);
}

TEST_F(GlobalUserInfoTest, AStoredUidAloneSignsTheUserInAtTheNextStart) {
    // No other field is set and setIsLogin isn't called: at a start, the stored uid alone decides
    // whether the user is signed in.
    EXPECT_TRUE(UserDefaults::standard().setObject(U::kUserLogInfo_UserId, "5"));
    EXPECT_TRUE(restart().isLogin());
    // A number stored for a text reads as its text.
    EXPECT_TRUE(UserDefaults::standard().setObject(U::kUserLogInfo_UserId, 42));
    auto& user = restart();
    EXPECT_TRUE(user.isLogin());
    EXPECT_EQ(user.uid(), "42");
    // The start also writes the text form back, so the number 42 has become the string "42" in the
    // store.
    EXPECT_EQ(UserDefaults::standard().objectForKey(U::kUserLogInfo_UserId), Value("42"));
}

TEST_F(GlobalUserInfoTest, NothingSetIntoATextFieldIsTheEmptyTextInMemoryAndStore) {
    auto& user = GlobalUserInfo::sharedInstance();
    // A real name goes in first, so that the empty text afterwards comes from the clearing and not
    // from the first start.
    user.setName("名字");
    user.setName(std::nullopt);
    EXPECT_EQ(user.name(), "");
    EXPECT_EQ(UserDefaults::standard().objectForKey(U::kUserLogInfo_Name), Value(""));
}

TEST_F(GlobalUserInfoTest, ThePostCountIsReadFromTheStoreEveryTime) {
    auto& user = GlobalUserInfo::sharedInstance();
    struct Case { Value stored; long long read; };
    // The value is changed behind the same live object, so a count remembered from the first read
    // would fail at the second case. Negative numbers and null read as 0, and the text "7" reads
    // as 7.
    const Case cases[] = {{-5, 0}, {12, 12}, {"7", 7}, {Value(), 0}};
    for (const auto& c : cases) {
        EXPECT_TRUE(UserDefaults::standard().setObject(U::kUserLogInfo_CommentsCount, c.stored));
        EXPECT_EQ(user.commentsCount(), c.read) << c.stored.dump();
    }
    user.setCommentsCount(-5);
    EXPECT_EQ(restart().commentsCount(), 0);
}

TEST_F(GlobalUserInfoTest, LogoutEmptiesEveryFieldAndCancelsAllAuthorisations) {
    auto& user = GlobalUserInfo::sharedInstance();
    signIn(user);
    EXPECT_TRUE(UserDefaults::standard().setObject("Global_UserDefaultsKey_isWifiOnly", true));
    EXPECT_TRUE(user.logout());

    // One entry for "any" platform is expected, not one for each platform.
    EXPECT_EQ(platform::ShareSDK::cancelledPlatforms(), std::vector<int>{platform::ShareSDK::kTypeAny});
    EXPECT_FALSE(user.isLogin());
    EXPECT_EQ(user.commentsCount(), 0);
    Value file = storedFile();
    for (const char* key : kTextKeys) EXPECT_EQ(file.value(key, Value()), "") << key;
    // After a sign-out the count is stored as 0, whereas a first start leaves its key out.
    EXPECT_EQ(file.value(U::kUserLogInfo_CommentsCount, Value()), 0);
    EXPECT_EQ(file.value("Global_UserDefaultsKey_isWifiOnly", Value()), true);  // other settings stay

    auto& again = restart();
    EXPECT_FALSE(again.isLogin());
    EXPECT_EQ(again.loginToken(), "");
    EXPECT_EQ(again.accessToken(), "");
}

TEST_F(GlobalUserInfoTest, LogoutWhenSignedOutStillCancelsAuthorisations) {
    auto& user = GlobalUserInfo::sharedInstance();
    // With nobody signed in there is nothing to empty, but the call still succeeds and still
    // cancels.
    EXPECT_TRUE(user.logout());
    EXPECT_FALSE(user.isLogin());
    EXPECT_EQ(user.uid(), "");
    EXPECT_EQ(platform::ShareSDK::cancelledPlatforms(), std::vector<int>{platform::ShareSDK::kTypeAny});
}

// The store can't be written (a file-size limit stops every write, as a full disk does): a sign-in
// and a sign-out each change nothing, in memory or in the store, and the next start finds the user
// the screen goes on showing.
TEST_F(GlobalUserInfoTest, ASignInOrSignOutTheStoreCanNotKeepChangesNothing) {
    struct Case {
        const char* name;
        bool signedInBefore;
        std::function<bool(GlobalUserInfo&)> act;
    };
    const std::vector<Case> cases = {
        {"sign-in", false,
         [](GlobalUserInfo& user) {
             GlobalUserInfo::SignIn in;
             in.uid = "2002";
             in.name = "新读者";
             in.loginToken = "new-token";
             return user.signIn(in);
         }},
        {"sign-out", true, [](GlobalUserInfo& user) { return user.logout(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& user = restart();
        if (c.signedInBefore) signIn(user);
        else ASSERT_TRUE(user.logout());
        // The sign-out that prepares the first case cancels authorisations itself, so the list is
        // cleared before the attempt that counts.
        platform::ShareSDK::resetForTesting();
        const Value before = storedFile();

        struct rlimit saved {};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        // Going over the limit raises SIGXFSZ, which ends the process by default. Once it is
        // ignored, the write fails with an error the code under test can handle.
        auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = saved;
        // Only the soft limit is lowered, since a process without privileges couldn't raise the
        // hard one again.
        small.rlim_cur = 64;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        // The result is kept and checked later: both limit and handler are restored first, so
        // neither the test's own output nor the restart below runs under the limit.
        const bool done = c.act(user);
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);

        EXPECT_FALSE(done);
        EXPECT_EQ(user.isLogin(), c.signedInBefore);
        EXPECT_EQ(user.name(), c.signedInBefore ? "读者" : "");
        EXPECT_EQ(storedFile(), before);
        // Authorisations may be cancelled only once the store has kept the sign-out; otherwise the
        // user would stay signed in here without them.
        EXPECT_TRUE(platform::ShareSDK::cancelledPlatforms().empty());
        auto& again = restart();
        EXPECT_EQ(again.isLogin(), c.signedInBefore);
        EXPECT_EQ(again.loginToken(), c.signedInBefore ? "server-token" : "");
    }
}

// The sign-out that asks the server: made ready first, it changes nothing until it is put in
// place, which then needs no room; one the process left when it ended (the server may have acted)
// is found by the next start, which shows nobody signed in.
TEST_F(GlobalUserInfoTest, APreparedSignOutChangesNothingUntilPutInPlaceAndTheNextStartKeepsOneLeftBehind) {
    for (const bool ended : {false, true}) {
        SCOPED_TRACE(ended ? "the process ended" : "put in place");
        auto& user = restart();
        signIn(user);
        platform::ShareSDK::resetForTesting();
        auto prepared = user.prepareLogout();
        ASSERT_TRUE(prepared);
        EXPECT_TRUE(user.isLogin());
        // Preparing leaves the settings file as it was, so the token is still on disk.
        EXPECT_EQ(storedFile().value(U::kUserLogInfo_LoginToken, Value()), "server-token");
        EXPECT_TRUE(platform::ShareSDK::cancelledPlatforms().empty());
        if (!ended) {
            // The disk is reported full for just this one call, which shows that whatever needs
            // room was done by prepareLogout.
            platform::setDiskFullForTesting(true);
            const bool done = user.logout(*prepared);
            platform::setDiskFullForTesting(false);
            EXPECT_TRUE(done);
            EXPECT_FALSE(user.isLogin());
            EXPECT_EQ(user.loginToken(), "");
            EXPECT_EQ(platform::ShareSDK::cancelledPlatforms(), std::vector<int>{platform::ShareSDK::kTypeAny});
        }
        // In the "ended" case this lets go of a sign-out that was never put in place. It must
        // still be found by the next start, so letting go may not discard it.
        prepared.reset();
        auto& again = restart();
        EXPECT_FALSE(again.isLogin());
        EXPECT_EQ(again.loginToken(), "");
        EXPECT_EQ(again.name(), "");
    }
}

TEST_F(GlobalUserInfoTest, TheSettingsFileIsOwnerOnly) {
    // Setting a token makes the store write its file, so there is one to look at. The mask keeps
    // the nine permission bits, and the expected value is 0600.
    GlobalUserInfo::sharedInstance().setLoginToken("server-token");
    auto perms = std::filesystem::status(platform::HomeFolder::preferences() / "UserDefaults.plist").permissions();
    EXPECT_EQ(perms & std::filesystem::perms::all, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

}  // namespace
