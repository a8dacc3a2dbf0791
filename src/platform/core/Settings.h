// The settings of the build (see cmake/Settings.cmake). The four addresses may
// also be given at run time in environment variables of the same names
// (JESTOCALL_SERVICE_URL, ...), so a build can run against a simulator on any
// loopback port. Addresses come back without a trailing "/".
#pragma once

#include <cstddef>
#include <string>

namespace jc::settings {

std::string serviceUrl();
std::string siteUrl();
std::string secureUrl();
std::string devUrl();
std::string skey();
std::string wsid();
std::string historySalt();
std::string siteName();
std::string verifyPhone();
std::string offerWallAppId();
std::string offerWallPassword();
std::string bannerPublisherId();
double httpTimeoutSeconds();  // JESTOCALL_HTTP_TIMEOUT in the environment overrides it

// Bounds on what comes from outside. Each can be overridden by the environment
// variable named beside it (tests set small ones).
// A request made on the main thread holds the window while it waits: the
// whole exchange, and the longest wait without a byte.
double httpMainThreadTimeoutSeconds();  // JESTOCALL_HTTP_MAIN_TIMEOUT, 15
double httpMainThreadStallSeconds();    // JESTOCALL_HTTP_MAIN_STALL, 5
// The largest answer kept, counted after decompression.
size_t httpTextAnswerLimit();   // JESTOCALL_HTTP_TEXT_LIMIT, 16 MB
size_t httpImageAnswerLimit();  // JESTOCALL_HTTP_IMAGE_LIMIT, 4 MB
// How long a store statement waits for another connection's lock.
int storeBusyTimeoutMilliseconds();  // JESTOCALL_STORE_BUSY_TIMEOUT (ms), 2000

}  // namespace jc::settings
