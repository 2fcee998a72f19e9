#pragma once
// Owning handles of OpenSSL objects: each frees its object with the matching OpenSSL call.
#include <memory>

#include <openssl/bio.h>
#include <openssl/decoder.h>
#include <openssl/encoder.h>
#include <openssl/evp.h>

namespace platform::crypto {

template <typename T, void (*Free)(T*)>
struct OpenSslDeleter {
    void operator()(T* p) const {
        if (p) Free(p);
    }
};

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, OpenSslDeleter<EVP_CIPHER_CTX, EVP_CIPHER_CTX_free>>;
using PkeyContext = std::unique_ptr<EVP_PKEY_CTX, OpenSslDeleter<EVP_PKEY_CTX, EVP_PKEY_CTX_free>>;
using DecoderContext = std::unique_ptr<OSSL_DECODER_CTX, OpenSslDeleter<OSSL_DECODER_CTX, OSSL_DECODER_CTX_free>>;
using EncoderContext = std::unique_ptr<OSSL_ENCODER_CTX, OpenSslDeleter<OSSL_ENCODER_CTX, OSSL_ENCODER_CTX_free>>;

inline void freeBio(BIO* bio) { BIO_free_all(bio); }
using Bio = std::unique_ptr<BIO, OpenSslDeleter<BIO, freeBio>>;

// A key is shared by the copies of the object that holds it; the last one frees it.
using SharedPkey = std::shared_ptr<EVP_PKEY>;
inline SharedPkey adoptPkey(EVP_PKEY* key) { return SharedPkey(key, OpenSslDeleter<EVP_PKEY, EVP_PKEY_free>()); }

}  // namespace platform::crypto
