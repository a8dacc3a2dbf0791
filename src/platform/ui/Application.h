// The shared application object and its delegate: the single point through
// which screens and requests reach the application controller. It also holds
// the windows on screen (the key window and the overlay that shows alerts and
// sheets), opens addresses, and reports the device orientation and memory
// warnings. Main thread, except delegate(), which any thread may read.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace jc {

class Application;
class Window;

class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual void applicationDidFinishLaunching(Application&) {}
    virtual void applicationWillTerminate(Application&) {}
    virtual void applicationDidReceiveMemoryWarning(Application&) {}
};

enum class InterfaceOrientation { Portrait = 1, PortraitUpsideDown = 2, LandscapeLeft = 4, LandscapeRight = 3 };

// Posted through the default NotificationCenter.
inline constexpr const char* kDeviceOrientationDidChangeNotification = "DeviceOrientationDidChangeNotification";
inline constexpr const char* kApplicationDidReceiveMemoryWarningNotification =
    "ApplicationDidReceiveMemoryWarningNotification";

class Application {
public:
    static Application& shared();

    std::shared_ptr<ApplicationDelegate> delegate() const;
    void setDelegate(std::shared_ptr<ApplicationDelegate> delegate);

    // The window made key last; the application holds it.
    std::shared_ptr<Window> keyWindow() const { return m_keyWindow; }
    void setKeyWindow(std::shared_ptr<Window> window);
    // Above every other window: alerts and action sheets on screen live here.
    std::shared_ptr<Window> overlayWindow();
    // What is on screen, bottom first: the key window, then the overlay when
    // it shows something.
    std::vector<std::shared_ptr<Window>> windows() const;
    // A tap at a point of the screen goes to the topmost window that takes it.
    bool tap(double x, double y);

    // Opens an address with the desktop's handler ("tel:" dials). The handler
    // is replaceable (tests record instead of opening); it answers whether
    // the address could be handed on.
    bool openURL(const std::string& url);
    bool canOpenURL(const std::string& url) const;
    void setOpenURLHandler(std::function<bool(const std::string&)> handler);
    const std::vector<std::string>& openedURLs() const { return m_opened; }

    // Device orientation: setting it posts the change notification and turns
    // the interface when the screen on top agrees.
    InterfaceOrientation deviceOrientation() const { return m_deviceOrientation; }
    void setDeviceOrientation(InterfaceOrientation o);
    InterfaceOrientation statusBarOrientation() const { return m_interfaceOrientation; }

    // The platform's low-memory signal: the delegate, then every view
    // controller (which let go of views that are off screen), then the
    // notification.
    void simulateMemoryWarning();

    bool isNetworkActivityIndicatorVisible() const { return m_networkActivity; }
    void setNetworkActivityIndicatorVisible(bool on) { m_networkActivity = on; }
    bool isStatusBarHidden() const { return m_statusBarHidden; }
    void setStatusBarHidden(bool on) { m_statusBarHidden = on; }

    // Ends the program with a status (the terms declined). Replaceable so a
    // test sees the call instead of an exit.
    void terminateWithStatus(int status);
    void setTerminateHandler(std::function<void(int)> handler);

    // Tests: forget windows, handlers and recorded addresses (keeps the delegate).
    void resetForTests();

private:
    Application() = default;
    std::shared_ptr<ApplicationDelegate> m_delegate;
    std::shared_ptr<Window> m_keyWindow;
    std::shared_ptr<Window> m_overlay;
    std::function<bool(const std::string&)> m_openHandler;
    std::function<void(int)> m_terminateHandler;
    std::vector<std::string> m_opened;
    InterfaceOrientation m_deviceOrientation = InterfaceOrientation::Portrait;
    InterfaceOrientation m_interfaceOrientation = InterfaceOrientation::Portrait;
    bool m_networkActivity = false;
    bool m_statusBarHidden = false;
};

}  // namespace jc
