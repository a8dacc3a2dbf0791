/*
 * Looks for the browser engine's shared library at run time and puts a single interface over two
 * ways of handling a page. The first load() picks for each engine either a page made by that
 * library or the headless engine, and the later calls go to whichever was picked. Until then both
 * pointers are null, so queries answer false or empty and commands do nothing. The host record,
 * the library lookup and the set of live engines are shared by the whole process.
 */
#include "shell/QtWebEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <cstdlib>

#include "platform/core/Log.h"
#include "platform/core/ProgramFolders.h"
#include "platform/web/HeadlessWebEngine.h"
#include "shell/QtRunLoopBackend.h"

namespace jc::shell {

namespace {

// One record serves the pages of all engines and is handed to them by address, so it has static
// storage. Its widget starts as null and is filled in by setHostWidget().
WebPageHost g_host{
    nullptr,
    [] { QtRunLoopBackend::enterNestedLoop(); },
    [] { QtRunLoopBackend::leaveNestedLoop(); },
    [](const char* line) { log::debug(line); },
};

// Built on first use, so it does not depend on the order in which static objects are initialised.
// The pointers own nothing: the constructor adds an engine and the destructor takes it out.
std::set<QtWebEngine*>& registry() {
    static std::set<QtWebEngine*> engines;
    return engines;
}

// Loads the browser engine's library once: from JESTOCALL_WEBENGINE_LIBRARY,
// beside the program, in the installed library folder, or where the build
// put it.
MakeWebPage loadLibrary() {
    // The search runs once and its result is kept, a null result included. After a failed search,
    // changing the environment or adding the library has no effect until the program restarts.
    static MakeWebPage make = [] () -> MakeWebPage {
        QStringList candidates;
        if (const char* env = std::getenv("JESTOCALL_WEBENGINE_LIBRARY"))
            candidates << QString::fromLocal8Bit(env);
        candidates << QDir(QCoreApplication::applicationDirPath()).filePath("libjcwebengine.so");
        if (auto installed = install::installedLibraryDir())
            candidates << QDir(QString::fromStdString(*installed)).filePath("libjcwebengine.so");
#ifdef JC_WEBENGINE_LIBRARY
        candidates << QStringLiteral(JC_WEBENGINE_LIBRARY);
#endif
        for (const auto& path : candidates) {
            // Destroying a QLibrary does not unload what it loaded, so the function returned below
            // stays valid after this local is gone.
            QLibrary library(path);
            if (!library.load())
                continue;
            // A library that loads but lacks the symbol does not end the search; the next
            // candidate is tried.
            if (auto fn = reinterpret_cast<MakeWebPage>(library.resolve(kMakeWebPageSymbol)))
                return fn;
        }
        log::debug("The browser engine could not be loaded; web pages are fetched but not shown");
        return nullptr;
    }();
    return make;
}

}  // namespace

void QtWebEngine::setHostWidget(QWidget* host) { g_host.hostWidget = host; }

const std::set<QtWebEngine*>& QtWebEngine::all() { return registry(); }

bool QtWebEngine::available() { return loadLibrary() != nullptr; }

QtWebEngine::QtWebEngine(WebEngineClient& client) : m_client(client) { registry().insert(this); }

QtWebEngine::~QtWebEngine() { registry().erase(this); }

// Leaves exactly one of m_page and m_fallback set, and never switches afterwards. A maker that
// returns null leads to the headless engine just as a missing library does.
void QtWebEngine::ensurePage() {
    if (m_page || m_fallback)
        return;
    if (auto make = loadLibrary())
        m_page.reset(make(&m_client, &g_host));
    if (!m_page)
        m_fallback = std::make_unique<HeadlessWebEngine>(m_client);
}

void QtWebEngine::load(const URLRequest& request) {
    ensurePage();
    if (m_page)
        m_page->load(request);
    else
        m_fallback->load(request);
}

void QtWebEngine::stop() {
    if (m_page)
        m_page->stop();
    else if (m_fallback)
        m_fallback->stop();
}

void QtWebEngine::reload() {
    if (m_page)
        m_page->reload();
    else if (m_fallback)
        m_fallback->reload();
}

bool QtWebEngine::isLoading() const {
    return m_page ? m_page->isLoading() : m_fallback && m_fallback->isLoading();
}

std::string QtWebEngine::currentURL() const {
    return m_page ? m_page->currentURL() : m_fallback ? m_fallback->currentURL() : std::string();
}

std::string QtWebEngine::evaluateScript(const std::string& script) {
    return m_page ? m_page->evaluateScript(script) : m_fallback ? m_fallback->evaluateScript(script) : std::string();
}

bool QtWebEngine::canGoBack() const { return m_page ? m_page->canGoBack() : m_fallback && m_fallback->canGoBack(); }

bool QtWebEngine::canGoForward() const {
    return m_page ? m_page->canGoForward() : m_fallback && m_fallback->canGoForward();
}

void QtWebEngine::goBack() {
    if (m_page)
        m_page->goBack();
    else if (m_fallback)
        m_fallback->goBack();
}

void QtWebEngine::goForward() {
    if (m_page)
        m_page->goForward();
    else if (m_fallback)
        m_fallback->goForward();
}

QWidget* QtWebEngine::widget() const { return m_page ? m_page->widget() : nullptr; }

// A zoom set before the first load, or with the headless engine in use, is not remembered.
void QtWebEngine::setZoom(double factor, bool fitWidth) {
    if (m_page)
        m_page->setZoom(factor, fitWidth);
}

QImage QtWebEngine::snapshot() const { return m_page ? m_page->snapshot() : QImage(); }

void QtWebEngine::takeSnapshot() {
    if (m_page)
        m_page->takeSnapshot();
}

}  // namespace jc::shell
