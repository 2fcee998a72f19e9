#include <memory>

#include <gtest/gtest.h>

#include "platform/crypto/RsaKeyPair.h"
#include "platform/crypto/RsaPublicKey.h"
#include "tests/platform/crypto/OpenSslTool.h"

using platform::crypto::RsaKeyPair;
using platform::crypto::RsaPublicKey;

namespace {

// One 1024-bit key pair made by the openssl command line for the whole suite: 128-byte blocks,
// plain chunks of 117 bytes.
class RsaTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        tool_ = std::make_unique<cryptotest::OpenSslTool>();
        ASSERT_TRUE(tool_->run("genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:1024 -out private.pem"));
        ASSERT_TRUE(tool_->run("pkey -in private.pem -pubout -out public.pem"));
    }
    static void TearDownTestSuite() { tool_.reset(); }

    static RsaKeyPair pair() {
        auto p = RsaKeyPair::fromPrivatePem(tool_->read("private.pem"));
        EXPECT_TRUE(p);
        return *p;
    }
    static RsaPublicKey publicKey() {
        auto k = RsaPublicKey::fromPemFile(tool_->path("public.pem"));
        EXPECT_TRUE(k);
        return *k;
    }
    // Decrypts or recovers each 128-byte block with the openssl command line and joins the results.
    static std::string opensslPerBlock(const std::string& blocks, const std::string& args) {
        std::string joined;
        for (std::size_t at = 0; at < blocks.size(); at += 128) {
            tool_->write("block.bin", blocks.substr(at, 128));
            std::string part = tool_->output("pkeyutl " + args + " -pkeyopt rsa_padding_mode:pkcs1 -in block.bin");
            if (part.empty()) return "<openssl failed>";
            joined += part;
        }
        return joined;
    }
    static std::string sample(std::size_t n) {
        std::string s;
        for (std::size_t i = 0; i < n; ++i) s += static_cast<char>((i * 131 + 7) & 0xFF);
        return s;
    }

    static std::unique_ptr<cryptotest::OpenSslTool> tool_;
};

std::unique_ptr<cryptotest::OpenSslTool> RsaTest::tool_;

TEST_F(RsaTest, ReadsPemKeysAndReportsBlockSizes) {
    RsaPublicKey key = publicKey();
    EXPECT_EQ(key.size(), 128u);
    EXPECT_EQ(key.chunkSize(), 117u);
    EXPECT_EQ(pair().size(), 128u);
    EXPECT_EQ(key.toPem(), tool_->read("public.pem"));
    EXPECT_EQ(pair().publicPem(), tool_->read("public.pem"));

    // The traditional PKCS#1 forms read as well.
    ASSERT_TRUE(tool_->run("rsa -in private.pem -traditional -out traditional.pem"));
    ASSERT_TRUE(tool_->run("rsa -pubin -in public.pem -RSAPublicKey_out -out rsapublic.pem"));
    ASSERT_NE(tool_->read("traditional.pem").find("BEGIN RSA PRIVATE KEY"), std::string::npos);
    auto traditional = RsaKeyPair::fromPrivatePemFile(tool_->path("traditional.pem"));
    ASSERT_TRUE(traditional);
    EXPECT_EQ(traditional->publicPem(), tool_->read("public.pem"));
    auto rsaPublic = RsaPublicKey::fromPemFile(tool_->path("rsapublic.pem"));
    ASSERT_TRUE(rsaPublic);
    EXPECT_EQ(rsaPublic->toPem(), tool_->read("public.pem"));
}

TEST_F(RsaTest, RefusesTextsThatHoldNoUsableKey) {
    EXPECT_FALSE(RsaPublicKey::fromPem(""));
    EXPECT_FALSE(RsaPublicKey::fromPem("-----BEGIN PUBLIC KEY-----\nnot a key\n-----END PUBLIC KEY-----\n"));
    EXPECT_FALSE(RsaPublicKey::fromPemFile(tool_->path("missing.pem")));
    // A public key can't stand in for a private one.
    EXPECT_FALSE(RsaKeyPair::fromPrivatePem(tool_->read("public.pem")));
    // Another algorithm's key is refused.
    ASSERT_TRUE(tool_->run("genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out ec.pem"));
    ASSERT_TRUE(tool_->run("pkey -in ec.pem -pubout -out ecpub.pem"));
    EXPECT_FALSE(RsaKeyPair::fromPrivatePem(tool_->read("ec.pem")));
    EXPECT_FALSE(RsaPublicKey::fromPem(tool_->read("ecpub.pem")));
}

TEST_F(RsaTest, EncryptsInChunksThatOpensslAndThePrivateKeyDecrypt) {
    RsaPublicKey key = publicKey();
    for (std::size_t n : {1u, 36u, 117u, 118u, 300u}) {
        SCOPED_TRACE(n);
        std::string plain = sample(n);
        auto blocks = key.encrypt(plain);
        ASSERT_TRUE(blocks);
        EXPECT_EQ(blocks->size(), (n + 116) / 117 * 128);
        EXPECT_EQ(opensslPerBlock(*blocks, "-decrypt -inkey private.pem"), plain);
        auto back = pair().decrypt(*blocks);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, plain);
    }
    // Padding is random: the same text encrypts differently each time.
    EXPECT_NE(key.encrypt("same"), key.encrypt("same"));
    EXPECT_EQ(key.encrypt(""), std::string());
}

TEST_F(RsaTest, RecoversTypeOneBlocksMadeByOpenssl) {
    // 32 characters, then 300 bytes: one block, then three.
    for (const std::string& plain : {std::string("ABCDEFGHIJKLMNOPabcdefghijklmnop"), sample(300)}) {
        std::string blocks;
        for (std::size_t at = 0; at < plain.size(); at += 117) {
            tool_->write("chunk.bin", plain.substr(at, 117));
            // pkeyutl -sign takes at most 64 bytes (a digest's size); rsautl -sign makes the same
            // raw type-1 block from any chunk up to 117 bytes.
            std::string block = plain.size() <= 64
                ? tool_->output("pkeyutl -sign -inkey private.pem -pkeyopt rsa_padding_mode:pkcs1 -in chunk.bin")
                : tool_->output("rsautl -sign -inkey private.pem -in chunk.bin");
            ASSERT_EQ(block.size(), 128u);
            blocks += block;
        }
        auto recovered = publicKey().recover(blocks);
        ASSERT_TRUE(recovered);
        EXPECT_EQ(*recovered, plain);
        // Type-1 padding is deterministic: our private side makes the very same blocks.
        auto ours = pair().sign(plain);
        ASSERT_TRUE(ours);
        EXPECT_EQ(cryptotest::OpenSslTool::hex(*ours), cryptotest::OpenSslTool::hex(blocks));
        EXPECT_EQ(opensslPerBlock(*ours, "-verifyrecover -pubin -inkey public.pem"), plain);
    }
}

TEST_F(RsaTest, RecoverAndDecryptRefuseWhatIsNotWholeValidBlocks) {
    RsaPublicKey key = publicKey();
    auto signedBlocks = pair().sign("ABCDEFGHIJKLMNOPabcdefghijklmnop");
    ASSERT_TRUE(signedBlocks);
    EXPECT_FALSE(key.recover(signedBlocks->substr(0, 127)));
    EXPECT_FALSE(key.recover(*signedBlocks + "x"));
    // An encrypted (type-2) block is not a type-1 block.
    auto encrypted = key.encrypt("ABCDEFGHIJKLMNOPabcdefghijklmnop");
    ASSERT_TRUE(encrypted);
    EXPECT_FALSE(key.recover(*encrypted));
    // A block made by another key does not recover.
    auto other = RsaKeyPair::generate(1024);
    ASSERT_TRUE(other);
    auto foreign = other->sign("ABCDEFGHIJKLMNOPabcdefghijklmnop");
    ASSERT_TRUE(foreign);
    EXPECT_FALSE(key.recover(*foreign));
    EXPECT_FALSE(key.recover(*signedBlocks + *foreign));

    EXPECT_FALSE(pair().decrypt(encrypted->substr(1)));
    EXPECT_FALSE(pair().decrypt(*signedBlocks));
}

TEST_F(RsaTest, GeneratedPairsWriteKeysThatOpensslReads) {
    auto generated = RsaKeyPair::generate(1024);
    ASSERT_TRUE(generated);
    EXPECT_EQ(generated->size(), 128u);
    std::string privatePem = generated->privatePem();
    EXPECT_EQ(privatePem.rfind("-----BEGIN PRIVATE KEY-----", 0), 0u);
    tool_->write("generated.pem", privatePem);
    ASSERT_TRUE(tool_->run("pkey -in generated.pem -check -noout"));
    ASSERT_TRUE(tool_->run("pkey -in generated.pem -pubout -out generatedpub.pem"));
    EXPECT_EQ(generated->publicPem(), tool_->read("generatedpub.pem"));

    // Reading the written private key back gives the same key.
    auto reread = RsaKeyPair::fromPrivatePem(privatePem);
    ASSERT_TRUE(reread);
    auto blocks = generated->publicKey().encrypt("round trip");
    ASSERT_TRUE(blocks);
    EXPECT_EQ(reread->decrypt(*blocks), std::optional<std::string>("round trip"));
    // openssl encrypts to our public key; we decrypt.
    tool_->write("secret.bin", "from openssl");
    std::string fromOpenssl = tool_->output(
        "pkeyutl -encrypt -pubin -inkey generatedpub.pem -pkeyopt rsa_padding_mode:pkcs1 -in secret.bin");
    EXPECT_EQ(reread->decrypt(fromOpenssl), std::optional<std::string>("from openssl"));
}

}  // namespace
