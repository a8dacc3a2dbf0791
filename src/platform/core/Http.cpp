#include "platform/core/Http.h"

#include <atomic>

#include "platform/core/Curl.h"
#include "platform/core/Settings.h"

namespace jc::http {

namespace {

std::atomic<bool> g_aborted{false};

int progress(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) { return g_aborted.load() ? 1 : 0; }

size_t append(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// One exchange. Any failure of the transport gives no bytes; the status code
// is deliberately not looked at.
std::string perform(const std::string& url, const Headers* headers, const std::string* body) {
    const curl::Api* api = curl::api();
    if (!api || g_aborted.load())
        return {};
    CURL* curl = api->curl_easy_init();
    if (!curl)
        return {};
    std::string out;
    curl_slist* list = nullptr;
    api->curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    api->curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    api->curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    api->curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    api->curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    api->curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    api->curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    api->curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    api->curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    long timeoutMs = static_cast<long>(settings::httpTimeoutSeconds() * 1000.0);
    api->curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
    api->curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    api->curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progress);
    api->curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, append);
    api->curl_easy_setopt(curl, CURLOPT_WRITEDATA, &out);
    if (body) {
        api->curl_easy_setopt(curl, CURLOPT_POST, 1L);
        api->curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body->data());
        api->curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
    }
    if (headers) {
        for (const auto& [name, value] : *headers)
            list = api->curl_slist_append(list, (name + ": " + value).c_str());
        // curl would add "Expect: 100-continue" to larger bodies; the caller's header list is the whole list.
        list = api->curl_slist_append(list, "Expect:");
        api->curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    }
    CURLcode rc = api->curl_easy_perform(curl);
    api->curl_slist_free_all(list);
    api->curl_easy_cleanup(curl);
    if (rc != CURLE_OK)
        return {};
    return out;
}

}  // namespace

std::string get(const std::string& url) { return perform(url, nullptr, nullptr); }

void abortAll() { g_aborted.store(true); }
void resumeAll() { g_aborted.store(false); }

std::string post(const std::string& url, const Headers& headers, const std::string& body) {
    return perform(url, &headers, &body);
}

}  // namespace jc::http
