/*
 * Keeps a stack of view controllers and shows the top one's view in a scroll view under a
 * navigation bar. Public calls edit the stack first and then pass the old and new top to
 * transition(), which starts the appearance calls and the slide; finishTransition() places the
 * views, ends the appearance calls and lets the old top go. The running change lives in
 * m_transition, and a push, pop or replacement finishes it before starting its own. Until the view
 * is loaded just the stack changes, and loadView() shows whatever is on top by then.
 */
#include "platform/ui/NavigationController.h"

#include <algorithm>

#include "platform/core/NotificationCenter.h"
#include "platform/ui/ContainerView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"

namespace jc {

NavigationController::NavigationController() = default;

std::shared_ptr<NavigationController> NavigationController::create() {
    return std::shared_ptr<NavigationController>(new NavigationController());
}

// No transition is needed here, as loadView() picks up the top controller. The controller is
// created first because adopt() uses shared_from_this().
std::shared_ptr<NavigationController> NavigationController::initWithRootViewController(
    const std::shared_ptr<ViewController>& root) {
    auto nav = create();
    if (root) {
        nav->adopt(root);
        nav->m_stack.push_back(root);
    }
    return nav;
}

// Made on first use, so a caller can style the bar before the view loads. The handler holds the
// controller weakly, since the controller owns the bar and the bar owns the handler.
std::shared_ptr<NavigationBar> NavigationController::navigationBar() {
    if (!m_bar) {
        m_bar = NavigationBar::create();
        std::weak_ptr<NavigationController> weak = self();
        m_bar->setBackHandler([weak] {
            if (auto nav = weak.lock())
                nav->popViewControllerAnimated(true);
        });
    }
    return m_bar;
}

// setView() comes before layoutContent(), which measures through view(). The bar is added after
// the scroll view and so lies above it.
void NavigationController::loadView() {
    std::weak_ptr<NavigationController> weak = self();
    auto v = ContainerView::make(Screen::applicationFrame(), [weak] {
        if (auto nav = weak.lock())
            nav->layoutContent();
    });
    v->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    v->setClipsToBounds(true);
    setView(v);
    m_content = ScrollView::create();
    m_content->setClipsToBounds(true);
    m_content->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    m_content->setShowsVerticalScrollIndicator(false);
    m_content->setShowsHorizontalScrollIndicator(false);
    v->addSubview(m_content);
    // Registered once, even if the view is loaded again; the destructor removes it. A notification
    // for another window is ignored, and the layout runs with false so that the keyboard does not
    // move the top view.
    if (!m_keyboardObserver)
        m_keyboardObserver = NotificationCenter::defaultCenter().addObserver(
            Window::kKeyboardVisibilityDidChangeNotification, [weak](const Notification& n) {
                auto nav = weak.lock();
                if (nav && nav->isViewLoaded() && n.object.get() == static_cast<void*>(nav->view()->window().get()))
                    nav->layoutContent(false);
            });
    auto bar = navigationBar();
    bar->setFrame({0, 0, v->frame().width, kBarHeight});
    bar->setAutoresizingMask(AutoresizingFlexibleWidth);
    bar->setHidden(m_barHidden);
    v->addSubview(bar);
    layoutContent();
    // transition() does nothing with views until this view is loaded, so the top controller's view
    // is put in place here.
    if (auto top = topViewController()) {
        auto tv = top->view();
        tv->setFrame(contentFrame());
        m_content->addSubview(tv);
    }
    updateBar();
}

// In a view of 320 by 460 the area is (0, 44, 320, 416), or the full 460 with the bar hidden. The
// height stops at 0 if the view is lower than the bar.
Rect NavigationController::contentArea() {
    Rect b = view()->bounds();
    double top = m_barHidden ? 0 : kBarHeight;
    return {0, top, b.width, std::max(0.0, b.height - top)};
}

Rect NavigationController::contentFrame() {
    Rect area = contentArea();
    return {0, 0, area.width, area.height};
}

NavigationController::~NavigationController() {
    if (m_keyboardObserver)
        NotificationCenter::defaultCenter().removeObserver(*m_keyboardObserver);
}

// Sizes the scroll view and, when placeTop is set, the top controller's view. During a slide the
// top view is left alone, as finishTransition() gives it its final frame.
void NavigationController::layoutContent(bool placeTop) {
    Rect area = contentArea();
    // While the keyboard is up the content shows above it and scrolls, so
    // what lies under the keyboard can be brought up; the screen keeps its size.
    Rect shown = area;
    auto window = view()->window();
    bool keyboard = window && window->isKeyWindow() && window->isKeyboardVisible();
    if (keyboard) {
        double top = view()->convertPointFromView({0, Window::keyboardFrame().y}, nullptr).y;
        // With the area starting at 44 and 416 high, a keyboard whose top is at 244 leaves 200
        // points shown. The content size stays 416, which makes the other 216 reachable by
        // scrolling. The clamp covers a keyboard that starts above or below the area.
        shown.height = std::clamp(top - area.y, 0.0, area.height);
    }
    // Only the stack's own size changes reach the top view; the keyboard's do not.
    m_content->setAutoresizesSubviews(false);
    m_content->setFrame(shown);
    m_content->setAutoresizesSubviews(true);
    // The keyboard leaves the top view where its screen put it (a screen may be sliding it).
    if (placeTop && !m_transition)
        if (auto top = topViewController(); top && top->isViewLoaded())
            top->view()->setFrame(contentFrame());
    m_content->setContentSize({area.width, area.height});
    // Without the keyboard the content returns to its origin; with it, the current offset is kept
    // as far as the new size permits.
    m_content->setContentOffset(m_content->clampedOffset(keyboard ? m_content->contentOffset() : Point{}));
    // Done last, because scrolling to the edited field depends on the frame and content size set
    // above. A field outside this stack's content is ignored.
    if (keyboard)
        if (auto editing = window->firstResponder(); editing && editing->isDescendantOfView(m_content.get()))
            m_content->scrollRectToVisible(editing->convertRectToView(editing->bounds(), m_content.get()), false);
}

std::shared_ptr<ViewController> NavigationController::visibleViewController() const {
    auto top = topViewController();
    if (top && top->modalViewController())
        return top->modalViewController();
    return top;
}

// The top of the stack counts even during a slide, while the leaving view can still be seen.
std::vector<std::shared_ptr<ViewController>> NavigationController::visibleChildren() const {
    if (auto top = topViewController())
        return {top};
    return {};
}

void NavigationController::adopt(const std::shared_ptr<ViewController>& vc) {
    vc->setParentViewController(shared_from_this());
}

// Does nothing while the controller is still on the stack, as after a push, or when another parent
// has taken it. Callers must therefore change m_stack before calling this.
void NavigationController::release(const std::shared_ptr<ViewController>& vc) {
    if (std::find(m_stack.begin(), m_stack.end(), vc) == m_stack.end() && vc->parentViewController().get() == this)
        vc->clearParentViewController();
}

void NavigationController::updateBar() {
    if (!m_bar)
        return;
    std::vector<std::shared_ptr<NavigationItem>> items;
    for (auto& vc : m_stack)
        items.push_back(vc->navigationItem());
    m_bar->setItems(std::move(items));
}

// Before the view loads only the flag is kept, and loadView() applies it. Afterwards the content
// area moves too, its top going from 44 to 0 when the bar hides.
void NavigationController::setNavigationBarHidden(bool hidden, bool) {
    m_barHidden = hidden;
    if (!isViewLoaded())
        return;
    m_bar->setHidden(hidden);
    layoutContent();
}

// Tells the delegate when the stack as a whole appears; for changes made while it is on screen,
// transition() and finishTransition() do so.
void NavigationController::viewWillAppear(bool animated) {
    if (auto top = topViewController())
        if (auto d = delegate())
            d->navigationControllerWillShowViewControllerAnimated(self(), top, animated);
}

void NavigationController::viewDidAppear(bool animated) {
    if (auto top = topViewController())
        if (auto d = delegate())
            d->navigationControllerDidShowViewControllerAnimated(self(), top, animated);
}

// Null, or a controller already on the stack, is ignored.
void NavigationController::pushViewController(const std::shared_ptr<ViewController>& vc, bool animated) {
    if (!vc || std::find(m_stack.begin(), m_stack.end(), vc) != m_stack.end())
        return;
    // transition() overwrites m_transition, so without this the earlier pair would never get its
    // closing appearance calls.
    if (m_transition)
        finishTransition();
    auto from = topViewController();
    adopt(vc);
    m_stack.push_back(vc);
    transition(from, vc, true, animated);
}

// The popped controller leaves the stack at once but keeps its parent until finishTransition()
// releases it.
std::shared_ptr<ViewController> NavigationController::popViewControllerAnimated(bool animated) {
    if (m_transition)
        finishTransition();
    if (m_stack.size() < 2)
        return nullptr;
    auto from = m_stack.back();
    m_stack.pop_back();
    transition(from, m_stack.back(), false, animated);
    return from;
}

// Returns the controllers removed, lowest first, or nothing if vc is not on the stack or is
// already the top. From A, B, C, D back to B, both C and D are returned: C is released at once,
// while D, the one on show, slides out and is released at the end.
std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewController(
    const std::shared_ptr<ViewController>& vc, bool animated) {
    if (m_transition)
        finishTransition();
    auto it = std::find(m_stack.begin(), m_stack.end(), vc);
    if (it == m_stack.end() || it + 1 == m_stack.end())
        return {};
    std::vector<std::shared_ptr<ViewController>> popped(it + 1, m_stack.end());
    auto from = m_stack.back();
    m_stack.erase(it + 1, m_stack.end());
    for (auto& p : popped)
        if (p != from)
            release(p);
    transition(from, m_stack.back(), false, animated);
    return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewControllerAnimated(bool animated) {
    if (m_stack.empty())
        return {};
    return popToViewController(m_stack.front(), animated);
}

// Controllers found in both lists keep their parent, since release() looks at the new stack. The
// old top is left out of the loop because its slide has yet to run, and if the top stays the same
// only the bar needs updating.
void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> vcs, bool animated) {
    if (m_transition)
        finishTransition();
    auto from = topViewController();
    auto old = m_stack;
    m_stack = std::move(vcs);
    for (auto& vc : m_stack)
        adopt(vc);
    for (auto& vc : old)
        if (vc != from)
            release(vc);
    auto to = topViewController();
    if (from == to) {
        updateBar();
        return;
    }
    // The slide runs as a push if there was no top before or the old one is still on the stack: A,
    // B to A, B, C pushes, A, B to A pops.
    bool push = !from || std::find(m_stack.begin(), m_stack.end(), from) != m_stack.end();
    transition(from, to, push, animated);
}

void NavigationController::transition(const std::shared_ptr<ViewController>& from,
                                      const std::shared_ptr<ViewController>& to, bool push, bool animated) {
    // Read once and stored with the transition, so the closing appearance calls match the opening
    // ones even if visibility changes during the slide.
    bool onScreen = isViewLoaded() && isVisible();
    if (!isViewLoaded()) {
        // Nothing on screen yet: the views come when this controller's view loads.
        if (from && from != to && std::find(m_stack.begin(), m_stack.end(), from) == m_stack.end())
            release(from);
        return;
    }
    animated = animated && onScreen;
    m_transition = Transition{m_nextTransition++, from, to, push, animated, onScreen};
    uint64_t id = m_transition->id;
    auto nav = self();
    if (to)
        to->view();
    if (onScreen) {
        if (auto d = delegate(); d && to)
            d->navigationControllerWillShowViewControllerAnimated(nav, to, animated);
        if (from && from != to)
            from->beginAppearanceTransition(false, animated);
    }
    if (to) {
        auto tv = to->view();
        Rect content = contentFrame();
        // At a width of 320 a pushed view starts at x = 320 and a popped-to view at -320; both end
        // at 0 while the old one leaves the opposite way.
        if (animated)
            tv->setFrame(content.offsetBy(push ? content.width : -content.width, 0));
        else
            tv->setFrame(content);
        if (onScreen && from != to)
            to->beginAppearanceTransition(true, animated);
        if (tv->superview() != m_content)
            m_content->addSubview(tv);
    }
    updateBar();
    if (!animated) {
        finishTransition();
        return;
    }
    Rect content = contentFrame();
    std::weak_ptr<NavigationController> weak = nav;
    // The first block captures locals by reference and must run before this function returns. The
    // second may come much later, so it holds the controller weakly and compares ids: a slide cut
    // short by a newer change must not end that newer one.
    View::animateWithDuration(
        kTransitionDuration,
        [&] {
            if (to)
                to->view()->setFrame(content);
            if (from && from != to && from->isViewLoaded())
                from->view()->setFrame(content.offsetBy(push ? -content.width : content.width, 0));
        },
        [weak, id](bool) {
            auto n = weak.lock();
            if (n && n->m_transition && n->m_transition->id == id)
                n->finishTransition();
        });
}

// Ends a change whether its slide ran out, was cut short or never ran.
void NavigationController::finishTransition() {
    if (!m_transition)
        return;
    // Copied and cleared before any callback, so a controller or delegate that pushes or pops from
    // one starts a fresh change instead of finishing this one again.
    Transition t = *m_transition;
    m_transition.reset();
    Rect content = contentFrame();
    if (t.to && t.to->isViewLoaded())
        t.to->view()->setFrame(content);
    // The old view goes back to its resting frame after removal, so it is not left a screen's
    // width to the side.
    if (t.from && t.from != t.to && t.from->isViewLoaded()) {
        t.from->view()->removeFromSuperview();
        t.from->view()->setFrame(content);
    }
    if (t.onScreen) {
        if (t.from && t.from != t.to)
            t.from->endAppearanceTransition();
        if (t.to && t.from != t.to)
            t.to->endAppearanceTransition();
    }
    // After a push the old top is still on the stack and release() leaves it alone; after a pop
    // this clears its parent.
    if (t.from && t.from != t.to)
        release(t.from);
    if (t.onScreen && t.to)
        if (auto d = delegate())
            d->navigationControllerDidShowViewControllerAnimated(self(), t.to, t.animated);
}

}  // namespace jc
