/*
 * Routes touches to the views of one window and keeps its first responder and pending layout. A
 * press is offered to the hit view and then its superviews; the first to accept tracks it until
 * release, unless a longer drag hands the touch to a scrolling view. A press lays out the tree
 * first, so hit testing works on current frames. Views are held weakly, so one that is destroyed
 * during a touch is skipped.
 */
#include "platform/ui/Window.h"

#include "platform/core/NotificationCenter.h"

#include <cmath>

#include "platform/core/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

namespace jc {

namespace {
// A press that moves further than this is a drag, not a tap.
constexpr double kDragSlop = 8.0;
}  // namespace

std::shared_ptr<Window> Window::create() { return initWithFrame(Screen::bounds()); }

std::shared_ptr<Window> Window::initWithFrame(Rect frame) {
    auto w = std::shared_ptr<Window>(new Window());
    w->setFrame(frame);
    // Stays hidden until makeKeyAndVisible or a direct setHidden(false).
    w->setHidden(true);
    return w;
}

void Window::makeKeyAndVisible() {
    setHidden(false);
    Application::shared().setKeyWindow(std::static_pointer_cast<Window>(shared_from_this()));
    scheduleLayout();
}

bool Window::isKeyWindow() const { return Application::shared().keyWindow().get() == this; }

void Window::setFirstResponder(const std::shared_ptr<View>& v) {
    // Compared with the state afterwards, so moving from one text input to another posts nothing.
    bool was = isKeyboardVisible();
    m_firstResponder = v;
    if (was != isKeyboardVisible())
        NotificationCenter::defaultCenter().post(kKeyboardVisibilityDidChangeNotification,
                                                 std::static_pointer_cast<void>(shared_from_this()));
}

bool Window::isKeyboardVisible() const {
    auto fr = firstResponder();
    return fr && fr->canBecomeFirstResponder();
}

KeyboardType Window::keyboardType() const {
    auto fr = firstResponder();
    if (auto f = std::dynamic_pointer_cast<TextField>(fr))
        return f->keyboardType();
    if (auto t = std::dynamic_pointer_cast<TextView>(fr))
        return t->keyboardType();
    return KeyboardType::Default;
}

ReturnKeyType Window::returnKeyType() const {
    auto fr = firstResponder();
    if (auto f = std::dynamic_pointer_cast<TextField>(fr))
        return f->returnKeyType();
    if (auto t = std::dynamic_pointer_cast<TextView>(fr))
        return t->returnKeyType();
    return ReturnKeyType::Default;
}

void Window::scheduleLayout() {
    // A live token means a layout task is still waiting, so several changes in one turn share one
    // layout.
    if (!m_layoutPending.expired())
        return;
    // The token lives in the posted task: if the loop drops the task (a reset),
    // the token goes with it and the next change schedules again.
    auto token = std::make_shared<bool>(true);
    m_layoutPending = token;
    std::weak_ptr<View> self = weak_from_this();
    RunLoop::main().perform([self, token] {
        if (auto w = self.lock())
            static_cast<Window*>(w.get())->layoutTree();
    });
}

void Window::layoutTree() { layoutIfNeeded(); }

void Window::touchDown(Point p) {
    // Ends a touch that never got its release before a new one starts.
    touchCancel();
    layoutTree();
    m_touchActive = true;
    m_touchStart = m_touchLast = p;
    auto hit = hitTest(p);
    for (auto v = hit; v; v = v->superview()) {
        if (v->beginTracking(p)) {
            m_tracking = v;
            break;
        }
        if (v.get() == this)
            break;
    }
}

void Window::touchMoved(Point p) {
    if (!m_touchActive)
        return;
    double dx = p.x - m_touchLast.x, dy = p.y - m_touchLast.y;
    if (auto s = m_scrolling.lock()) {
        s->dragBy(-dx, -dy);
        m_touchLast = p;
        return;
    }
    // Measured from the press, not the last move: (3, 4) is 5 points away and still a tap, (6, 8)
    // is 10 and a drag.
    bool far = std::hypot(p.x - m_touchStart.x, p.y - m_touchStart.y) > kDragSlop;
    if (far) {
        // Searches from where the press began, so the view under that point scrolls even if the
        // finger has left it.
        auto hit = hitTest(m_touchStart);
        for (auto v = hit; v; v = v->superview()) {
            if (v->canScrollOnDrag()) {
                if (auto t = m_tracking.lock())
                    t->cancelTracking();
                m_tracking.reset();
                m_scrolling = v;
                // The first drag covers the whole way from the press, so the slop is not lost.
                // Signs are flipped: a finger moving up 10 points drags by +10.
                v->dragBy(-(p.x - m_touchStart.x), -(p.y - m_touchStart.y));
                m_touchLast = p;
                return;
            }
        }
    }
    if (auto t = m_tracking.lock())
        t->continueTracking(p);
    m_touchLast = p;
}

void Window::touchUp(Point p) {
    if (!m_touchActive)
        return;
    m_touchActive = false;
    if (auto s = m_scrolling.lock()) {
        m_scrolling.reset();
        s->endDrag();
        return;
    }
    auto t = m_tracking.lock();
    // Cleared before endTracking, so a handler that calls touchCancel does not cancel the view
    // being ended.
    m_tracking.reset();
    if (!t)
        return;
    Point local = t->convertPointFromView(p, nullptr);
    bool inside = t->isVisibleOnScreen() && t->pointInside(local);
    t->endTracking(p, inside);
}

void Window::touchCancel() {
    if (auto t = m_tracking.lock())
        t->cancelTracking();
    if (auto s = m_scrolling.lock())
        s->endDrag();
    m_tracking.reset();
    m_scrolling.reset();
    m_touchActive = false;
}

bool Window::tap(Point p) {
    touchDown(p);
    // Read before touchUp, which clears m_tracking.
    bool took = !m_tracking.expired();
    touchUp(p);
    return took;
}

}  // namespace jc
