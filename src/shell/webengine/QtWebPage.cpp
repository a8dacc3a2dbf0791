/*
 * Puts a Qt WebEngine view behind a client interface that expects a simple browser engine. The
 * view is made on the first load; until then the methods that need it do nothing or answer with an
 * empty or false value. Navigations pass through the page object to askClient(), which lets the
 * engine's own loads through and puts the document's to the client, while load progress comes back
 * through loadingChanged(). Scripts are answered synchronously by spinning a nested event loop for
 * a limited time. Every living engine is listed in a registry shared by the process.
 */
#include "shell/QtWebEngine.h"

#include <QEventLoop>
#include <QTimer>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "platform/core/Log.h"
#include "shell/QtRunLoopBackend.h"

namespace jc::shell {

namespace {

// Parent for views made from now on; a view that exists already keeps the parent it was created
// with.
QWidget* g_host = nullptr;

// A static inside the function is built on first use, so the set is ready for the first engine
// whatever the order in which other globals are initialised.
std::set<QtWebEngine*>& registry() {
    static std::set<QtWebEngine*> engines;
    return engines;
}

// Lets the engine hear the page's own navigations before they happen.
class Page final : public QWebEnginePage {
public:
    Page(QtWebEngine& engine, QObject* parent) : QWebEnginePage(parent), m_engine(engine) {}

protected:
    // Returning false makes Qt drop the navigation, so the client's refusal takes effect here.
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
        return m_engine.askClient(url, int(type), isMainFrame);
    }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {}

private:
    QtWebEngine& m_engine;
};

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

// The '#' is part of the result: "a.html#top" gives "#top", and "a.html" gives an empty string.
// That lets currentURL() append the result as it is.
std::string fragmentOf(const std::string& url) {
    auto hash = url.find('#');
    return hash == std::string::npos ? std::string() : url.substr(hash);
}

}  // namespace

void QtWebEngine::setHostWidget(QWidget* host) { g_host = host; }

const std::set<QtWebEngine*>& QtWebEngine::all() { return registry(); }

QtWebEngine::QtWebEngine(WebEngineClient& client) : m_client(client) { registry().insert(this); }

// The signals are cut before the view is hidden, because the view lives on until the event loop
// deletes it and must not report loads to an engine that is being destroyed.
QtWebEngine::~QtWebEngine() {
    registry().erase(this);
    if (m_view) {
        // Deleted later: the view may be inside one of its own signals.
        m_view->page()->disconnect(this);
        m_view->hide();
        m_view->deleteLater();
    }
}

void QtWebEngine::ensureView() {
    if (m_view)
        return;
    m_view = new QWebEngineView(g_host);
    // The view is the page's parent, so the page is deleted together with it.
    auto* page = new Page(*this, m_view);
    m_view->setPage(page);
    // Without a host the view would be a top-level window of its own; the attribute keeps it off
    // the screen even when it is shown.
    m_view->setAttribute(Qt::WA_DontShowOnScreen, g_host == nullptr);
    m_view->hide();
    connect(page, &QWebEnginePage::loadingChanged, this, &QtWebEngine::loadingChanged);
}

void QtWebEngine::load(const URLRequest& request) {
    ensureView();
    QUrl url(QString::fromStdString(request.url));
    // Noted before the view loads, since the load leads to askClient(), which looks for this
    // address to recognise the engine's own request.
    m_ownNavigation = url;
    m_askedFragment = fragmentOf(request.url);
    m_view->load(url);
}

// Decides whether a navigation may go on. Frames inside the page and redirects pass without a
// question, and so does the load the engine began itself; anything else goes to the client, whose
// answer is returned.
bool QtWebEngine::askClient(const QUrl& url, int type, bool isMainFrame) {
    if (!isMainFrame)
        return true;
    auto navType = QWebEnginePage::NavigationType(type);
    if (navType == QWebEnginePage::NavigationTypeRedirect)
        return true;  // redirects are followed, as by every engine
    // The typed kind is accepted as well as an equal address, because Qt reports view->load() as
    // typed and may hand back the URL in a slightly different form. The note serves one navigation
    // only: it is cleared on both paths, so a later link to the same address is put to the client.
    if (m_ownNavigation && (url == *m_ownNavigation || navType == QWebEnginePage::NavigationTypeTyped)) {
        m_ownNavigation.reset();
        return true;
    }
    m_ownNavigation.reset();
    URLRequest req{url.toString().toStdString()};
    m_askedFragment = fragmentOf(req.url);
    return m_client.engineShouldStartLoad(req, toModel(navType));
}

// Keeps m_loading in step with Qt and passes on start, finish and failure. A stopped load and one
// replaced by another clear the flag without a word to the client.
void QtWebEngine::loadingChanged(const QWebEngineLoadingInfo& info) {
    switch (info.status()) {
        case QWebEngineLoadingInfo::LoadStartedStatus:
            m_loading = true;
            m_client.engineDidStartLoad();
            break;
        case QWebEngineLoadingInfo::LoadSucceededStatus:
            m_loading = false;
            m_client.engineDidFinishLoad();
            break;
        case QWebEngineLoadingInfo::LoadStoppedStatus:
            m_loading = false;
            break;
        case QWebEngineLoadingInfo::LoadFailedStatus:
            m_loading = false;
            // A load replaced by the next one is no failure of the page.
            if (info.errorCode() == -3)
                break;
            m_client.engineDidFailLoad(info.errorString().toStdString());
            break;
    }
}

void QtWebEngine::stop() {
    if (m_view)
        m_view->stop();
}

void QtWebEngine::reload() {
    if (m_view)
        m_view->reload();
}

// If "a.html#top" was asked for and a redirect ended at "b.html", the answer is "b.html#top". A
// fragment in the view's own URL wins over the one asked for.
std::string QtWebEngine::currentURL() const {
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

std::string QtWebEngine::evaluateScript(const std::string& script) {
    if (!m_view || m_view->url().isEmpty())
        return {};
    // The model asks synchronously; wait for the page's answer without letting
    // the run loop, the user or a script act in the meantime.
    QtRunLoopBackend::NestedLoop nested;
    QEventLoop loop;
    std::string result;
    bool answered = false;
    // Qt may deliver the answer after the wait has timed out and this function has returned. The
    // guard is captured by value and turns null when the loop is destroyed, so a late callback
    // leaves before it touches the locals captured by reference.
    QPointer<QEventLoop> guard(&loop);
    m_view->page()->runJavaScript(QString::fromStdString(script), [&, guard](const QVariant& v) {
        if (!guard)
            return;
        answered = true;
        // Strings and numbers come back as text and booleans as "true" or "false". Any other type,
        // such as null or an object, leaves the result empty, just as a timeout does.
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
    // The loop is the timer's context, so the quit is dropped if the loop is gone before the five
    // seconds are over.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    // A quit() called before exec() has no effect, so an answer that is already there must skip
    // the loop, or the call would wait out the full five seconds.
    if (!answered)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!answered)
        log::debug("A script on the page gave no answer in time");
    return result;
}

bool QtWebEngine::canGoBack() const { return m_view && m_view->history()->canGoBack(); }

bool QtWebEngine::canGoForward() const { return m_view && m_view->history()->canGoForward(); }

void QtWebEngine::goBack() {
    if (canGoBack())
        m_view->back();
}

void QtWebEngine::goForward() {
    if (canGoForward())
        m_view->forward();
}

// A hidden or zero-width view is not grabbed, so the last picture taken while the page was showing
// is kept.
void QtWebEngine::takeSnapshot() {
    if (m_view && m_view->isVisible() && m_view->width() > 0)
        m_snapshot = m_view->grab().toImage();
}

}  // namespace jc::shell
