// A window: the root of a view tree on the screen. The application has its
// main window and an overlay window above it that holds the alerts and action
// sheets on screen. The window owns the first responder, the keyboard state
// and the touch in progress, so a tap at a point finds its control without
// the presenter.
#pragma once

#include <memory>

#include "platform/ui/View.h"

namespace jc {

class Screen {
public:
    // The phone screen: 320 x 480 points, a 20-point status bar at the top.
    static Rect bounds() { return {0, 0, 320, 480}; }
    static Rect applicationFrame() { return {0, 20, 320, 460}; }
    static double statusBarHeight() { return 20; }
};

enum class KeyboardType { Default, ASCIICapable, NumbersAndPunctuation, URL, NumberPad, PhonePad, NamePhonePad, EmailAddress };
enum class ReturnKeyType { Default, Go, Google, Join, Next, Route, Search, Send, Yahoo, Done, EmergencyCall };

class Window : public View {
public:
    static std::shared_ptr<Window> create();  // the screen's bounds
    static std::shared_ptr<Window> initWithFrame(Rect frame);
    std::string className() const override { return "Window"; }
    bool isWindow() const override { return true; }

    // Makes this the application's key window and shows it.
    void makeKeyAndVisible();
    bool isKeyWindow() const;
    // Windows of a higher level lie above (alerts: 2000).
    double windowLevel() const { return m_level; }
    void setWindowLevel(double level) { m_level = level; }

    std::shared_ptr<View> firstResponder() const { return m_firstResponder.lock(); }
    // The keyboard is up while a text input is first responder.
    bool isKeyboardVisible() const;
    KeyboardType keyboardType() const;
    // The return key the text input being edited asks for.
    ReturnKeyType returnKeyType() const;
    static Rect keyboardFrame() { return {0, 264, 320, 216}; }
    // Posted, with the window as object, when its keyboard comes up or goes
    // away; stacks and tab bars fit their content around it.
    static constexpr const char* kKeyboardVisibilityDidChangeNotification = "KeyboardVisibilityDidChange";

    // Touches in window coordinates: a press, moves, and the release. A move
    // of more than a few points over a scroll view scrolls it instead.
    void touchDown(Point p);
    void touchMoved(Point p);
    void touchUp(Point p);
    void touchCancel();
    // A press and release at one point. True when some view took the touch.
    bool tap(Point p);

    // Lays out every view that asked for it (the presenter calls this before
    // painting; the run loop does it on the turn after a change).
    void layoutTree();

private:
    friend class View;
    Window() = default;
    void setFirstResponder(const std::shared_ptr<View>& v);
    void scheduleLayout();

    double m_level = 0;
    std::weak_ptr<View> m_firstResponder;
    std::weak_ptr<View> m_tracking;
    std::weak_ptr<View> m_scrolling;
    Point m_touchStart;
    Point m_touchLast;
    bool m_touchActive = false;
    std::weak_ptr<bool> m_layoutPending;
};

}  // namespace jc
