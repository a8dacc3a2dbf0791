// A web view: shows pages through its engine (see WebEngine.h), tells its
// delegate when loads start and end, and answers script expressions on the
// page. An address of an audio file is played by an audio engine instead
// (the start and finish of that "load" are reported as for a page); there is
// no stop control for it, but the playback ends with the web view.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/View.h"
#include "platform/web/WebEngine.h"

namespace jc {

class WebView;

class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    virtual bool webViewShouldStartLoadWithRequestNavigationType(const std::shared_ptr<WebView>&, const URLRequest&,
                                                                 WebViewNavigationType) {
        return true;
    }
    virtual void webViewDidStartLoad(const std::shared_ptr<WebView>&) {}
    virtual void webViewDidFinishLoad(const std::shared_ptr<WebView>&) {}
    virtual void webViewDidFailLoadWithError(const std::shared_ptr<WebView>&, const std::string&) {}
};

class WebView : public View, private WebEngineClient {
public:
    static std::shared_ptr<WebView> create();
    static std::shared_ptr<WebView> initWithFrame(Rect frame);
    ~WebView() override;
    std::string className() const override { return "WebView"; }

    std::shared_ptr<WebViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<WebViewDelegate> d) { m_delegate = std::move(d); }
    bool scalesPageToFit() const { return m_scales; }
    void setScalesPageToFit(bool on) { m_scales = on; }

    // Loads (or plays) only http and https addresses; any other loads
    // nothing, is logged and reported to the delegate as a failed load.
    void loadRequest(const URLRequest& request);
    static bool isWebAddress(const std::string& url);
    // The request of the page now shown: its address is where the page
    // really came from (redirects followed), fragment kept. None before the
    // first page (or the asked-for request while it loads).
    std::optional<URLRequest> request() const;
    // The value of a script expression on the page, as text ("" when none).
    std::string stringByEvaluatingJavaScriptFromString(const std::string& script);
    bool canGoBack() const;
    bool canGoForward() const;
    void goBack();
    void goForward();
    void reload();
    void stopLoading();
    bool isLoading() const;

    // The engine showing pages (made on first use); the audio engine, when
    // this view plays audio; the address it plays.
    WebEngine& engine();
    // Whether the page engine was made yet (the presenter asks before it looks).
    bool hasEngine() const { return m_engine != nullptr; }
    AudioEngine* audioEngine() const { return m_audio.get(); }
    const std::optional<std::string>& audioURL() const { return m_audioURL; }
    // How many loads were started and finished (tests, the presenter).
    int startedLoads() const { return m_started; }
    int finishedLoads() const { return m_finished; }

private:
    WebView();
    bool engineShouldStartLoad(const URLRequest& request, WebViewNavigationType type) override;
    void engineDidStartLoad() override;
    void engineDidFinishLoad() override;
    void engineDidFailLoad(const std::string& error) override;
    std::shared_ptr<WebView> self() { return std::static_pointer_cast<WebView>(shared_from_this()); }

    std::weak_ptr<WebViewDelegate> m_delegate;
    std::unique_ptr<WebEngine> m_engine;
    std::unique_ptr<AudioEngine> m_audio;
    std::optional<std::string> m_audioURL;
    std::optional<URLRequest> m_pending;
    URLRequest m_lastRequest;
    bool m_scales = false;
    int m_started = 0;
    int m_finished = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace jc
