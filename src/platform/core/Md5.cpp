/*
 * Hashes the bytes in one pass and writes each digest byte as two digits; the result is empty if
 * the library or a step fails.
 */
#include "platform/core/Md5.h"

#include "platform/core/Crypto.h"

namespace jc {

std::string md5Hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    const crypto::Api* c = crypto::api();
    if (!c)
        return {};
    EVP_MD_CTX* ctx = c->EVP_MD_CTX_new();
    bool ok = ctx && c->EVP_DigestInit_ex(ctx, c->EVP_md5(), nullptr) == 1 &&
              c->EVP_DigestUpdate(ctx, bytes.data(), bytes.size()) == 1 &&
              c->EVP_DigestFinal_ex(ctx, digest, &len) == 1;
    // Freeing a null context does nothing, so a failed allocation can pass through here too.
    c->EVP_MD_CTX_free(ctx);
    if (!ok)
        return {};
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(len * 2);
    for (unsigned i = 0; i < len; ++i) {
        // High half first: the byte 0x3A gives "3A".
        out.push_back(hex[digest[i] >> 4]);
        out.push_back(hex[digest[i] & 15]);
    }
    return out;
}

}  // namespace jc
