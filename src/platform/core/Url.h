// Addresses read with libcurl's URL interface (opened lazily, see Curl.h),
// rather than split by hand.
#pragma once

#include <string>

namespace jc::url {

// The reference resolved against the base address, as a link is; empty when
// either cannot be read.
std::string resolve(const std::string& base, const std::string& reference);

// "scheme://host:port" in lower case, the scheme's default port filled in,
// so two addresses of one site compare equal however they are written;
// empty when the address is not an absolute one libcurl can read.
std::string origin(const std::string& address);

}  // namespace jc::url
