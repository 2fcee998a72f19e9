/*
 * Encrypts and decrypts whole byte strings in one pass through OpenSSL's EVP interface. Both
 * directions go through run, which makes a fresh context for each call, so the fetched cipher is
 * the only state that calls share.
 */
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

// Appends the output to `out`; false, with `out` as it was, on any failure.
bool run(bool encrypting, std::string_view input, const std::string& key, const std::string& iv, std::string& out) {
    // OpenSSL gets bare pointers without lengths, so a shorter key or IV would be read past its
    // end.
    if (key.size() != Aes128Cbc::kKeySize || iv.size() != Aes128Cbc::kBlockSize) return false;
    // EVP lengths are int; the block held back keeps len + tail in range too.
    if (input.size() > static_cast<std::size_t>(INT_MAX) - Aes128Cbc::kBlockSize) return false;
    const EVP_CIPHER* cipher = aes128Cbc();
    CipherContext ctx(EVP_CIPHER_CTX_new());
    if (!cipher || !ctx) return false;
    const auto* k = reinterpret_cast<const unsigned char*>(key.data());
    const auto* v = reinterpret_cast<const unsigned char*>(iv.data());
    if (EVP_CipherInit_ex2(ctx.get(), cipher, k, v, encrypting ? 1 : 0, nullptr) != 1) return false;
    EVP_CIPHER_CTX_set_padding(ctx.get(), 1);
    const std::size_t start = out.size();
    // Room for the padding: 16 plain bytes become 32. This may move the buffer, so `input` must
    // not point into `out`.
    out.resize(start + input.size() + Aes128Cbc::kBlockSize);
    auto* o = reinterpret_cast<unsigned char*>(out.data() + start);
    int len = 0;
    int tail = 0;
    if (EVP_CipherUpdate(ctx.get(), o, &len, reinterpret_cast<const unsigned char*>(input.data()),
                         static_cast<int>(input.size())) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), o + len, &tail) != 1) {
        // Wrong padding shows only in the final step, after earlier blocks were written; this
        // drops them.
        out.resize(start);
        return false;
    }
    // Decrypting 32 bytes that end in 12 of padding gives len 16 and tail 4, so 20 stay.
    out.resize(start + static_cast<std::size_t>(len + tail));
    return true;
}

}  // namespace

std::optional<std::string> Aes128Cbc::encrypt(std::string_view plain, const std::string& key, const std::string& iv) {
    std::string out;
    if (!run(true, plain, key, iv, out)) return std::nullopt;
    return out;
}

bool Aes128Cbc::encryptAppending(std::string_view plain, const std::string& key, const std::string& iv,
                                 std::string& out) {
    return run(true, plain, key, iv, out);
}

std::optional<std::string> Aes128Cbc::decrypt(std::string_view cipher, const std::string& key, const std::string& iv) {
    // Zero passes the remainder test, yet even an empty plain text encrypts to one block.
    if (cipher.empty() || cipher.size() % kBlockSize != 0) return std::nullopt;
    std::string out;
    if (!run(false, cipher, key, iv, out)) return std::nullopt;
    return out;
}

}  // namespace platform::crypto
