/*
 * Checks that sign-ins are granted, replaced, ended and kept across restarts by an account store
 * that writes to a folder. The path through it is authorize, which gives an access token, then
 * login, which trades that token for a login token listed by user id, then logout, which takes the
 * entry away. Guests skip the first step. A restart is played by opening another store, or another
 * server, on the same temporary folder, so what it knows must have come from disk.
 */
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/foundation/Log.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/UnfinishedWrite.h"
#include "tools/apiserver/AccountStore.h"
#include "tools/apiserver/ApiServer.h"
#include "tools/apiserver/CatalogueActions.h"
#include "tools/apiserver/CatalogueState.h"

namespace {

using apiserver::AccountStore;
namespace fs = std::filesystem;

// The two ids differ so that a check can tell which platform's account was signed in.
constexpr long long kWeiboUser = 10001, kQQUser = 10002;

apiserver::ApiServer::Options onDataFolder(const std::filesystem::path& dataDir) {
    apiserver::ApiServer::Options options;
    options.dataDir = dataDir;
    return options;
}

class AccountStoreTest : public ::testing::Test {
protected:
    fs::path file() const { return dir.path() / AccountStore::kFileName; }
    // Every call opens a new store on the same path, so a second call within a test stands for a
    // restart.
    AccountStore makeStore() const { return AccountStore(file(), kWeiboUser, kQQUser); }
    testsupport::TempDir dir;
};

TEST_F(AccountStoreTest, OnlyTheCurrentAccessTokenSignsInAndSignsOut) {
    AccountStore store = makeStore();
    EXPECT_FALSE(store.authorize(AccountStore::kTypeSinaWeibo, "nobody"));
    EXPECT_FALSE(store.authorize(AccountStore::kTypeQQ, AccountStore::kSampleWeiboAccount));  // another platform's
    auto first = store.authorize(AccountStore::kTypeSinaWeibo, AccountStore::kSampleWeiboAccount);
    auto second = store.authorize(AccountStore::kTypeSinaWeibo, AccountStore::kSampleWeiboAccount);
    ASSERT_TRUE(first && second);
    // Authorising the same account again replaces its token, which is why the first one is turned
    // away below.
    EXPECT_NE(first->accessToken, second->accessToken);
    const std::string uid = second->account.netUid;

    EXPECT_FALSE(store.login(uid, "2", first->accessToken, "x"));  // replaced
    EXPECT_FALSE(store.login(uid, "1", second->accessToken, "x"));  // QQ's code
    EXPECT_FALSE(store.login(uid, "2", "", "x"));
    // The right token still works after three failed attempts, so a failed login does not use it
    // up.
    auto login = store.login(uid, "2", second->accessToken, "x");
    ASSERT_TRUE(login);
    EXPECT_EQ(login->userid, kWeiboUser);
    EXPECT_EQ(store.loginTokens().at(kWeiboUser), login->loginToken);

    // A stale token must not end the session: the next call can still sign the same user out.
    EXPECT_FALSE(store.logout(uid, "2", first->accessToken));
    EXPECT_EQ(store.logout(uid, "2", second->accessToken), kWeiboUser);
    EXPECT_TRUE(store.loginTokens().empty());
}

TEST_F(AccountStoreTest, GuestsNeedNoAuthorisationAndKeepTheirIdPerUid) {
    AccountStore store = makeStore();
    auto a = store.login("00112233aabbccdd", "1", "t1", "qvlt1");
    auto b = store.login("00112233aabbccdd", "1", "t2", "qvlt2");
    auto other = store.login("ffeeddccbbaa9988", "1", "t3", "qvlt3");
    ASSERT_TRUE(a && b && other);
    // The uid decides the user id, while each sign-in gets a login token of its own.
    EXPECT_EQ(a->userid, b->userid);
    EXPECT_NE(a->userid, other->userid);
    EXPECT_NE(a->loginToken, b->loginToken);
    // Not a guest: the screen name is not "qvl" + the token, or the platform is not "1".
    EXPECT_FALSE(store.login("00112233aabbccdd", "1", "t1", "qvlother"));
    EXPECT_FALSE(store.login("00112233aabbccdd", "2", "t1", "qvlt1"));
}

TEST_F(AccountStoreTest, TheFileIsOwnerOnlyAndARestartKeepsWhoIsSignedIn) {
    std::string token, loginToken, uid;
    {
        AccountStore store = makeStore();
        auto granted = store.authorize(AccountStore::kTypeQQ, AccountStore::kSampleQQAccount);
        ASSERT_TRUE(granted);
        token = granted->accessToken;
        uid = granted->account.netUid;
        loginToken = store.login(uid, "1", token, "x")->loginToken;
    }
    // The journal is the file checked here, since that is where the sign-in above was written.
    const auto perms = fs::status(dir.path() / AccountStore::kJournalName).permissions();
    // The mask keeps the group and other bits: mode 0600 leaves nothing, while 0640 would leave
    // 0040 and fail.
    EXPECT_EQ(perms & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);

    AccountStore restarted = makeStore();
    EXPECT_EQ(restarted.loginTokens().at(kQQUser), loginToken);
    // Signing out after the restart takes the access token, so that has to be kept on disk as well
    // as the login token.
    EXPECT_EQ(restarted.logout(uid, "1", token), kQQUser);
    // restarted is still open at this point, so the sign-out must have reached the disk by the
    // time logout returned, not when the store closed.
    AccountStore again = makeStore();
    EXPECT_TRUE(again.loginTokens().empty());  // the sign-out outlived the restart too
}

TEST_F(AccountStoreTest, ADamagedFileIsSetAsideOnceWithWhatReadsKept) {
    // In order: text that is not JSON, JSON that is not an object, a number where a token's string
    // belongs, and a string where a guest's number belongs.
    const std::vector<std::string> damaged = {"{not json", "[]", R"({"tokens": {"1:x": {"access": 5, "login": ""}}, "guests": {}})",
                                              R"({"tokens": {}, "guests": {"u": "x"}})"};
    for (const auto& bytes : damaged) {
        SCOPED_TRACE(bytes);
        // Clears away the journal and the set-aside file of the previous round, which would
        // otherwise be read or found by this one.
        fs::remove_all(dir.path());
        fs::create_directories(dir.path());
        // The temporary stream closes at the end of the statement, so the bytes are in the file
        // before the store opens it.
        std::ofstream(file(), std::ios::trunc) << bytes;
        platform::Log::clearCaptured();
        AccountStore store = makeStore();
        EXPECT_TRUE(store.loginTokens().empty());
        const auto said = platform::Log::captured();
        // An ASSERT, because said[0] is read next.
        ASSERT_EQ(said.size(), 1u);
        EXPECT_NE(said[0].find("accounts.json is damaged"), std::string::npos) << said[0];
        EXPECT_FALSE(fs::exists(file())) << "set aside";
        // It still works, and a restart keeps what it did, without a word about the old file.
        auto granted = store.authorize(AccountStore::kTypeSinaWeibo, AccountStore::kSampleWeiboAccount);
        ASSERT_TRUE(granted);
        EXPECT_TRUE(store.login(granted->account.netUid, "2", granted->accessToken, "x"));
        platform::Log::clearCaptured();
        // The single entry is the sign-in just made, which shows that it was stored apart from the
        // damaged file.
        EXPECT_EQ(makeStore().loginTokens().size(), 1u);
        EXPECT_TRUE(platform::Log::captured().empty());
    }
}

// Sign-ins are lines added to a journal, not the whole file written again: a thousand guests cost
// a line each, and the file as earlier versions wrote it is still read.
TEST_F(AccountStoreTest, SignInsAreJournalLinesOverTheEarlierWholeFile) {
    // The guest "old" is tied to 900000 in one table and to its login token in the other; the
    // store has to join the two to list old-login under 900000.
    std::ofstream(file()) << R"({"tokens": {"guest:old": {"access": "t", "login": "old-login"}}, "guests": {"old": 900000}})";
    {
        AccountStore store = makeStore();
        EXPECT_EQ(store.loginTokens().at(900000), "old-login");
        for (int n = 0; n < 1000; ++n) {
            const std::string token = "t" + std::to_string(n);
            ASSERT_TRUE(store.login("guest-" + std::to_string(n), "1", token, "qvl" + token));
        }
    }
    const auto journal = dir.path() / AccountStore::kJournalName;
    // The bound is 200,000 bytes, or 200 for each of the 1000 sign-ins. Writing out all the
    // accounts at each sign-in would go far past it.
    EXPECT_LT(fs::file_size(journal), 1000u * 200u) << "about a line per sign-in";
    AccountStore restarted = makeStore();
    // The 1000 new guests and the one from the earlier file.
    EXPECT_EQ(restarted.loginTokens().size(), 1001u);
    EXPECT_EQ(restarted.loginTokens().at(900000), "old-login");
}

TEST_F(AccountStoreTest, OpeningRemovesWhatInterruptedWritesOfTheFileLeft) {
    // The store is a temporary and is gone after this statement, so the next one opens a folder
    // nobody is using.
    const auto granted = makeStore().authorize(AccountStore::kTypeSinaWeibo, AccountStore::kSampleWeiboAccount);
    ASSERT_TRUE(granted);
    const fs::path left = testsupport::leaveUnfinishedWrite(file());
    AccountStore store = makeStore();
    EXPECT_FALSE(fs::exists(left));
    // The token granted before the leftover appeared still signs in, so the clearing did not touch
    // the real records.
    EXPECT_TRUE(store.login(granted->account.netUid, "2", granted->accessToken, "x"));
}

TEST_F(AccountStoreTest, AServerStartedOnTheDataFolderHonoursTheSignInsItKept) {
    std::string loginToken;
    {
        apiserver::ApiServer first(onDataFolder(dir.path()));
        auto state = apiserver::installCatalogueActions(first);
        const long long chief = state->catalogue().chiefModeratorId();
        // The store is given the server's own moderator ids, so the Weibo account signs in as the
        // chief moderator, the id asked about after the restart.
        AccountStore store(file(), chief, state->catalogue().boutiqueModeratorId());
        auto granted = store.authorize(AccountStore::kTypeSinaWeibo, AccountStore::kSampleWeiboAccount);
        ASSERT_TRUE(granted);
        loginToken = store.login(granted->account.netUid, "2", granted->accessToken, "x")->loginToken;
    }
    apiserver::ApiServer restarted(onDataFolder(dir.path()));
    auto state = apiserver::installCatalogueActions(restarted);
    const long long chief = state->catalogue().chiefModeratorId();
    EXPECT_TRUE(state->isLoginValid(chief, loginToken));
    // The login token belongs to one user id: the same token under the other moderator's id is
    // refused.
    EXPECT_FALSE(state->isLoginValid(state->catalogue().boutiqueModeratorId(), loginToken));
}

}  // namespace
