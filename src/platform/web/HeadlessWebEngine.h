// The headless web engine: fetches pages over HTTP(S) on a worker thread,
// follows redirects itself (keeping the asked-for fragment when a redirect
// gives none), follows a page's meta refresh after its delay on the run
// loop's clock, keeps the history, and answers a few script expressions
// from the page it parsed: document.title, document.URL, location.href
// (window./document. too), document.body.innerHTML, and
// document.getElementById('X') followed by .href, .src, .value, .id, .name,
// .innerHTML, .innerText, .textContent or .getAttribute('y') (an optional
// ";" at the end). href and src come back absolute, as a browser gives them.
// Anything else evaluates to the empty text; nothing on a page ever runs.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/web/WebEngine.h"

namespace jc {

class HeadlessWebEngine : public WebEngine {
public:
    explicit HeadlessWebEngine(WebEngineClient& client);
    ~HeadlessWebEngine() override;

    void load(const URLRequest& request) override;
    void stop() override;
    void reload() override;
    bool isLoading() const override;
    std::string currentURL() const override;
    std::string evaluateScript(const std::string& script) override;
    bool canGoBack() const override;
    bool canGoForward() const override;
    void goBack() override;
    void goForward() override;

    // The page source now shown (tests).
    std::string pageSource() const;

    struct FetchResult {
        bool ok = false;
        std::string error;
        std::string finalURL;
        std::string body;
        long status = 0;
    };
    // Fetches an address, following up to 10 redirects. Any thread.
    static FetchResult fetch(const std::string& url, double timeoutSeconds);
    // A reference resolved against a base address; empty when it cannot be.
    static std::string resolve(const std::string& base, const std::string& reference);

private:
    struct Core;
    std::shared_ptr<Core> m_core;
};

}  // namespace jc
