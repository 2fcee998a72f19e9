#include "platform/crypto/Aes128Cbc.h"

#include <climits>

#include "platform/crypto/OpenSslHandles.h"

namespace platform::crypto {
namespace {

using Cipher = std::unique_ptr<EVP_CIPHER, OpenSslDeleter<EVP_CIPHER, EVP_CIPHER_free>>;

// The cipher, fetched from the provider once: an implicit fetch on every call costs a lookup
// under the library's lock.
const EVP_CIPHER* aes128Cbc() {
    static const Cipher cipher(EVP_CIPHER_fetch(nullptr, "AES-128-CBC", nullptr));
    return cipher.get();
}

std::optional<std::string> run(bool encrypting, const std::string& input, const std::string& key,
                               const std::string& iv) {
    if (key.size() != Aes128Cbc::kKeySize || iv.size() != Aes128Cbc::kBlockSize) return std::nullopt;
    if (input.size() > static_cast<std::size_t>(INT_MAX) - Aes128Cbc::kBlockSize) return std::nullopt;
    const EVP_CIPHER* cipher = aes128Cbc();
    CipherContext ctx(EVP_CIPHER_CTX_new());
    if (!cipher || !ctx) return std::nullopt;
    const auto* k = reinterpret_cast<const unsigned char*>(key.data());
    const auto* v = reinterpret_cast<const unsigned char*>(iv.data());
    if (EVP_CipherInit_ex2(ctx.get(), cipher, k, v, encrypting ? 1 : 0, nullptr) != 1)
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
