// The server's key pair in its data folder, including files that no longer hold a key.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/crypto/RsaKeyPair.h"
#include "platform/foundation/HomeFolder.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/UnfinishedWrite.h"
#include "tools/apiserver/KeyExchangeService.h"

namespace {
namespace fs = std::filesystem;
using apiserver::KeyExchangeService;
using platform::crypto::RsaKeyPair;

// A failed read is recorded as a test failure naming the path, but does not stop the test: the
// caller still gets whatever `bytes` holds.
std::string contentsOf(const fs::path& path) {
    std::string bytes;
    EXPECT_TRUE(platform::readFile(path, bytes)) << path;
    return bytes;
}

// The files of `dir` whose names start with `prefix`.
std::vector<fs::path> filesStartingWith(const fs::path& dir, const std::string& prefix) {
    // A directory is walked in no particular order, so callers rely only on the number of matches,
    // or on the single one there is.
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().filename().string().starts_with(prefix)) found.push_back(entry.path());
    }
    return found;
}

class KeyPairFileTest : public testsupport::PlatformTest {};

// A private key file that cannot be read as a private key is renamed to a ".damaged-" name with
// its bytes unchanged, and a fresh pair takes its place. The load still succeeds, so the server
// can start.
TEST_F(KeyPairFileTest, ADamagedPrivateKeyIsKeptAsideAndANewPairMade) {
    const auto other = RsaKeyPair::generate(1024);
    ASSERT_TRUE(other);
    const std::string pem = other->privatePem();
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The garbage is built with an explicit length because its first byte is zero; taken as a
    // plain C string it would be empty and repeat the second case.
    const Case cases[] = {
        {"garbage bytes", std::string("\x00\xff not a key at all\n", 21)},
        {"empty file", ""},
        {"key cut short", pem.substr(0, pem.size() / 2)},
        {"a public key", other->publicPem()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder, so the copy kept aside by one case is not counted in the
        // next.
        testsupport::TempDir dir;
        ASSERT_TRUE(platform::writeFileAtomically(dir.path() / KeyExchangeService::kPrivateKeyFile, c.bytes));
        // The public half lying there is valid but belongs to `other`. It has to be replaced along
        // with the private key, or the two files would not match.
        ASSERT_TRUE(platform::writeFileAtomically(dir.path() / KeyExchangeService::kPublicKeyFile, other->publicPem()));

        auto keys = KeyExchangeService::loadOrCreateKeyPair(dir.path());
        ASSERT_TRUE(keys);
        auto kept = filesStartingWith(dir.path(), std::string(KeyExchangeService::kPrivateKeyFile) + ".damaged-");
        // This has to stop the test on a mismatch, since front() below needs an element.
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(contentsOf(kept.front()), c.bytes);
        // The new pair is in place, its public half beside it.
        auto stored = RsaKeyPair::fromPrivatePemFile(dir.path() / KeyExchangeService::kPrivateKeyFile);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->publicPem(), keys->publicPem());
        // Differing from `other` shows that the pair was newly made, not recovered from the
        // remains of the old files.
        EXPECT_NE(keys->publicPem(), other->publicPem());
        EXPECT_EQ(contentsOf(dir.path() / KeyExchangeService::kPublicKeyFile), keys->publicPem());

        // The next start reads the same pair and keeps nothing more aside.
        auto again = KeyExchangeService::loadOrCreateKeyPair(dir.path());
        ASSERT_TRUE(again);
        EXPECT_EQ(again->publicPem(), keys->publicPem());
        // Still the one copy from the first load. A second would mean that the pair just written
        // was itself taken for damaged.
        EXPECT_EQ(filesStartingWith(dir.path(), std::string(KeyExchangeService::kPrivateKeyFile) + ".damaged-").size(), 1u);
    }
}

// The private key decides: whatever the public file holds, the load returns the stored pair and
// leaves that pair's public half on disk.
TEST_F(KeyPairFileTest, APublicHalfThatIsMissingOrNotTheKeysIsWrittenAgain) {
    const auto keys = RsaKeyPair::generate(1024);
    const auto other = RsaKeyPair::generate(1024);
    ASSERT_TRUE(keys && other);
    struct Case {
        const char* name;
        // No value means that no file is written at all, which differs from a file with empty
        // contents.
        std::optional<std::string> publicBytes;
    };
    const Case cases[] = {
        {"missing", std::nullopt},
        {"garbage", "garbage"},
        {"another key's", other->publicPem()},
        {"its own", keys->publicPem()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        ASSERT_TRUE(platform::writeFileAtomically(dir.path() / KeyExchangeService::kPrivateKeyFile, keys->privatePem()));
        if (c.publicBytes) {
            ASSERT_TRUE(platform::writeFileAtomically(dir.path() / KeyExchangeService::kPublicKeyFile, *c.publicBytes));
        }
        auto loaded = KeyExchangeService::loadOrCreateKeyPair(dir.path());
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->publicPem(), keys->publicPem());
        EXPECT_EQ(contentsOf(dir.path() / KeyExchangeService::kPublicKeyFile), keys->publicPem());
        // A bad public half must not cost the server its private key, so nothing is moved aside
        // here.
        EXPECT_TRUE(filesStartingWith(dir.path(), std::string(KeyExchangeService::kPrivateKeyFile) + ".damaged-").empty());
    }
}

TEST_F(KeyPairFileTest, LoadingRemovesWhatInterruptedWritesOfTheKeyFilesLeft) {
    // Without a stored pair the load creates one, with a pair it reads it; the leftovers have to
    // go on both paths.
    for (const bool pairStored : {false, true}) {
        SCOPED_TRACE(pairStored ? "a pair stored" : "none stored yet");
        testsupport::TempDir dir;
        if (pairStored) {
            ASSERT_TRUE(KeyExchangeService::loadOrCreateKeyPair(dir.path()));
        }
        // Left only after the first load above, which would otherwise have removed them before the
        // load under test.
        const fs::path leftPrivate = testsupport::leaveUnfinishedWrite(dir.path() / KeyExchangeService::kPrivateKeyFile);
        const fs::path leftPublic = testsupport::leaveUnfinishedWrite(dir.path() / KeyExchangeService::kPublicKeyFile);
        ASSERT_TRUE(KeyExchangeService::loadOrCreateKeyPair(dir.path()));
        EXPECT_FALSE(fs::exists(leftPrivate));
        EXPECT_FALSE(fs::exists(leftPublic));
    }
}

}  // namespace
