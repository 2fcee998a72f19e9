#pragma once
// An RSA public key (PEM SubjectPublicKeyInfo) with PKCS#1 v1.5 encryption and the recovery of
// type-1 blocks made with the private key. Copies share the key; a key may be used from several
// threads at once.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <openssl/types.h>

namespace platform::crypto {

// A PEM key file is a few kilobytes: a file past this bound is no key and is not read.
inline constexpr std::size_t kMaxPemFileBytes = 64 * 1024;

class RsaKeyPair;

class RsaPublicKey {
public:
    // PKCS#1 v1.5 padding takes 11 bytes of every block.
    static constexpr std::size_t kPaddingOverhead = 11;

    // Reads a PEM public key ("BEGIN PUBLIC KEY" or "BEGIN RSA PUBLIC KEY"); nothing when the text
    // holds no RSA public key.
    static std::optional<RsaPublicKey> fromPem(const std::string& pem);
    static std::optional<RsaPublicKey> fromPemFile(const std::filesystem::path& path);

    // The modulus size in bytes: the size of every block.
    std::size_t size() const;
    // The largest plain chunk of one block: size() less 11.
    std::size_t chunkSize() const { return size() - kPaddingOverhead; }
    // The key as PEM SubjectPublicKeyInfo ("-----BEGIN PUBLIC KEY-----").
    std::string toPem() const;

    // Cuts the bytes into chunks of at most chunkSize(), encrypts each with PKCS#1 v1.5 (type 2)
    // padding into one block of size() bytes and joins the blocks in order. Empty bytes give an
    // empty result; nothing when a block fails.
    std::optional<std::string> encrypt(const std::string& bytes) const;
    // Cuts the input into blocks of size() bytes, undoes each type-1 block made with the private
    // key and joins the results. Nothing when the input is not whole blocks or a block is not a
    // valid type-1 block of this key.
    std::optional<std::string> recover(const std::string& blocks) const;

private:
    friend class RsaKeyPair;
    explicit RsaPublicKey(std::shared_ptr<EVP_PKEY> key) : key_(std::move(key)) {}
    std::shared_ptr<EVP_PKEY> key_;
};

}  // namespace platform::crypto
