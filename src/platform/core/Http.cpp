#include "platform/core/Http.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/core/Curl.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"

namespace jc::http {

namespace {

std::atomic<bool> g_aborted{false};

// Easy handles kept for the next request. A handle keeps its connections
// open after a transfer (and its DNS and TLS session caches), so taking a
// handle given back reuses the connection of its last request to the same
// host. A thread takes back the handle it gave last when that one is idle:
// the queue's workers then each keep a connection of their own, and a
// request does not pay for the handle and its connection moving between
// threads (a tenth more per request). Made once and never freed: handles
// still held at exit are reclaimed with the process.
class HandlePool {
public:
    CURL* take(const curl::Api& api) {
        CURL* h = nullptr;
        {
            std::lock_guard lock(m_mutex);
            if (m_idle.empty())
                return api.curl_easy_init();
            auto own = std::find_if(
                m_idle.begin(), m_idle.end(),
                [self = std::this_thread::get_id()](const Idle& i) { return i.lastThread == self; });
            if (own == m_idle.end())
                own = m_idle.end() - 1;
            h = own->handle;
            m_idle.erase(own);
        }
        api.curl_easy_reset(h);  // options only: the connections stay
        return h;
    }
    void give(const curl::Api& api, CURL* h) {
        {
            std::lock_guard lock(m_mutex);
            if (m_idle.size() < kKept) {
                m_idle.push_back({h, std::this_thread::get_id()});
                return;
            }
        }
        api.curl_easy_cleanup(h);
    }

private:
    struct Idle {
        CURL* handle;
        std::thread::id lastThread;
    };
    // Beyond the operation queue's ten workers and the main thread.
    static constexpr size_t kKept = 16;
    std::mutex m_mutex;
    std::vector<Idle> m_idle;
};

HandlePool& pool() {
    static auto* p = new HandlePool;
    return *p;
}

using SteadyTime = std::chrono::steady_clock::time_point;

struct Transfer {
    std::string out;
    size_t limit = 0;
    bool overLimit = false;
    // Main-thread requests only: the longest wait without a byte.
    double stallSeconds = 0;
    SteadyTime lastByte = std::chrono::steady_clock::now();
    curl_off_t received = 0;
    bool stalled = false;
};

int progress(void* user, curl_off_t, curl_off_t now, curl_off_t, curl_off_t) {
    if (g_aborted.load())
        return 1;
    auto* t = static_cast<Transfer*>(user);
    if (t->stallSeconds <= 0)
        return 0;
    auto at = std::chrono::steady_clock::now();
    if (now != t->received) {
        t->received = now;
        t->lastByte = at;
        return 0;
    }
    if (std::chrono::duration<double>(at - t->lastByte).count() > t->stallSeconds) {
        t->stalled = true;
        return 1;
    }
    return 0;
}

size_t append(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    if (t->out.size() + n > t->limit) {
        t->overLimit = true;
        std::string().swap(t->out);
        return 0;  // ends the transfer
    }
    t->out.append(data, n);
    return n;
}

// The address without its query, for the log: queries carry token ids.
std::string withoutQuery(const std::string& url) { return url.substr(0, url.find_first_of("?#")); }

std::string seconds(double s) {
    std::string text = std::to_string(s);
    text.erase(text.find_last_not_of('0') + 1);
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}

// One exchange. Any failure of the transport gives no bytes; the status code
// is deliberately not looked at.
std::string perform(const std::string& url, Answer kind, const Headers* headers, const std::string* body) {
    const curl::Api* api = curl::api();
    if (!api || g_aborted.load())
        return {};
    CURL* curl = pool().take(*api);
    if (!curl)
        return {};
    const bool mainThread = RunLoop::main().isMainThread();
    const double timeout = mainThread ? settings::httpMainThreadTimeoutSeconds() : settings::httpTimeoutSeconds();
    Transfer t;
    t.limit = kind == Answer::Image ? settings::httpImageAnswerLimit() : settings::httpTextAnswerLimit();
    if (mainThread)
        t.stallSeconds = settings::httpMainThreadStallSeconds();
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
    api->curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout * 1000.0));
    api->curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    api->curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progress);
    api->curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    api->curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, append);
    api->curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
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
    // The handle must not point at this call's locals once given back.
    api->curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    api->curl_easy_setopt(curl, CURLOPT_POSTFIELDS, nullptr);
    api->curl_slist_free_all(list);
    pool().give(*api, curl);
    if (t.overLimit) {
        log::debug("HTTP answer from " + withoutQuery(url) + " dropped: longer than " + std::to_string(t.limit) +
                   " bytes");
        return {};
    }
    if (t.stalled) {
        log::debug("HTTP request to " + withoutQuery(url) + " given up: no byte for " + seconds(t.stallSeconds) +
                   " s");
        return {};
    }
    if (rc == CURLE_OPERATION_TIMEDOUT) {
        log::debug("HTTP request to " + withoutQuery(url) + " given up: no whole answer within " + seconds(timeout) +
                   " s");
        return {};
    }
    if (rc != CURLE_OK)
        return {};
    return std::move(t.out);
}

}  // namespace

std::string get(const std::string& url, Answer kind) { return perform(url, kind, nullptr, nullptr); }

void abortAll() { g_aborted.store(true); }
void resumeAll() { g_aborted.store(false); }

std::string post(const std::string& url, const Headers& headers, const std::string& body) {
    return perform(url, Answer::Text, &headers, &body);
}

}  // namespace jc::http
