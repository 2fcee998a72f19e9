// Listeners of the object cache hear every change made through CacheManager.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/store/CacheManager.h"
#include "tests/support/TestEnvironment.h"

namespace {

using platform::Value;

class CacheChangeListenerTest : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // The listener holds this, so it has to be removed before the fixture is destroyed;
        // TearDown does so before the platform part is taken down.
        identifier = CacheManager::addChangeListener([this](const std::string& key) { heard.push_back(key); });
    }
    void TearDown() override {
        CacheManager::removeChangeListener(identifier);
        PlatformTest::TearDown();
    }
    std::size_t identifier = 0;
    std::vector<std::string> heard;
};

TEST_F(CacheChangeListenerTest, StoresDeletionsAndClearsAreHeardAfterTheyHappen) {
    std::optional<Value> seenWhenHeard;
    // This second listener refers to a local variable and must not outlive the test body, hence
    // the removal below.
    const std::size_t reader = CacheManager::addChangeListener([&](const std::string& key) {
        if (key == "a") seenWhenHeard = CacheManager::cachedObjectForKey("a");
    });
    EXPECT_TRUE(CacheManager::cacheObject(Value("one"), "a"));
    EXPECT_EQ(seenWhenHeard, Value("one"));  // the listener may read the cache, and sees the new value
    CacheManager::removeChangeListener(reader);

    EXPECT_TRUE(CacheManager::cacheObject(nullptr, "b"));  // a null value deletes
    EXPECT_TRUE(CacheManager::deleteObjectForKey("c"));
    EXPECT_TRUE(CacheManager::deleteAllCache());
    EXPECT_FALSE(CacheManager::cacheObject(Value("x"), ""));  // stores nothing, so nothing to hear
    // Clearing everything is heard once, with an empty key. Deleting "b" and "c" is heard although
    // this test stored neither, so a listener cannot take a call as proof that a value changed.
    EXPECT_EQ(heard, (std::vector<std::string>{"a", "b", "c", ""}));
}

TEST_F(CacheChangeListenerTest, RemovedListenersHearNothing) {
    int calls = 0;
    const std::size_t other = CacheManager::addChangeListener([&](const std::string&) { ++calls; });
    EXPECT_NE(other, identifier);
    EXPECT_TRUE(CacheManager::cacheObject(Value(1), "k"));
    CacheManager::removeChangeListener(other);
    EXPECT_TRUE(CacheManager::cacheObject(Value(2), "k"));
    // Two stores happened, one before and one after the removal: the removed listener heard one,
    // the fixture's listener both.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(heard.size(), 2u);
}

}  // namespace
