#pragma once
// Shared RSA machinery of RsaPublicKey and RsaKeyPair: PEM reading and writing, and the block-wise
// PKCS#1 v1.5 operations.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <openssl/types.h>

namespace platform::crypto::rsa {

enum class Operation { Encrypt, Decrypt, Sign, Recover };

// Encrypt and Sign cut the input into chunks of size-11 bytes; Decrypt and Recover into whole
// blocks of the key size. The outputs of all chunks are joined in order.
std::optional<std::string> transform(EVP_PKEY* key, Operation op, const std::string& input);

// `selection` is EVP_PKEY_PUBLIC_KEY or EVP_PKEY_KEYPAIR.
std::shared_ptr<EVP_PKEY> readPem(const std::string& pem, int selection);
std::string writePem(EVP_PKEY* key, int selection);
// A key file's text, read as every stored file is (see platform::readFile); nothing when it is no
// regular file of at most kMaxPemFileBytes (RsaPublicKey.h).
std::optional<std::string> readFile(const std::filesystem::path& path);
std::size_t keySize(EVP_PKEY* key);

}  // namespace platform::crypto::rsa
