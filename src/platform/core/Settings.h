// The settings of the build (see cmake/Settings.cmake). The four addresses may
// also be given at run time in environment variables of the same names
// (JESTOCALL_SERVICE_URL, ...), so a build can run against a simulator on any
// loopback port. Addresses come back without a trailing "/".
#pragma once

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

}  // namespace jc::settings
