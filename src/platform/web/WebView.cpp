/*
 * Sends each load request one of three ways: a failure report for an address that is not http or
 * https, an audio engine for a sound, or the page engine. The page engine is made on first use and
 * reports back through the client methods at the end, which update the view's state before they
 * tell the delegate. Refused addresses and sounds reach those same methods through tasks given to
 * the main run loop.
 */
#include "platform/web/WebView.h"

#include <algorithm>
#include <cctype>

#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"

namespace jc {

WebView::WebView() { setBackgroundColor(Color::white()); }

WebView::~WebView() = default;

// The view must be owned by a shared_ptr, since self() relies on shared_from_this(). The
// constructor is private, which rules out make_shared here.
std::shared_ptr<WebView> WebView::create() { return std::shared_ptr<WebView>(new WebView()); }

std::shared_ptr<WebView> WebView::initWithFrame(Rect frame) {
    auto w = create();
    w->setFrame(frame);
    return w;
}

WebEngine& WebView::engine() {
    if (!m_engine)
        m_engine = WebEngine::make(*this);
    return *m_engine;
}

namespace {

// The scheme of an address in lower case; empty when it has none.
std::string schemeOf(const std::string& url) {
    size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0)
        return {};
    std::string scheme = url.substr(0, colon);
    for (char c : scheme)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return {};
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return scheme;
}

}  // namespace

bool WebView::isWebAddress(const std::string& url) {
    std::string scheme = schemeOf(url);
    return scheme == "http" || scheme == "https";
}

void WebView::loadRequest(const URLRequest& request) {
    // Addresses come from the service and its answers: only web pages and
    // sounds on the web are loaded, never a local file or a script.
    if (!isWebAddress(request.url)) {
        std::string scheme = schemeOf(request.url);
        log::debug("Not loaded: an address " +
                   (scheme.empty() ? std::string("without a scheme") : "with the scheme \"" + scheme + "\"") +
                   " (only http and https are loaded)");
        // Weak references let the view go away before the task runs; the task then reports
        // nothing.
        std::weak_ptr<View> weak = weak_from_this();
        std::weak_ptr<bool> alive = m_alive;
        RunLoop::main().perform([weak, alive] {
            auto v = std::static_pointer_cast<WebView>(weak.lock());
            if (v && !alive.expired())
                v->engineDidFailLoad("unsupported address");
        });
        return;
    }
    // A refusal leaves before any state changes, and no start or failure is reported for it.
    if (auto d = delegate(); d && !d->webViewShouldStartLoadWithRequestNavigationType(self(), request,
                                                                                       WebViewNavigationType::Other))
        return;
    m_lastRequest = request;
    if (AudioEngine::isAudioURL(request.url)) {
        // Played, not shown: the page the view showed stays.
        if (m_audio)
            m_audio->stop();
        m_audio = AudioEngine::make();
        m_audio->play(request.url, request.timeoutInterval);
        m_audioURL = request.url;
        std::weak_ptr<bool> alive = m_alive;
        std::weak_ptr<View> weak = weak_from_this();
        RunLoop::main().perform([weak, alive] {
            auto v = std::static_pointer_cast<WebView>(weak.lock());
            if (!v || alive.expired())
                return;
            // Finish follows start at once, so it says nothing about the sound having ended. The
            // strong reference v keeps the view alive between the two calls.
            v->engineDidStartLoad();
            v->engineDidFinishLoad();
        });
        return;
    }
    m_pending = request;
    engine().load(request);
}

std::optional<URLRequest> WebView::request() const {
    // Tests m_engine instead of calling engine(), so that asking does not create one. The shown
    // page comes before a pending request; after a redirect the address is the landing page's,
    // while policy and time-out are those of the last accepted request.
    if (m_engine) {
        std::string url = m_engine->currentURL();
        if (!url.empty())
            return URLRequest{url, m_lastRequest.cachePolicy, m_lastRequest.timeoutInterval};
    }
    if (m_pending)
        return m_pending;
    if (m_audioURL)
        return URLRequest{*m_audioURL, m_lastRequest.cachePolicy, m_lastRequest.timeoutInterval};
    return std::nullopt;
}

std::string WebView::stringByEvaluatingJavaScriptFromString(const std::string& script) {
    return m_engine ? m_engine->evaluateScript(script) : std::string();
}

bool WebView::canGoBack() const { return m_engine && m_engine->canGoBack(); }
bool WebView::canGoForward() const { return m_engine && m_engine->canGoForward(); }

void WebView::goBack() {
    if (m_engine)
        m_engine->goBack();
}

void WebView::goForward() {
    if (m_engine)
        m_engine->goForward();
}

void WebView::reload() {
    if (m_engine)
        m_engine->reload();
}

void WebView::stopLoading() {
    if (m_engine)
        m_engine->stop();
    m_pending.reset();
}

bool WebView::isLoading() const { return m_engine && m_engine->isLoading(); }

bool WebView::engineShouldStartLoad(const URLRequest& request, WebViewNavigationType type) {
    auto d = delegate();
    return !d || d->webViewShouldStartLoadWithRequestNavigationType(self(), request, type);
}

void WebView::engineDidStartLoad() {
    m_started++;
    auto keep = self();
    if (auto d = delegate())
        d->webViewDidStartLoad(keep);
}

void WebView::engineDidFinishLoad() {
    m_finished++;
    // Cleared before the delegate is told: a delegate may start another load from its callback,
    // and clearing afterwards would wipe that new request.
    m_pending.reset();
    auto keep = self();
    ui::markChanged();
    if (auto d = delegate())
        d->webViewDidFinishLoad(keep);
}

// Neither counter changes here, so the started count can stay ahead of the finished one. A refused
// address arrives without a start before it.
void WebView::engineDidFailLoad(const std::string& error) {
    m_pending.reset();
    // Holds the view through the callback, even if the delegate drops the last other reference to
    // it.
    auto keep = self();
    if (auto d = delegate())
        d->webViewDidFailLoadWithError(keep, error);
}

}  // namespace jc
