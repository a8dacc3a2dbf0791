/*
 * Fetches pages with libcurl, keeps them parsed in a back/forward history, and answers a fixed set
 * of script expressions from the current page without running any script. Core::start fetches and
 * parses on a queue thread, then posts finish to the main run loop, which stores the page and
 * tells the client. Starting, stopping and destroying raise a generation number, and posted work
 * that carries an older one is dropped. Core has no lock, so the engine must be used from the main
 * thread; the queue thread works on copied values.
 */
#include "platform/web/HeadlessWebEngine.h"

#include <algorithm>
#include <cctype>
#include <mutex>

#include "platform/core/Curl.h"
#include "platform/core/Log.h"
#include "platform/core/OperationQueue.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Url.h"
#include "platform/web/HtmlDocument.h"

namespace jc {

namespace {

// Hops count from 0 to 10, so up to eleven requests go out; a redirect in answer to the last one
// is an error.
constexpr int kMaxRedirects = 10;
// Applies to the body as curl delivers it, after any content decoding.
constexpr size_t kMaxPageBytes = 8 * 1024 * 1024;

std::shared_ptr<OperationQueue> fetchQueue() {
    static std::shared_ptr<OperationQueue> q = OperationQueue::create(4);
    return q;
}

class TaskOperation : public Operation {
public:
    explicit TaskOperation(std::function<void()> fn) : m_fn(std::move(fn)) {}
    void main() override { m_fn(); }

private:
    std::function<void()> m_fn;
};

std::string fragmentOf(const std::string& url) {
    auto h = url.find('#');
    return h == std::string::npos ? std::string() : url.substr(h);
}

std::string withoutFragment(const std::string& url) {
    auto h = url.find('#');
    return h == std::string::npos ? url : url.substr(0, h);
}

bool httpScheme(const std::string& url) {
    std::string l = url.substr(0, 8);
    std::transform(l.begin(), l.end(), l.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return l.rfind("http://", 0) == 0 || l.rfind("https://", 0) == 0;
}

size_t writeBody(char* data, size_t size, size_t n, void* user) {
    auto* out = static_cast<std::string*>(user);
    size_t len = size * n;
    // curl delivers a page in several pieces, so the check is on the running total and comes
    // before the append.
    if (out->size() + len > kMaxPageBytes)
        return 0;  // too big: the transfer fails
    out->append(data, len);
    return len;
}

// curl calls this once per header line. The data has no terminating zero, so the line is built
// from its length, and returning any other count would abort the transfer.
size_t readHeader(char* data, size_t size, size_t n, void* user) {
    auto* loc = static_cast<std::string*>(user);
    std::string line(data, size * n);
    // HTTP/2 sends header names in lower case, hence the second spelling.
    if (line.size() > 9 && (line.compare(0, 9, "Location:") == 0 || line.compare(0, 9, "location:") == 0)) {
        std::string v = line.substr(9);
        while (!v.empty() && (v.front() == ' ' || v.front() == '\t'))
            v.erase(v.begin());
        // The line arrives with its line ending, which must not become part of the address.
        while (!v.empty() && (v.back() == '\r' || v.back() == '\n' || v.back() == ' '))
            v.pop_back();
        *loc = v;
    }
    return size * n;
}

}  // namespace

std::string HeadlessWebEngine::resolve(const std::string& base, const std::string& reference) {
    return url::resolve(base, reference);
}

// Blocks until the page is in, so it belongs on a queue thread. Redirects are followed by hand,
// which lets every hop pass the scheme check and carry the fragment along. The timeout applies to
// each request, so a chain of redirects can take longer in all.
HeadlessWebEngine::FetchResult HeadlessWebEngine::fetch(const std::string& url, double timeoutSeconds) {
    FetchResult r;
    const curl::Api* api = curl::api();
    if (!api) {
        r.error = curl::loadError();
        return r;
    }
    std::string current = url;
    std::string fragment = fragmentOf(url);
    for (int hop = 0; hop <= kMaxRedirects; hop++) {
        if (!httpScheme(current)) {
            r.error = "unsupported address";
            return r;
        }
        CURL* c = api->curl_easy_init();
        if (!c) {
            r.error = "no HTTP client";
            return r;
        }
        std::string body, location;
        // The fragment is for the client alone and is not sent to the server.
        std::string target = withoutFragment(current);
        api->curl_easy_setopt(c, CURLOPT_URL, target.c_str());
        api->curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
        // Keeps curl from using signals for timeouts, which does not work well with several
        // threads.
        api->curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        api->curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
        // A timeout of 60 gives 60000 ms for the request and 30000 ms for connecting; one of 0.2
        // is raised to 1000 ms for both.
        api->curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(std::max(1.0, timeoutSeconds) * 1000));
        api->curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(std::max(1.0, std::min(timeoutSeconds, 30.0)) * 1000));
        api->curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, writeBody);
        api->curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
        api->curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, readHeader);
        api->curl_easy_setopt(c, CURLOPT_HEADERDATA, &location);
        api->curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
        api->curl_easy_setopt(c, CURLOPT_USERAGENT, "Jestocall/1.0 (headless)");
        CURLcode rc = api->curl_easy_perform(c);
        long status = 0;
        api->curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
        api->curl_easy_cleanup(c);
        // Covers transport failures only; a 404 still counts as CURLE_OK and is judged by its
        // status below.
        if (rc != CURLE_OK) {
            r.error = api->curl_easy_strerror(rc);
            return r;
        }
        // A redirect status without a Location header is treated as an ordinary page.
        bool redirect = (status == 301 || status == 302 || status == 303 || status == 307 || status == 308) &&
                        !location.empty();
        if (!redirect) {
            // An error status brings a page only when it has a body.
            if (status >= 400 && body.empty()) {
                r.error = "HTTP status " + std::to_string(status);
                return r;
            }
            r.ok = true;
            r.status = status;
            r.body = std::move(body);
            // The address after all redirects, fragment included; history and relative links build
            // on it.
            r.finalURL = current;
            return r;
        }
        std::string next = resolve(target, location);
        if (next.empty()) {
            r.error = "bad redirect";
            return r;
        }
        // A redirect without a fragment of its own keeps the one asked for.
        if (fragmentOf(next).empty())
            next += fragment;
        else
            fragment = fragmentOf(next);
        current = next;
    }
    r.error = "too many redirects";
    return r;
}

// ---------------------------------------------------------------- the engine

struct HeadlessWebEngine::Core : std::enable_shared_from_this<Core> {
    // Not owned. The client must outlive the engine, whose destructor raises the generation so
    // that late tasks do not reach this pointer.
    WebEngineClient* client = nullptr;
    // Names the load in progress; a posted task acts only if its own copy still matches.
    uint64_t generation = 0;
    bool loading = false;
    struct Entry {
        std::string url;
        HtmlDocument doc;
    };
    std::vector<Entry> history;
    // Position of the current page in history, -1 before the first page arrives.
    int index = -1;
    std::weak_ptr<Timer> refreshTimer;
    // Reload, back, forward and refresh copy this and change only the address, so settings such as
    // the timeout carry over.
    URLRequest lastRequest;

    void cancelRefresh() {
        if (auto t = refreshTimer.lock())
            t->invalidate();
        refreshTimer.reset();
    }

    // Loads an address; `historyIndex` >= 0 replaces that entry (back and
    // forward), -1 adds a new one after the current.
    void start(const URLRequest& req, int historyIndex, WebViewNavigationType type, bool ask) {
        cancelRefresh();
        // A refusal returns before the generation changes, so a load already under way continues.
        if (ask && !client->engineShouldStartLoad(req, type))
            return;
        uint64_t gen = ++generation;
        loading = true;
        lastRequest = req;
        // Weak, so queued work does not keep a destroyed engine's state alive.
        std::weak_ptr<Core> weak = shared_from_this();
        // Posted rather than called, so the client is not called back from inside load(). It is
        // queued before the fetch begins, ahead of this load's finish.
        RunLoop::main().perform([weak, gen] {
            auto c = weak.lock();
            if (c && c->generation == gen)
                c->client->engineDidStartLoad();
        });
        std::string url = req.url;
        double timeout = req.timeoutInterval > 0 ? req.timeoutInterval : 60;
        // Needs no fetch, but still finishes through the run loop so the client sees the usual
        // order of callbacks.
        if (url == "about:blank") {
            RunLoop::main().perform([weak, gen, historyIndex] {
                if (auto c = weak.lock(); c && c->generation == gen)
                    c->finish(gen, historyIndex, FetchResult{true, {}, "about:blank", {}, 200}, HtmlDocument());
            });
            return;
        }
        fetchQueue()->addOperation(std::make_shared<TaskOperation>([weak, gen, historyIndex, url, timeout] {
            auto result = HeadlessWebEngine::fetch(url, timeout);
            // Parsed here, so a large page never holds up the main thread.
            auto doc = std::make_shared<HtmlDocument>(HtmlDocument::parse(std::move(result.body)));
            // The document travels in a shared_ptr because a std::function must be copyable; it is
            // moved out once, without copying the page.
            RunLoop::main().perform([weak, gen, historyIndex, result, doc] {
                if (auto c = weak.lock(); c && c->generation == gen)
                    c->finish(gen, historyIndex, result, std::move(*doc));
            });
        }));
    }

    // Runs on the main loop and only for the current generation. A failure leaves history and
    // index alone, so the previous page stays current.
    void finish(uint64_t gen, int historyIndex, const FetchResult& result, HtmlDocument doc) {
        loading = false;
        if (!result.ok) {
            client->engineDidFailLoad(result.error);
            return;
        }
        Entry e{result.finalURL, std::move(doc)};
        if (historyIndex >= 0 && size_t(historyIndex) < history.size()) {
            history[size_t(historyIndex)] = std::move(e);
            index = historyIndex;
        } else {
            // Drops the entries ahead of the current one: with four entries and index 1, two
            // remain, the new page becomes the third and index is 2.
            history.resize(size_t(index + 1));
            history.push_back(std::move(e));
            index = int(history.size()) - 1;
        }
        auto refresh = history[size_t(index)].doc.refresh();
        std::string base = history[size_t(index)].url;
        client->engineDidFinishLoad();
        // The client may have started another load, stopped, or destroyed the engine in the
        // callback above; each raises the generation and cancels the page's refresh.
        if (refresh && generation == gen) {
            std::string next = resolve(base, refresh->second);
            if (!next.empty()) {
                std::weak_ptr<Core> weak = shared_from_this();
                URLRequest req = lastRequest;
                req.url = next;
                // A negative delay becomes 0. When the timer fires, the client is asked first, and
                // the page is added as a new history entry.
                refreshTimer = RunLoop::main().addTimer(std::max(0.0, refresh->first), false, [weak, req](Timer&) {
                    if (auto c = weak.lock())
                        c->start(req, -1, WebViewNavigationType::Other, true);
                });
            }
        }
    }

    const Entry* current() const {
        if (index < 0 || size_t(index) >= history.size())
            return nullptr;
        return &history[size_t(index)];
    }
};

HeadlessWebEngine::HeadlessWebEngine(WebEngineClient& client) : m_core(std::make_shared<Core>()) {
    m_core->client = &client;
}

HeadlessWebEngine::~HeadlessWebEngine() {
    m_core->cancelRefresh();
    m_core->generation++;
}

// The one way of loading that does not ask the client first.
void HeadlessWebEngine::load(const URLRequest& request) { m_core->start(request, -1, WebViewNavigationType::Other, false); }

// A running transfer is not aborted; it ends on its queue thread and its result is dropped. The
// client gets no callback.
void HeadlessWebEngine::stop() {
    m_core->cancelRefresh();
    m_core->generation++;
    m_core->loading = false;
}

// Fetches the current entry's address, the one after redirects, and replaces that entry in place.
// Without a page it does nothing.
void HeadlessWebEngine::reload() {
    if (auto e = m_core->current()) {
        URLRequest r = m_core->lastRequest;
        r.url = e->url;
        m_core->start(r, m_core->index, WebViewNavigationType::Reload, true);
    }
}

bool HeadlessWebEngine::isLoading() const { return m_core->loading; }

std::string HeadlessWebEngine::currentURL() const {
    auto e = m_core->current();
    return e ? e->url : std::string();
}

std::string HeadlessWebEngine::pageSource() const {
    auto e = m_core->current();
    return e ? e->doc.source() : std::string();
}

bool HeadlessWebEngine::canGoBack() const { return m_core->index > 0; }

bool HeadlessWebEngine::canGoForward() const {
    // The sign is tested before the cast, since -1 as size_t would be a huge number.
    return m_core->index >= 0 && size_t(m_core->index) + 1 < m_core->history.size();
}

// Fetches the page again instead of showing the stored copy. The index moves only when the load
// finishes, so until then currentURL and pageSource still describe the old page, as they do after
// a failure.
void HeadlessWebEngine::goBack() {
    if (!canGoBack())
        return;
    URLRequest r = m_core->lastRequest;
    int target = m_core->index - 1;
    r.url = m_core->history[size_t(target)].url;
    m_core->start(r, target, WebViewNavigationType::BackForward, true);
}

void HeadlessWebEngine::goForward() {
    if (!canGoForward())
        return;
    URLRequest r = m_core->lastRequest;
    int target = m_core->index + 1;
    r.url = m_core->history[size_t(target)].url;
    m_core->start(r, target, WebViewNavigationType::BackForward, true);
}

namespace {

std::string trim(const std::string& s) {
    size_t a = 0, b = s.size();
    // The cast matters because isspace is undefined for negative char values.
    while (a < b && std::isspace(static_cast<unsigned char>(s[a])))
        a++;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1])))
        b--;
    return s.substr(a, b - a);
}

// Reads a quoted literal at s[i]; advances i past it.
std::optional<std::string> quoted(const std::string& s, size_t& i) {
    if (i >= s.size() || (s[i] != '\'' && s[i] != '"'))
        return std::nullopt;
    char q = s[i++];
    std::string out;
    while (i < s.size() && s[i] != q) {
        // A backslash is dropped and the next character taken as it stands, so 'a\'b' reads as
        // a'b.
        if (s[i] == '\\' && i + 1 < s.size())
            i++;
        out += s[i++];
    }
    // The closing quote is missing, so there is no literal.
    if (i >= s.size())
        return std::nullopt;
    i++;
    return out;
}

// An address as a browser reads it from an attribute: blanks and control
// characters at the ends dropped, tabs and line breaks inside removed.
std::string cleanAddress(const std::string& raw) {
    size_t a = 0, b = raw.size();
    // Without the cast, bytes of UTF-8 text could be negative and be dropped as blanks.
    while (a < b && static_cast<unsigned char>(raw[a]) <= ' ')
        a++;
    while (b > a && static_cast<unsigned char>(raw[b - 1]) <= ' ')
        b--;
    std::string out;
    for (size_t i = a; i < b; i++)
        if (raw[i] != '\t' && raw[i] != '\n' && raw[i] != '\r')
            out += raw[i];
    return out;
}

bool oneOf(const std::string& tag, std::initializer_list<const char*> tags) {
    return std::any_of(tags.begin(), tags.end(), [&](const char* t) { return tag == t; });
}

// An element's property as a browser's script reads it; empty for one the
// element has not.
std::string elementProperty(const HtmlDocument::Element& el, const std::string& prop, const std::string& documentURL,
                            const HtmlDocument& doc) {
    std::string tag = el.tag();
    auto attr = [&](const char* name) { return el.attribute(name).value_or(""); };
    if (prop == "href" || prop == "src") {
        // Only these elements have the property in a browser. A div with an href attribute gives
        // empty here, though getAttribute('href') still reads it.
        bool reflects = prop == "href" ? oneOf(tag, {"a", "area", "link", "base"})
                                       : oneOf(tag, {"img", "script", "iframe", "frame", "embed", "video", "audio",
                                                     "source", "track", "input"});
        auto value = el.attribute(prop);
        if (!reflects || !value)
            return {};
        // Links resolve against the page's <base href>, that one against the page's own address.
        std::string base = documentURL;
        if (doc.baseHref() && tag != "base")
            if (std::string b = HeadlessWebEngine::resolve(documentURL, cleanAddress(*doc.baseHref())); !b.empty())
                base = b;
        std::string resolved = HeadlessWebEngine::resolve(base, cleanAddress(*value));
        return resolved.empty() ? *value : resolved;
    }
    if (prop == "id")
        return attr("id");
    if (prop == "className")
        return attr("class");
    if (prop == "tagName") {
        // Browsers report the tag names of HTML elements in capitals.
        std::transform(tag.begin(), tag.end(), tag.begin(), [](unsigned char c) { return char(std::toupper(c)); });
        return tag;
    }
    if (prop == "name")
        return oneOf(tag, {"a", "button", "embed", "fieldset", "form", "frame", "iframe", "img", "input", "map", "meta",
                           "object", "output", "param", "select", "slot", "textarea"})
                   ? attr("name")
                   : std::string();
    if (prop == "value") {
        if (tag == "input") {
            std::string type = el.attribute("type").value_or("");
            std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) { return char(std::tolower(c)); });
            // A checkbox or radio button without a value attribute reads "on", as in a browser;
            // other inputs read empty.
            return el.attribute("value").value_or(type == "checkbox" || type == "radio" ? "on" : "");
        }
        if (oneOf(tag, {"button", "param", "data"}))
            return attr("value");
        // An option without a value attribute stands for its own text.
        if (tag == "option")
            return el.attribute("value").value_or(el.innerText());
        if (tag == "textarea")
            return el.textContent();
        return {};
    }
    if (prop == "innerHTML")
        return el.innerHTML();
    if (prop == "textContent")
        return el.textContent();
    if (prop == "innerText")
        return el.innerText();
    const std::string get = "getAttribute(";
    if (prop.rfind(get, 0) == 0) {
        // Starts just behind the bracket, so the quoted name must follow it directly and the
        // closing bracket must follow the name.
        size_t j = get.size();
        auto name = quoted(prop, j);
        if (!name || j >= prop.size() || prop[j] != ')')
            return {};
        return el.attribute(*name).value_or("");
    }
    return {};
}

}  // namespace

// Compares the text with known expressions. Anything else gives an empty string, which callers
// cannot tell from an empty property or from having no page.
std::string HeadlessWebEngine::evaluateScript(const std::string& script) {
    auto e = m_core->current();
    if (!e)
        return {};
    std::string s = trim(script);
    // Repeats, so "document.title; ;" is also reduced to the bare expression.
    while (!s.empty() && s.back() == ';')
        s = trim(s.substr(0, s.size() - 1));
    // Each prefix is removed at most once and in this order, so "window.self.location" becomes
    // "location".
    for (const char* prefix : {"window.", "self."})
        if (s.rfind(prefix, 0) == 0)
            s = s.substr(std::char_traits<char>::length(prefix));
    if (s == "document.title")
        return e->doc.title();
    if (s == "document.URL" || s == "location.href" || s == "document.location.href" || s == "location" ||
        s == "document.location")
        return e->url;
    if (s == "document.body.innerHTML")
        return e->doc.bodyHTML();
    const std::string call = "document.getElementById(";
    if (s.rfind(call, 0) != 0)
        return {};
    // For document.getElementById('q').value, i moves past the id and the bracket, rest is
    // ".value", and elementProperty gets "value".
    size_t i = call.size();
    while (i < s.size() && s[i] == ' ')
        i++;
    auto id = quoted(s, i);
    while (i < s.size() && s[i] == ' ')
        i++;
    if (!id || i >= s.size() || s[i] != ')')
        return {};
    i++;
    std::string rest = trim(s.substr(i));
    auto el = e->doc.elementById(*id);
    // An unknown id or a bare element with no property after it gives an empty string.
    if (!el || rest.empty() || rest[0] != '.')
        return {};
    return elementProperty(*el, rest.substr(1), e->url, e->doc);
}

}  // namespace jc
