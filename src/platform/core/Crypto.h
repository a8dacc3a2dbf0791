// OpenSSL's crypto library (digests and HMAC), opened the first time a digest
// is made (see LazyLibrary.h).
#pragma once

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "platform/core/LazyLibrary.h"

namespace jc::crypto {

#define JC_CRYPTO_FUNCTIONS(X)                                                                       \
    X(EVP_MD_CTX_new) X(EVP_MD_CTX_free) X(EVP_DigestInit_ex) X(EVP_DigestUpdate) X(EVP_DigestFinal_ex) \
    X(EVP_md5) X(EVP_sha1) X(HMAC)

struct Api {
    JC_CRYPTO_FUNCTIONS(JC_LAZY_MEMBER)
};

// The library, or nullptr when it cannot be loaded (the reason is logged).
const Api* api();

}  // namespace jc::crypto
