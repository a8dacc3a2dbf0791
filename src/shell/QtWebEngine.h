// The real web engine behind the model's web views: a Qt WebEngine page,
// made when the first page is loaded and laid over the model's web view by
// the screen (WebViewHost). The browser engine is loaded on first use; when
// it cannot be, pages are fetched by the headless engine and not shown.
// Obeys the contract of WebEngine.h.
#pragma once

#include <QImage>
#include <memory>
#include <set>
#include <string>

#include "platform/web/WebEngine.h"
#include "shell/WebPage.h"

class QWidget;

namespace jc::shell {

class QtWebEngine final : public WebEngine {
public:
    explicit QtWebEngine(WebEngineClient& client);
    ~QtWebEngine() override;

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

    // Where the engines' views live (the phone screen); set before any page loads.
    static void setHostWidget(QWidget* host);
    // Every engine alive now (the screen places their views).
    static const std::set<QtWebEngine*>& all();
    // Whether the browser engine's library can be loaded (it is, if so).
    static bool available();

    // The Qt view, once a page was asked for.
    QWidget* widget() const;
    void setZoom(double factor, bool fitWidth);
    // The page as last seen, for painting while the view is hidden under other views.
    QImage snapshot() const;
    void takeSnapshot();

private:
    void ensurePage();

    WebEngineClient& m_client;
    std::unique_ptr<WebPage> m_page;
    std::unique_ptr<WebEngine> m_fallback;
};

}  // namespace jc::shell
