// The real web engine behind the model's web views: a Qt WebEngine view,
// made when the first page is loaded, laid over the model's web view by the
// screen (WebViewHost). Obeys the contract of WebEngine.h.
#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QWebEngineView>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/web/WebEngine.h"

class QWebEngineLoadingInfo;
class QWidget;

namespace jc::shell {

class QtWebEngine final : public QObject, public WebEngine {
    Q_OBJECT
public:
    explicit QtWebEngine(WebEngineClient& client);
    ~QtWebEngine() override;

    void load(const URLRequest& request) override;
    void stop() override;
    void reload() override;
    bool isLoading() const override { return m_loading; }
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

    // The Qt view, once a page was asked for.
    QWebEngineView* widget() const { return m_view; }
    // The page as last seen, for painting while the view is hidden under other views.
    QImage snapshot() const { return m_snapshot; }
    void takeSnapshot();

    // Asked by the page itself (links, forms, scripts, back and forward).
    bool askClient(const QUrl& url, int qtNavigationType, bool isMainFrame);

private:
    void ensureView();
    void loadingChanged(const QWebEngineLoadingInfo& info);

    WebEngineClient& m_client;
    QPointer<QWebEngineView> m_view;
    QImage m_snapshot;
    bool m_loading = false;
    // Our own load() was asked already by the web view; the page's next
    // navigation to that address needs no second question.
    std::optional<QUrl> m_ownNavigation;
    std::string m_askedFragment;
};

}  // namespace jc::shell
