#include "platform/crypto/RsaKeyPair.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include "platform/crypto/OpenSslHandles.h"
#include "platform/crypto/RsaBlocks.h"

namespace platform::crypto {

std::optional<RsaKeyPair> RsaKeyPair::generate(unsigned bits) {
    auto key = adoptPkey(EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", static_cast<size_t>(bits)));
    if (!key) {
        ERR_clear_error();
        return std::nullopt;
    }
    return RsaKeyPair(std::move(key));
}

std::optional<RsaKeyPair> RsaKeyPair::fromPrivatePem(const std::string& pem) {
    auto key = rsa::readPem(pem, EVP_PKEY_KEYPAIR);
    if (!key) return std::nullopt;
    return RsaKeyPair(std::move(key));
}

std::optional<RsaKeyPair> RsaKeyPair::fromPrivatePemFile(const std::filesystem::path& path) {
    auto text = rsa::readFile(path);
    if (!text) return std::nullopt;
    return fromPrivatePem(*text);
}

std::size_t RsaKeyPair::size() const { return rsa::keySize(key_.get()); }

std::string RsaKeyPair::privatePem() const { return rsa::writePem(key_.get(), EVP_PKEY_KEYPAIR); }

std::string RsaKeyPair::publicPem() const { return rsa::writePem(key_.get(), EVP_PKEY_PUBLIC_KEY); }

RsaPublicKey RsaKeyPair::publicKey() const { return RsaPublicKey(key_); }

std::optional<std::string> RsaKeyPair::decrypt(const std::string& blocks) const {
    return rsa::transform(key_.get(), rsa::Operation::Decrypt, blocks);
}

std::optional<std::string> RsaKeyPair::sign(const std::string& bytes) const {
    return rsa::transform(key_.get(), rsa::Operation::Sign, bytes);
}

}  // namespace platform::crypto
