/*
 * Resolves references and reduces addresses to a comparable origin by loading them into a libcurl
 * URL handle and reading parts back. Failures, including a library that cannot be loaded, come out
 * as an empty string.
 */
#include "platform/core/Url.h"

#include <algorithm>
#include <memory>

#include "platform/core/Curl.h"

namespace jc::url {

namespace {

// A CURLU handle, cleaned up however the reading ends.
struct Handle {
    const curl::Api* api = curl::api();
    CURLU* u = api ? api->curl_url() : nullptr;
    ~Handle() {
        if (u)
            api->curl_url_cleanup(u);
    }
    bool set(const std::string& address) { return u && api->curl_url_set(u, CURLUPART_URL, address.c_str(), 0) == CURLUE_OK; }
    std::string get(CURLUPart part, unsigned flags = 0) {
        char* text = nullptr;
        std::string out;
        // libcurl allocates the text, so it is copied and then released with curl_free.
        if (u && api->curl_url_get(u, part, &text, flags) == CURLUE_OK && text) {
            out = text;
            api->curl_free(text);
        }
        return out;
    }
};

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return s;
}

}  // namespace

std::string resolve(const std::string& base, const std::string& reference) {
    Handle h;
    // Setting a second URL on the same handle makes libcurl resolve it against the first: "b.png"
    // on the path /a/c gives /a/b.png.
    if (!h.set(base) || !h.set(reference))
        return {};
    return h.get(CURLUPART_URL);
}

std::string origin(const std::string& address) {
    Handle h;
    if (!h.set(address))
        return {};
    std::string scheme = h.get(CURLUPART_SCHEME), host = h.get(CURLUPART_HOST);
    // Without an explicit port, this flag yields the scheme's own, such as 80 for http.
    std::string port = h.get(CURLUPART_PORT, CURLU_DEFAULT_PORT);
    if (scheme.empty() || host.empty())
        return {};
    return lower(scheme) + "://" + lower(host) + (port.empty() ? "" : ":" + port);
}

}  // namespace jc::url
