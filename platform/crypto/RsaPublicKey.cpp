#include "platform/crypto/RsaPublicKey.h"

#include <openssl/evp.h>

#include "platform/crypto/RsaBlocks.h"

namespace platform::crypto {

std::optional<RsaPublicKey> RsaPublicKey::fromPem(const std::string& pem) {
    auto key = rsa::readPem(pem, EVP_PKEY_PUBLIC_KEY);
    if (!key) return std::nullopt;
    return RsaPublicKey(std::move(key));
}

std::optional<RsaPublicKey> RsaPublicKey::fromPemFile(const std::filesystem::path& path) {
    auto text = rsa::readFile(path);
    if (!text) return std::nullopt;
    return fromPem(*text);
}

std::size_t RsaPublicKey::size() const { return rsa::keySize(key_.get()); }

std::string RsaPublicKey::toPem() const { return rsa::writePem(key_.get(), EVP_PKEY_PUBLIC_KEY); }

std::optional<std::string> RsaPublicKey::encrypt(const std::string& bytes) const {
    return rsa::transform(key_.get(), rsa::Operation::Encrypt, bytes);
}

std::optional<std::string> RsaPublicKey::recover(const std::string& blocks) const {
    return rsa::transform(key_.get(), rsa::Operation::Recover, blocks);
}

}  // namespace platform::crypto
