#include "platform/crypto/RsaBlocks.h"

#include <algorithm>
#include <iterator>

#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/rsa.h>

#include "platform/crypto/OpenSslHandles.h"
#include "platform/crypto/RsaPublicKey.h"
#include "platform/foundation/HomeFolder.h"

namespace platform::crypto::rsa {
namespace {

int init(EVP_PKEY_CTX* ctx, Operation op) {
    switch (op) {
        case Operation::Encrypt: return EVP_PKEY_encrypt_init(ctx);
        case Operation::Decrypt: return EVP_PKEY_decrypt_init(ctx);
        case Operation::Sign: return EVP_PKEY_sign_init(ctx);
        case Operation::Recover: return EVP_PKEY_verify_recover_init(ctx);
    }
    return 0;
}

int apply(EVP_PKEY_CTX* ctx, Operation op, unsigned char* out, size_t* outLen, const unsigned char* in,
          size_t inLen) {
    switch (op) {
        case Operation::Encrypt: return EVP_PKEY_encrypt(ctx, out, outLen, in, inLen);
        case Operation::Decrypt: return EVP_PKEY_decrypt(ctx, out, outLen, in, inLen);
        case Operation::Sign: return EVP_PKEY_sign(ctx, out, outLen, in, inLen);
        case Operation::Recover: return EVP_PKEY_verify_recover(ctx, out, outLen, in, inLen);
    }
    return 0;
}

std::optional<std::string> failed() {
    ERR_clear_error();
    return std::nullopt;
}

}  // namespace

std::size_t keySize(EVP_PKEY* key) {
    int size = EVP_PKEY_get_size(key);
    return size > 0 ? static_cast<std::size_t>(size) : 0;
}

std::optional<std::string> transform(EVP_PKEY* key, Operation op, const std::string& input) {
    const std::size_t size = keySize(key);
    if (size <= 11) return failed();
    const bool fromPlain = op == Operation::Encrypt || op == Operation::Sign;
    const std::size_t chunk = fromPlain ? size - 11 : size;
    if (!fromPlain && input.size() % size != 0) return std::nullopt;
    if (input.empty()) return std::string();

    PkeyContext ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr));
    if (!ctx || init(ctx.get(), op) != 1) return failed();
    if (EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1) return failed();

    std::string result;
    std::string block(size, '\0');
    for (std::size_t at = 0; at < input.size(); at += chunk) {
        const std::size_t inLen = std::min(chunk, input.size() - at);
        size_t outLen = block.size();
        if (apply(ctx.get(), op, reinterpret_cast<unsigned char*>(block.data()), &outLen,
                  reinterpret_cast<const unsigned char*>(input.data() + at), inLen) != 1)
            return failed();
        result.append(block.data(), outLen);
    }
    return result;
}

std::shared_ptr<EVP_PKEY> readPem(const std::string& pem, int selection) {
    EVP_PKEY* key = nullptr;
    DecoderContext ctx(
        OSSL_DECODER_CTX_new_for_pkey(&key, "PEM", nullptr, "RSA", selection, nullptr, nullptr));
    if (!ctx) {
        ERR_clear_error();
        return nullptr;
    }
    const auto* data = reinterpret_cast<const unsigned char*>(pem.data());
    size_t len = pem.size();
    int ok = OSSL_DECODER_from_data(ctx.get(), &data, &len);
    auto owned = adoptPkey(key);
    if (ok != 1 || !owned || !EVP_PKEY_is_a(owned.get(), "RSA")) {
        ERR_clear_error();
        return nullptr;
    }
    if (selection == EVP_PKEY_KEYPAIR) {
        // A public key alone decodes too when a key pair is asked for; it can't sign or decrypt.
        BIGNUM* d = nullptr;
        if (EVP_PKEY_get_bn_param(owned.get(), "d", &d) != 1 || !d) {
            ERR_clear_error();
            return nullptr;
        }
        BN_clear_free(d);
    }
    return owned;
}

std::string writePem(EVP_PKEY* key, int selection) {
    const char* structure = selection == EVP_PKEY_KEYPAIR ? "PrivateKeyInfo" : "SubjectPublicKeyInfo";
    EncoderContext ctx(OSSL_ENCODER_CTX_new_for_pkey(key, selection, "PEM", structure, nullptr));
    if (!ctx) {
        ERR_clear_error();
        return {};
    }
    unsigned char* data = nullptr;
    size_t len = 0;
    if (OSSL_ENCODER_to_data(ctx.get(), &data, &len) != 1) {
        ERR_clear_error();
        return {};
    }
    std::string pem(reinterpret_cast<char*>(data), len);
    OPENSSL_clear_free(data, len);
    return pem;
}

std::optional<std::string> readFile(const std::filesystem::path& path) {
    std::string text;
    if (!platform::readFile(path, text, kMaxPemFileBytes)) return std::nullopt;
    return text;
}

}  // namespace platform::crypto::rsa
