// The browser engine's library: a Qt WebEngine view behind one model web
// view. Loaded by the presenter when the first page is asked for.
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "shell/WebPage.h"

namespace jc::shell {

namespace {

WebViewNavigationType toModel(QWebEnginePage::NavigationType t) {
    switch (t) {
        case QWebEnginePage::NavigationTypeLinkClicked:
            return WebViewNavigationType::LinkClicked;
        case QWebEnginePage::NavigationTypeFormSubmitted:
            return WebViewNavigationType::FormSubmitted;
        case QWebEnginePage::NavigationTypeBackForward:
            return WebViewNavigationType::BackForward;
        case QWebEnginePage::NavigationTypeReload:
            return WebViewNavigationType::Reload;
        default:
            return WebViewNavigationType::Other;
    }
}

std::string fragmentOf(const std::string& url) {
    auto hash = url.find('#');
    return hash == std::string::npos ? std::string() : url.substr(hash);
}

class QtWebPage;

// Lets the page hear the document's own navigations before they happen.
class Page final : public QWebEnginePage {
public:
    Page(QtWebPage& owner, QObject* parent) : QWebEnginePage(parent), m_owner(owner) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {}

private:
    QtWebPage& m_owner;
};

class QtWebPage final : public QObject, public WebPage {
public:
    QtWebPage(WebEngineClient& client, const WebPageHost& host) : m_client(client), m_host(host) {}

    ~QtWebPage() override {
        if (m_view) {
            // Deleted later: the view may be inside one of its own signals.
            m_view->page()->disconnect(this);
            m_view->hide();
            m_view->deleteLater();
        }
    }

    void load(const URLRequest& request) override {
        ensureView();
        QUrl url(QString::fromStdString(request.url));
        m_ownNavigation = url;
        m_askedFragment = fragmentOf(request.url);
        m_view->load(url);
    }

    void stop() override {
        if (m_view)
            m_view->stop();
    }

    void reload() override {
        if (m_view)
            m_view->reload();
    }

    bool isLoading() const override { return m_loading; }

    std::string currentURL() const override {
        if (!m_view)
            return {};
        QUrl url = m_view->url();
        if (url.isEmpty())
            return {};
        std::string s = url.toString(QUrl::FullyEncoded).toStdString();
        // The fragment asked for stays when the page came through a redirect without one.
        if (fragmentOf(s).empty() && !m_askedFragment.empty())
            s += m_askedFragment;
        return s;
    }

    std::string evaluateScript(const std::string& script) override {
        if (!m_view || m_view->url().isEmpty())
            return {};
        // The model asks synchronously; wait for the page's answer while the
        // presenter holds the run loop and the user's input.
        QEventLoop loop;
        std::string result;
        bool answered = false;
        QPointer<QEventLoop> guard(&loop);
        m_view->page()->runJavaScript(QString::fromStdString(script), [&, guard](const QVariant& v) {
            if (!guard)
                return;
            answered = true;
            switch (v.typeId()) {
                case QMetaType::QString:
                case QMetaType::Double:
                case QMetaType::Int:
                case QMetaType::LongLong:
                    result = v.toString().toStdString();
                    break;
                case QMetaType::Bool:
                    result = v.toBool() ? "true" : "false";
                    break;
                default:
                    break;
            }
            loop.quit();
        });
        if (!answered) {
            QTimer::singleShot(5000, &loop, &QEventLoop::quit);
            m_host.enterNestedLoop();
            loop.exec(QEventLoop::ExcludeUserInputEvents);
            m_host.leaveNestedLoop();
        }
        if (!answered)
            m_host.log("A script on the page gave no answer in time");
        return result;
    }

    bool canGoBack() const override { return m_view && m_view->history()->canGoBack(); }
    bool canGoForward() const override { return m_view && m_view->history()->canGoForward(); }

    void goBack() override {
        if (canGoBack())
            m_view->back();
    }

    void goForward() override {
        if (canGoForward())
            m_view->forward();
    }

    QWidget* widget() const override { return m_view; }

    void setZoom(double factor, bool fitWidth) override {
        // Asked to fit once the page is there: it is measured now.
        bool measure = fitWidth && !m_fitWidth && m_view && !m_loading && m_contentWidth <= 0;
        m_scale = factor;
        m_fitWidth = fitWidth;
        applyZoom();
        if (measure)
            measureContentWidth();
    }

    QImage snapshot() const override { return m_snapshot; }

    void takeSnapshot() override {
        if (m_view && m_view->isVisible() && m_view->width() > 0)
            m_snapshot = m_view->grab().toImage();
    }

    bool askClient(const QUrl& url, QWebEnginePage::NavigationType type, bool isMainFrame) {
        if (!isMainFrame)
            return true;
        if (type == QWebEnginePage::NavigationTypeRedirect)
            return true;  // redirects are followed, as by every engine
        if (m_ownNavigation && (url == *m_ownNavigation || type == QWebEnginePage::NavigationTypeTyped)) {
            // The web view asked its delegate before it loaded.
            m_ownNavigation.reset();
            return true;
        }
        m_ownNavigation.reset();
        URLRequest req{url.toString().toStdString()};
        m_askedFragment = fragmentOf(req.url);
        return m_client.engineShouldStartLoad(req, toModel(type));
    }

private:
    void ensureView() {
        if (m_view)
            return;
        m_view = new QWebEngineView(m_host.hostWidget);
        auto* page = new Page(*this, m_view);
        m_view->setPage(page);
        // A phone shows no scroll bars beside its pages.
        page->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, false);
        if (!m_host.hostWidget)
            m_view->setAttribute(Qt::WA_DontShowOnScreen);
        m_view->hide();
        connect(page, &QWebEnginePage::loadingChanged, this, &QtWebPage::loadingChanged);
    }

    void applyZoom() {
        if (!m_view)
            return;
        double zoom = m_scale;
        if (m_fitWidth && m_contentWidth > 0 && m_view->width() > 0)
            zoom *= std::clamp(m_view->width() / m_scale / m_contentWidth, 0.25, 1.0);
        if (std::abs(m_view->zoomFactor() - zoom) > 1e-6)
            m_view->setZoomFactor(zoom);
    }

    // The width of the page's content in CSS pixels, measured at the screen's
    // own zoom (each page starts there), then the zoom that shows it whole.
    void measureContentWidth() {
        std::weak_ptr<int> alive = m_alive;
        m_view->page()->runJavaScript(
            "Math.max(document.documentElement.scrollWidth, document.body ? document.body.scrollWidth : 0)",
            [this, alive](const QVariant& width) {
                if (alive.expired() || !m_view)
                    return;
                if (double w = width.toDouble(); w > 0) {
                    m_contentWidth = w;
                    applyZoom();
                }
            });
    }

    void pageArrived() {
        m_loading = false;
        if (m_fitWidth)
            measureContentWidth();
        m_client.engineDidFinishLoad();
    }

    void loadingChanged(const QWebEngineLoadingInfo& info) {
        switch (info.status()) {
            case QWebEngineLoadingInfo::LoadStartedStatus:
                m_loading = true;
                m_contentWidth = 0;
                applyZoom();
                m_client.engineDidStartLoad();
                break;
            case QWebEngineLoadingInfo::LoadSucceededStatus:
                pageArrived();
                break;
            case QWebEngineLoadingInfo::LoadStoppedStatus:
                m_loading = false;
                break;
            case QWebEngineLoadingInfo::LoadFailedStatus:
                m_loading = false;
                // A load replaced by the next one is no failure of the page.
                if (info.errorCode() == -3)
                    break;
                // A page the server sent with an error status is drawn like
                // any other: the load is finished. Only a load that brought
                // no page (the engine shows its own error page) fails.
                if (info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain && !info.isErrorPage()) {
                    pageArrived();
                    break;
                }
                m_client.engineDidFailLoad(info.errorString().toStdString());
                break;
        }
    }

    WebEngineClient& m_client;
    WebPageHost m_host;
    QPointer<QWebEngineView> m_view;
    QImage m_snapshot;
    bool m_loading = false;
    // The web view asked its delegate about its own load already; the page's
    // navigation to that address needs no second question.
    std::optional<QUrl> m_ownNavigation;
    std::string m_askedFragment;
    double m_scale = 1;
    bool m_fitWidth = false;
    double m_contentWidth = 0;  // CSS pixels; 0 until measured
    // Expires with this page: answers of scripts that come later are dropped.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

bool Page::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    return m_owner.askClient(url, type, isMainFrame);
}

}  // namespace

}  // namespace jc::shell

extern "C" __attribute__((visibility("default"))) jc::shell::WebPage* jc_make_web_page(
    jc::WebEngineClient* client, const jc::shell::WebPageHost* host) {
    if (!client || !host)
        return nullptr;
    return new jc::shell::QtWebPage(*client, *host);
}
