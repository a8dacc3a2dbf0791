/*
 * Keeps the program-wide state in one object made on first use: the delegate, the key and overlay
 * windows, both orientations and the addresses opened. Taps walk the list that windows() builds,
 * starting from its end. Addresses pass a scheme check before the replaceable handler or, without
 * one, the desktop's opener gets them. The mutex guards the delegate pointer alone; the other
 * members are used without a lock.
 */
#include "platform/ui/Application.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

extern char** environ;

namespace jc {

namespace {
std::mutex g_delegateMutex;

// Gives the part before the first colon in lower case, so "TEL:123" yields "tel". A missing or
// leading colon, or a character outside letters, digits, plus, minus and dot (the slash in
// "a/b:c"), yields an empty string, which matches no scheme in canOpenURL.
std::string schemeOf(const std::string& url) {
    auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0)
        return {};
    std::string s = url.substr(0, colon);
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.'))
            return {};
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// Hands the address to the desktop's opener, as one argument and without a
// shell, so nothing in it can become a command.
bool openWithDesktop(const std::string& url) {
    const char* argv[] = {"xdg-open", url.c_str(), nullptr};
    pid_t pid = 0;
    // Zero means the opener was started, so a true result does not tell whether it could open the
    // address.
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) {
        log::debug("No desktop handler to open an address");
        return false;
    }
    // Reap it in the background so no zombie stays behind.
    std::thread([pid] {
        int status = 0;
        // Waits for this one child, leaving the exit status of others to whoever started them.
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}
}  // namespace

Application& Application::shared() {
    static Application app;
    return app;
}

std::shared_ptr<ApplicationDelegate> Application::delegate() const {
    // The pointer is copied under the lock, so the caller's copy keeps the object alive even if
    // setDelegate replaces it right after.
    std::lock_guard lock(g_delegateMutex);
    return m_delegate;
}

void Application::setDelegate(std::shared_ptr<ApplicationDelegate> delegate) {
    std::lock_guard lock(g_delegateMutex);
    m_delegate = std::move(delegate);
}

void Application::setKeyWindow(std::shared_ptr<Window> window) { m_keyWindow = std::move(window); }

std::shared_ptr<Window> Application::overlayWindow() {
    if (!m_overlay) {
        m_overlay = Window::create();
        m_overlay->setWindowLevel(2000);
        m_overlay->setHidden(false);
        m_overlay->setOutletName("overlay");
    }
    return m_overlay;
}

std::vector<std::shared_ptr<Window>> Application::windows() const {
    std::vector<std::shared_ptr<Window>> out;
    if (m_keyWindow && !m_keyWindow->isHidden())
        out.push_back(m_keyWindow);
    // Reads the member rather than calling overlayWindow(), which would create the window just to
    // find it empty.
    if (m_overlay && !m_overlay->subviews().empty())
        out.push_back(m_overlay);
    return out;
}

bool Application::tap(double x, double y) {
    auto ws = windows();
    for (auto it = ws.rbegin(); it != ws.rend(); ++it) {
        // The overlay swallows every touch while it shows something: an
        // alert is modal.
        if ((*it)->tap({x, y}) || it == ws.rbegin())
            return true;
    }
    return false;
}

bool Application::canOpenURL(const std::string& url) const {
    static const char* known[] = {"tel", "http", "https", "mailto", "sms"};
    std::string s = schemeOf(url);
    return std::any_of(std::begin(known), std::end(known), [&](const char* k) { return s == k; });
}

bool Application::openURL(const std::string& url) {
    if (!canOpenURL(url))
        return false;
    // Recorded before the hand-over, so openedURLs() also lists addresses whose handler then
    // answers false, but not those with a refused scheme.
    m_opened.push_back(url);
    if (m_openHandler)
        return m_openHandler(url);
    return openWithDesktop(url);
}

void Application::setOpenURLHandler(std::function<bool(const std::string&)> handler) {
    m_openHandler = std::move(handler);
}

void Application::setDeviceOrientation(InterfaceOrientation o) {
    if (o == m_deviceOrientation)
        return;
    // Stored before the post, so observers read the new device orientation while
    // statusBarOrientation() still gives the old one. It keeps the old one if the top screen
    // refuses.
    m_deviceOrientation = o;
    NotificationCenter::defaultCenter().post(kDeviceOrientationDidChangeNotification);
    if (ViewController::shouldTopControllerAutorotate(o))
        m_interfaceOrientation = o;
}

void Application::simulateMemoryWarning() {
    // The mutex is released before the callback runs, so the delegate may itself call delegate()
    // or setDelegate() without a deadlock.
    if (auto d = delegate())
        d->applicationDidReceiveMemoryWarning(*this);
    ViewController::broadcastMemoryWarning();
    NotificationCenter::defaultCenter().post(kApplicationDidReceiveMemoryWarningNotification);
}

void Application::terminateWithStatus(int status) {
    // With a handler set, this returns to the caller; without one it does not.
    if (m_terminateHandler) {
        m_terminateHandler(status);
        return;
    }
    std::exit(status);
}

void Application::setTerminateHandler(std::function<void(int)> handler) { m_terminateHandler = std::move(handler); }

void Application::resetForTests() {
    m_keyWindow.reset();
    m_overlay.reset();
    m_openHandler = nullptr;
    m_terminateHandler = nullptr;
    m_opened.clear();
    // Assigned directly, so no orientation notification is posted during a reset.
    m_deviceOrientation = m_interfaceOrientation = InterfaceOrientation::Portrait;
    m_networkActivity = false;
    m_statusBarHidden = false;
}

}  // namespace jc
