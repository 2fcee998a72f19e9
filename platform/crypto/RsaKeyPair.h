#pragma once
// An RSA key pair: the private side of the key exchange. Generates keys, writes and reads them as
// PEM, decrypts PKCS#1 v1.5 blocks and makes type-1 blocks that the public key recovers. Copies
// share the key; a key may be used from several threads at once.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <openssl/types.h>

#include "platform/crypto/RsaPublicKey.h"

namespace platform::crypto {

class RsaKeyPair {
public:
    // A new key pair with a modulus of `bits` bits and the public exponent 65537.
    static std::optional<RsaKeyPair> generate(unsigned bits = 2048);
    // Reads a PEM private key ("BEGIN PRIVATE KEY" or "BEGIN RSA PRIVATE KEY"); nothing when the
    // text holds no RSA private key.
    static std::optional<RsaKeyPair> fromPrivatePem(const std::string& pem);
    static std::optional<RsaKeyPair> fromPrivatePemFile(const std::filesystem::path& path);

    std::size_t size() const;
    std::size_t chunkSize() const { return size() - RsaPublicKey::kPaddingOverhead; }
    // The private key as PEM PKCS#8 ("-----BEGIN PRIVATE KEY-----").
    std::string privatePem() const;
    // The public half as PEM SubjectPublicKeyInfo ("-----BEGIN PUBLIC KEY-----").
    std::string publicPem() const;
    RsaPublicKey publicKey() const;

    // Cuts the input into blocks of size() bytes, decrypts each (PKCS#1 v1.5, type 2) and joins
    // the results. Nothing when the input is not whole blocks or a block does not decrypt.
    std::optional<std::string> decrypt(const std::string& blocks) const;
    // Cuts the bytes into chunks of at most chunkSize() and turns each into a type-1 block with
    // the private key (raw PKCS#1 v1.5 signing, no digest), joined in order: what
    // RsaPublicKey::recover undoes.
    std::optional<std::string> sign(const std::string& bytes) const;

private:
    explicit RsaKeyPair(std::shared_ptr<EVP_PKEY> key) : key_(std::move(key)) {}
    std::shared_ptr<EVP_PKEY> key_;
};

}  // namespace platform::crypto
