// The key, IV and token are kept in memory between sealed calls, and every change of their cache
// entries — a cleared cache above all — is seen by the next call.
#include "core/store/CacheManager.h"
#include "platform/foundation/HomeFolder.h"
#include "tests/core/net/NetServerFixture.h"

namespace {

using nettest::NetServerFixture;
using nettest::Outcome;
using platform::Value;

class StoredExchangeValuesTest : public NetServerFixture {};

TEST_F(StoredExchangeValuesTest, AClearedCacheMakesTheNextSealedCallRunTheExchangeAgain) {
    prepareChannel();
    ASSERT_FALSE(call("echo", {{"n", 1}}, "POST", 1).error);
    EXPECT_EQ(requests(kKeyPath), 1);
    EXPECT_EQ(requests(kTokenPath), 1);

    EXPECT_TRUE(CacheManager::deleteAllCache());
    EXPECT_FALSE(EncryptionManager::aesKey());
    EXPECT_FALSE(EncryptionManager::aesIv());
    EXPECT_FALSE(EncryptionManager::token());

    Outcome outcome = call("echo", {{"n", 2}}, "POST", 1);
    ASSERT_FALSE(outcome.error) << *outcome.error;
    EXPECT_EQ(outcome.result["body"], Value({{"n", 2}}));
    EXPECT_EQ(requests(kKeyPath), 2);
    EXPECT_EQ(requests(kTokenPath), 2);
    // The new values were written through to the cache.
    EXPECT_EQ(CacheManager::cachedObjectForKey(EncryptionManager::kTokenCacheKey), Value(*EncryptionManager::token()));
    EXPECT_EQ(CacheManager::cachedObjectForKey(EncryptionManager::kAESKeyCacheKey), Value(*EncryptionManager::aesKey()));
}

TEST_F(StoredExchangeValuesTest, ChangedOrDeletedEntriesAreSeenByTheNextRead) {
    prepareChannel();
    const std::string key = *EncryptionManager::aesKey();

    EXPECT_TRUE(CacheManager::deleteObjectForKey(EncryptionManager::kTokenCacheKey));
    EXPECT_FALSE(EncryptionManager::token());
    EXPECT_EQ(EncryptionManager::aesKey(), key);

    EXPECT_TRUE(CacheManager::cacheObject(Value("another-token"), EncryptionManager::kTokenCacheKey));
    EXPECT_EQ(EncryptionManager::token(), "another-token");

    EncryptionManager::clearCachedAesInfo();
    EXPECT_FALSE(EncryptionManager::aesKey());
    EXPECT_FALSE(EncryptionManager::aesIv());
    EXPECT_EQ(EncryptionManager::token(), "another-token");

    // Without the key the call fetches a new one first, then goes out.
    Outcome outcome = call("echo", {{"n", 3}}, "POST", 1);
    ASSERT_FALSE(outcome.error) << *outcome.error;
    EXPECT_EQ(requests(kKeyPath), 2);
}

TEST_F(StoredExchangeValuesTest, AnotherHomeFolderHasItsOwnValues) {
    prepareChannel();
    ASSERT_TRUE(EncryptionManager::token());
    const auto home = platform::HomeFolder::root();
    platform::HomeFolder::setRoot(home / "other");
    EXPECT_FALSE(EncryptionManager::aesKey());
    EXPECT_FALSE(EncryptionManager::token());
    platform::HomeFolder::setRoot(home);
    EXPECT_TRUE(EncryptionManager::token());
}

}  // namespace
