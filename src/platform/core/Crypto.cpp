/*
 * Loads the digest functions on the first call and returns that one table, or null, from then on.
 */
#include "platform/core/Crypto.h"

namespace jc::crypto {

const Api* api() {
    static const lazy::Loaded<Api> l([](Api& api, std::string& error) {
        return lazy::open("OpenSSL's crypto library", {JC_CRYPTO_SONAME, "libcrypto.so.3"},
                          {JC_CRYPTO_FUNCTIONS(JC_LAZY_SYMBOL)}, error);
    });
    return l.api();
}

}  // namespace jc::crypto
