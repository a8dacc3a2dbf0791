// The engine behind a web view. Two kinds exist: the headless one here
// (fetches pages over HTTP, knows titles and elements by id, keeps the
// history) and the presenter's real browser engine. The presenter installs
// its factory at start; every web view made afterwards gets that engine.
//
// Contract (checked for every engine by WebEngineContract.h):
// - load() returns at once; the client hears didStartLoad and later
//   didFinishLoad or didFailLoad, on the main thread, in that order.
// - currentURL() is the address of the page now shown, after redirects,
//   with the fragment of the address asked for kept when a redirect gives
//   none of its own; it is empty before the first page.
// - evaluateScript() answers on the main thread with the text value of the
//   expression, or the empty text when it cannot.
// - Each page that finished loading is a history entry; goBack() loads the
//   entry before it (reporting start and finish again).
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace jc {

enum class URLRequestCachePolicy {
    UseProtocolCachePolicy,
    ReloadIgnoringLocalCacheData,
    ReturnCacheDataElseLoad,
    ReturnCacheDataDontLoad
};

struct URLRequest {
    std::string url;
    URLRequestCachePolicy cachePolicy = URLRequestCachePolicy::UseProtocolCachePolicy;
    double timeoutInterval = 60;

    static URLRequest requestWithURL(std::string url) { return {std::move(url)}; }
    static URLRequest requestWithURLCachePolicyTimeoutInterval(std::string url, URLRequestCachePolicy policy,
                                                               double timeout) {
        return {std::move(url), policy, timeout};
    }
};

enum class WebViewNavigationType { LinkClicked, FormSubmitted, BackForward, Reload, FormResubmitted, Other };

// What an engine tells its web view. Main thread.
class WebEngineClient {
public:
    virtual ~WebEngineClient() = default;
    // Asked before the engine follows a link or a page's own navigation.
    virtual bool engineShouldStartLoad(const URLRequest& request, WebViewNavigationType type) = 0;
    virtual void engineDidStartLoad() = 0;
    virtual void engineDidFinishLoad() = 0;
    virtual void engineDidFailLoad(const std::string& error) = 0;
};

class WebEngine {
public:
    using Factory = std::function<std::unique_ptr<WebEngine>(WebEngineClient&)>;
    virtual ~WebEngine() = default;

    virtual void load(const URLRequest& request) = 0;
    virtual void stop() = 0;
    virtual void reload() = 0;
    virtual bool isLoading() const = 0;
    virtual std::string currentURL() const = 0;
    virtual std::string evaluateScript(const std::string& script) = 0;
    virtual bool canGoBack() const = 0;
    virtual bool canGoForward() const = 0;
    virtual void goBack() = 0;
    virtual void goForward() = 0;

    // The engine web views get; the headless one unless a factory is set.
    static std::unique_ptr<WebEngine> make(WebEngineClient& client);
    // An empty factory restores the headless engine.
    static void setFactory(Factory factory);
};

// Audio addresses go to an audio engine instead of a page.
class AudioEngine {
public:
    using Factory = std::function<std::unique_ptr<AudioEngine>()>;
    virtual ~AudioEngine() = default;
    // Starts playing the address (fetching it within the time-out); returns at once.
    virtual void play(const std::string& url, double timeoutSeconds) = 0;
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;

    static std::unique_ptr<AudioEngine> make();
    static void setFactory(Factory factory);
    // Whether an address names audio the audio engine should play (.mp3 and the like).
    static bool isAudioURL(const std::string& url);
};

}  // namespace jc
