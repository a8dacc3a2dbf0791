#pragma once

#include <string>
#include <string_view>

namespace jc {

// MD5 of the bytes as 32 upper-case hexadecimal digits (OpenSSL EVP).
std::string md5Hex(std::string_view bytes);

}  // namespace jc
