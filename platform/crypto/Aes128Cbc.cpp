#include "platform/crypto/Aes128Cbc.h"

#include <climits>

#include "platform/crypto/OpenSslHandles.h"

namespace platform::crypto {
namespace {

std::optional<std::string> run(bool encrypting, const std::string& input, const std::string& key,
                               const std::string& iv) {
    if (key.size() != Aes128Cbc::kKeySize || iv.size() != Aes128Cbc::kBlockSize) return std::nullopt;
    if (input.size() > static_cast<std::size_t>(INT_MAX) - Aes128Cbc::kBlockSize) return std::nullopt;
    CipherContext ctx(EVP_CIPHER_CTX_new());
    if (!ctx) return std::nullopt;
    const auto* k = reinterpret_cast<const unsigned char*>(key.data());
    const auto* v = reinterpret_cast<const unsigned char*>(iv.data());
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, k, v, encrypting ? 1 : 0) != 1)
        return std::nullopt;
    EVP_CIPHER_CTX_set_padding(ctx.get(), 1);
    std::string out(input.size() + Aes128Cbc::kBlockSize, '\0');
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    int len = 0;
    if (EVP_CipherUpdate(ctx.get(), o, &len, reinterpret_cast<const unsigned char*>(input.data()),
                         static_cast<int>(input.size())) != 1)
        return std::nullopt;
    int tail = 0;
    if (EVP_CipherFinal_ex(ctx.get(), o + len, &tail) != 1) return std::nullopt;
    out.resize(static_cast<std::size_t>(len + tail));
    return out;
}

}  // namespace

std::optional<std::string> Aes128Cbc::encrypt(const std::string& plain, const std::string& key,
                                              const std::string& iv) {
    return run(true, plain, key, iv);
}

std::optional<std::string> Aes128Cbc::decrypt(const std::string& cipher, const std::string& key,
                                              const std::string& iv) {
    if (cipher.empty() || cipher.size() % kBlockSize != 0) return std::nullopt;
    return run(false, cipher, key, iv);
}

}  // namespace platform::crypto
