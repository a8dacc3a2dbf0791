#include "clients/ClientSupport.h"

#include <cctype>
#include <cstdlib>

#include "platform/core/Md5.h"
#include "platform/core/Settings.h"

namespace jc::clients {

std::string escape(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string signature(const std::string& a, const std::string& b, const std::string& c) {
    std::string digest = md5Hex(a + ":" + b + ":" + c);
    for (auto& ch : digest)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return digest;
}

std::string hostUrl(const char* envName) {
    if (const char* env = std::getenv(envName); env && *env) {
        std::string url = env;
        while (!url.empty() && url.back() == '/')
            url.pop_back();
        return url;
    }
    return settings::serviceUrl();
}

}  // namespace jc::clients
