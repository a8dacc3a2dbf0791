/*
 * Answers settings from values compiled into the program, letting environment variables replace
 * the addresses and the numeric limits. Nothing is cached: each call reads the environment again
 * where an override exists.
 */
#include "platform/core/Settings.h"

#include <cstdlib>

#include "jc/BuildSettings.h"

namespace jc::settings {

namespace {
std::string address(const char* envName, const char* compiled) {
    const char* env = std::getenv(envName);
    // A variable that is set but empty counts as unset.
    std::string url = (env && *env) ? env : compiled;
    // Removes every trailing slash, from the compiled value too: "host//" becomes "host".
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    return url;
}
}  // namespace

std::string serviceUrl() { return address("JESTOCALL_SERVICE_URL", build::kServiceUrl); }
std::string siteUrl() { return address("JESTOCALL_SITE_URL", build::kSiteUrl); }
std::string secureUrl() { return address("JESTOCALL_SECURE_URL", build::kSecureUrl); }
std::string devUrl() { return address("JESTOCALL_DEV_URL", build::kDevUrl); }
// From here to bannerPublisherId() the compiled value is returned and the environment is not
// consulted.
std::string skey() { return build::kSkey; }
std::string wsid() { return build::kWsid; }
std::string historySalt() { return build::kHistorySalt; }
std::string siteName() { return build::kSiteName; }
std::string verifyPhone() { return build::kVerifyPhone; }
std::string offerWallAppId() { return build::kOfferWallAppId; }
std::string offerWallPassword() { return build::kOfferWallPassword; }
std::string bannerPublisherId() { return build::kBannerPublisherId; }

namespace {
// A positive number from the environment, or the default.
double positive(const char* envName, double fallback) {
    if (const char* env = std::getenv(envName)) {
        char* end = nullptr;
        double v = std::strtod(env, &end);
        // strtod leaves end at env when it reads no number. Text after a number is ignored, so
        // "2.5s" gives 2.5, while "abc", "0" and "-1" give the fallback.
        if (end != env && v > 0)
            return v;
    }
    return fallback;
}
}  // namespace

double httpTimeoutSeconds() { return positive("JESTOCALL_HTTP_TIMEOUT", build::kHttpTimeoutSeconds); }
double httpMainThreadTimeoutSeconds() { return positive("JESTOCALL_HTTP_MAIN_TIMEOUT", 15); }
double httpMainThreadStallSeconds() { return positive("JESTOCALL_HTTP_MAIN_STALL", 5); }
// The default is 16 * 1,048,576 = 16,777,216 bytes; the cast drops a fraction.
size_t httpTextAnswerLimit() { return static_cast<size_t>(positive("JESTOCALL_HTTP_TEXT_LIMIT", 16 << 20)); }
size_t httpImageAnswerLimit() { return static_cast<size_t>(positive("JESTOCALL_HTTP_IMAGE_LIMIT", 4 << 20)); }
int storeBusyTimeoutMilliseconds() { return static_cast<int>(positive("JESTOCALL_STORE_BUSY_TIMEOUT", 2000)); }

}  // namespace jc::settings
