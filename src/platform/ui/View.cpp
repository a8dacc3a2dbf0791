/*
 * Runs the view tree: frames, coordinates, subviews, layout, hit testing, the first responder and
 * animations. Inside an animation block the frame, alpha and background setters record changes in
 * the thread's innermost context; commitAnimations hands them to AnimationEngine, whose timer
 * writes each step through the apply methods. Outside a block these setters drop the property's
 * running animation and apply the value at once. Parents own their subviews, while children hold a
 * weak link back, which the walks up the tree lock at each step. Changes to what is shown end in
 * ui::markChanged.
 */
#include "platform/ui/View.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>

#include "platform/core/RunLoop.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace jc {

// ---------------------------------------------------------------- changes

namespace ui {
namespace {
// g_changes only counts up, while g_dirty tells whether a change has come since the last
// clearDirty. Both are atomic because views may be built on other threads.
std::atomic<uint64_t> g_changes{0};
std::atomic<bool> g_dirty{false};
std::mutex g_listenerMutex;
std::function<void()> g_listener;
}  // namespace

uint64_t changeCount() { return g_changes.load(); }

void markChanged() {
    g_changes.fetch_add(1);
    // exchange returns the old value, so only the first change after clearDirty calls the
    // listener. Three changes in a row add 3 to the count but wake it once.
    if (!g_dirty.exchange(true)) {
        std::function<void()> l;
        {
            // The listener is copied under the lock and called outside it; one that called
            // setChangeListener while the lock was held would deadlock.
            std::lock_guard lock(g_listenerMutex);
            l = g_listener;
        }
        if (l)
            l();
    }
}

void setChangeListener(std::function<void()> listener) {
    std::lock_guard lock(g_listenerMutex);
    g_listener = std::move(listener);
}

// Lets the next change wake the listener again. A caller that clears before it paints will
// therefore hear of changes made while painting.
void clearDirty() { g_dirty.store(false); }

}  // namespace ui

// ---------------------------------------------------------------- animations

namespace {

enum class Prop { Frame, Alpha, Background, Transition };

// One open animation block. Each Change uses only the from and to values of its own property, and
// holds its view weakly so that an animation does not keep a view alive.
struct AnimContext {
    double duration = 0.2;
    double delay = 0;
    AnimationCurve curve = AnimationCurve::EaseInOut;
    std::function<void(bool)> didStop;
    struct Change {
        std::weak_ptr<View> view;
        Prop prop;
        Rect fromFrame, toFrame;
        double fromAlpha = 0, toAlpha = 0;
        Color fromColor, toColor;
        ViewTransition transition = ViewTransition::None;
    };
    std::vector<Change> changes;
};

// A stack, so blocks can nest; setters and settings act on the innermost one. Being per thread, a
// block open on one thread does not catch changes made on another.
thread_local std::vector<AnimContext> t_contexts;

// Views made on other threads (not yet in a window) never touch the
// animation engine, which belongs to the main thread.
bool onMainThread() { return RunLoop::main().isMainThread(); }

// Maps progress 0..1 to eased progress 0..1. At 0.5, EaseIn gives 0.25 and EaseOut 0.75. EaseInOut
// joins two halves that meet at 0.5: 0.25 gives 0.125, and 0.75 gives 0.875.
double ease(AnimationCurve c, double t) {
    switch (c) {
        case AnimationCurve::Linear:
            return t;
        case AnimationCurve::EaseIn:
            return t * t;
        case AnimationCurve::EaseOut:
            return 1 - (1 - t) * (1 - t);
        case AnimationCurve::EaseInOut:
            return t < 0.5 ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    }
    return t;
}

double lerp(double a, double b, double t) { return a + (b - a) * t; }

}  // namespace

// Plays the committed animations on the main run loop's clock, one step per
// 1/60 s. Main thread only.
struct AnimationEngine {
    // Shared by the changes of one commit. remaining counts those still to end, and finished turns
    // false as soon as one is cancelled; didStop gets that value when the last one ends.
    struct Group {
        std::function<void(bool)> didStop;
        int remaining = 0;
        bool finished = true;
    };
    struct Running {
        AnimContext::Change change;
        double start = 0;
        double duration = 0;
        AnimationCurve curve = AnimationCurve::EaseInOut;
        std::shared_ptr<Group> group;
    };

    static AnimationEngine& shared() {
        static AnimationEngine e;
        return e;
    }

    std::vector<Running> running;
    std::weak_ptr<Timer> timer;
    const Clock* clock = nullptr;

    // The clock's address tells one loop from the next. Changes dropped here are not applied, and
    // their didStop is not called.
    void checkClock() {
        const Clock* c = &RunLoop::main().clock();
        if (c != clock) {
            // The loop was reset (a new test): earlier animations belong to a
            // world that is gone.
            running.clear();
            clock = c;
        }
    }

    void start(AnimContext&& ctx) {
        checkClock();
        auto group = std::make_shared<Group>();
        group->didStop = std::move(ctx.didStop);
        double now = RunLoop::main().now();
        double begin = now + ctx.delay;
        for (auto& ch : ctx.changes) {
            auto v = ch.view.lock();
            // A view that is gone is not counted, so the group does not wait for it.
            if (!v)
                continue;
            // A property of a view has one running animation at a time; two would overwrite each
            // other's value on each tick.
            cancel(*v, ch.prop, /*keepGroups*/ true);
            Running r{ch, begin, ctx.duration, ctx.curve, group};
            group->remaining++;
            if (ch.prop == Prop::Transition) {
                v->m_transition = {ch.transition, 0, ctx.duration};
                ui::markChanged();
            }
            running.push_back(std::move(r));
        }
        if (group->remaining == 0 || ctx.duration <= 0) {
            // Nothing to play: apply at once, tell the delegate on the next turn.
            finishAll(group);
            if (group->didStop) {
                // Taken out of the group and posted, so the completion does not run inside
                // commitAnimations, before its caller has gone on.
                auto stop = group->didStop;
                group->didStop = nullptr;
                RunLoop::main().perform([stop] { stop(true); });
            }
            return;
        }
        ensureTimer();
        // A step exactly at the end, so a clock moved by the duration sees the
        // animation finished whatever the 1/60 s steps add up to.
        RunLoop::main().addTimer(ctx.delay + ctx.duration, false, [](Timer&) { AnimationEngine::shared().tick(); });
    }

    void ensureTimer() {
        // One repeating timer serves all groups; a new one is made only when the last has gone.
        if (!timer.expired())
            return;
        auto t = RunLoop::main().addTimer(1.0 / 60, true, [](Timer&) { AnimationEngine::shared().tick(); });
        timer = t;
    }

    // t is the plain progress, eased here. A frame moving from x 0 to 100 with EaseInOut stands at
    // 12.5 when t is 0.25. The apply methods are used because the setters would cancel the
    // animation being played.
    static void apply(Running& r, double t) {
        auto v = r.change.view.lock();
        if (!v)
            return;
        double e = ease(r.curve, t);
        switch (r.change.prop) {
            case Prop::Frame: {
                const Rect& a = r.change.fromFrame;
                const Rect& b = r.change.toFrame;
                v->applyFrame({lerp(a.x, b.x, e), lerp(a.y, b.y, e), lerp(a.width, b.width, e),
                               lerp(a.height, b.height, e)});
                break;
            }
            case Prop::Alpha:
                v->applyAlpha(lerp(r.change.fromAlpha, r.change.toAlpha, e));
                break;
            case Prop::Background: {
                const Color& a = r.change.fromColor;
                const Color& b = r.change.toColor;
                v->applyBackground({lerp(a.red, b.red, e), lerp(a.green, b.green, e), lerp(a.blue, b.blue, e),
                                    lerp(a.alpha, b.alpha, e)});
                break;
            }
            case Prop::Transition:
                // A transition stores the plain progress, not the eased one, and resets its state
                // at the end.
                if (t >= 1)
                    v->m_transition = {};
                else
                    v->m_transition.progress = t;
                ui::markChanged();
                break;
        }
    }

    // Jumps the group's changes to their end values and takes them out of the running list; other
    // groups play on.
    void finishAll(const std::shared_ptr<Group>& group) {
        for (auto it = running.begin(); it != running.end();) {
            if (it->group == group) {
                apply(*it, 1.0);
                it = running.erase(it);
            } else {
                ++it;
            }
        }
        group->remaining = 0;
    }

    void tick() {
        checkClock();
        double now = RunLoop::main().now();
        std::vector<std::shared_ptr<Group>> done;
        // Work on a copy: a stop callback may start new animations.
        auto current = std::move(running);
        running.clear();
        std::vector<Running> keep;
        for (auto& r : current) {
            // During the delay nothing is written, so the view keeps the value it has.
            if (now < r.start) {
                keep.push_back(std::move(r));
                continue;
            }
            double t = r.duration > 0 ? (now - r.start) / r.duration : 1.0;
            // Rounding can leave t just under 1 at the end time. Without the slack, the change
            // would miss the step set for that moment and end a tick later.
            if (t >= 1.0 - 1e-9) {
                apply(r, 1.0);
                if (--r.group->remaining == 0)
                    done.push_back(r.group);
            } else {
                apply(r, std::clamp(t, 0.0, 1.0));
                keep.push_back(std::move(r));
            }
        }
        // Animations started while we ran (none can, but be safe) stay too.
        for (auto& r : running)
            keep.push_back(std::move(r));
        running = std::move(keep);
        // The timer stops when nothing is left to play. Resetting the pointer makes ensureTimer
        // start a new one for animations committed by the callbacks below.
        if (running.empty()) {
            if (auto t = timer.lock())
                t->invalidate();
            timer.reset();
        }
        // Callbacks come last, when the running list and the timer are settled, so they may commit
        // new animations. Moving didStop out first means it is called once.
        for (auto& g : done) {
            if (g->didStop) {
                auto stop = std::move(g->didStop);
                g->didStop = nullptr;
                stop(g->finished);
            }
        }
    }

    // A property set directly, or animated anew, leaves its running animation.
    void cancel(View& v, Prop p, bool keepGroups) {
        (void)keepGroups;
        if (running.empty())
            return;
        checkClock();
        std::vector<std::shared_ptr<Group>> done;
        for (auto it = running.begin(); it != running.end();) {
            auto rv = it->change.view.lock();
            if (rv.get() == &v && it->change.prop == p) {
                // The rest of the group plays on but will report false. If a block animates frame
                // and alpha and alpha is then set directly, remaining goes from 2 to 1, and
                // didStop(false) comes when the frame arrives.
                it->group->finished = false;
                if (--it->group->remaining == 0)
                    done.push_back(it->group);
                it = running.erase(it);
            } else {
                ++it;
            }
        }
        for (auto& g : done) {
            if (g->didStop) {
                auto stop = std::move(g->didStop);
                g->didStop = nullptr;
                // Posted to the loop, because the setter that caused the cancel has not applied
                // its own value yet.
                RunLoop::main().perform([stop] { stop(false); });
            }
        }
    }
};

// A nested block starts with the default duration, delay and curve; it takes nothing from the
// block around it.
void View::beginAnimations(const std::string&) { t_contexts.emplace_back(); }

void View::setAnimationDuration(double seconds) {
    if (!t_contexts.empty())
        t_contexts.back().duration = seconds;
}

void View::setAnimationDelay(double seconds) {
    if (!t_contexts.empty())
        t_contexts.back().delay = seconds;
}

void View::setAnimationCurve(AnimationCurve curve) {
    if (!t_contexts.empty())
        t_contexts.back().curve = curve;
}

void View::setAnimationDidStop(std::function<void(bool)> didStop) {
    if (!t_contexts.empty())
        t_contexts.back().didStop = std::move(didStop);
}

void View::setAnimationTransitionForView(ViewTransition transition, const std::shared_ptr<View>& view, bool) {
    if (t_contexts.empty() || !view || transition == ViewTransition::None)
        return;
    AnimContext::Change ch;
    ch.view = view;
    ch.prop = Prop::Transition;
    ch.transition = transition;
    t_contexts.back().changes.push_back(ch);
}

void View::commitAnimations() {
    if (t_contexts.empty())
        return;
    // The context leaves the stack before the engine starts, so setters called from then on no
    // longer record into this block.
    AnimContext ctx = std::move(t_contexts.back());
    t_contexts.pop_back();
    AnimationEngine::shared().start(std::move(ctx));
}

void View::animateWithDuration(double seconds, const std::function<void()>& changes,
                               std::function<void(bool)> completion) {
    beginAnimations();
    setAnimationDuration(seconds);
    setAnimationDidStop(std::move(completion));
    if (changes)
        changes();
    commitAnimations();
}

bool View::inAnimationBlock() { return !t_contexts.empty(); }

// Counts single property changes, not blocks: one view fading and moving counts as 2. Checking the
// clock first leaves out those of an earlier loop.
size_t View::runningAnimationCount() {
    auto& e = AnimationEngine::shared();
    e.checkClock();
    return e.running.size();
}

// ---------------------------------------------------------------- the view

std::shared_ptr<View> View::create() { return std::shared_ptr<View>(new View()); }

std::shared_ptr<View> View::initWithFrame(Rect frame) {
    auto v = create();
    v->setFrame(frame);
    return v;
}

void View::setFrame(Rect frame) {
    // Only a view in a window is seen to move. One that is not (being built,
    // or first laid out before it is added) takes its frame at once, so that
    // it is laid out inside an animation block as it would be outside one.
    if (!t_contexts.empty() && windowRaw()) {
        AnimContext::Change ch;
        ch.view = weak_from_this();
        ch.prop = Prop::Frame;
        // Only recorded here; m_frame keeps its old value until the engine steps.
        ch.fromFrame = m_frame;
        ch.toFrame = frame;
        if (!ch.view.expired()) {
            t_contexts.back().changes.push_back(ch);
            return;
        }
    }
    // Without this, the next tick would overwrite the new frame with a step of the old animation.
    if (onMainThread() && !AnimationEngine::shared().running.empty())
        AnimationEngine::shared().cancel(*this, Prop::Frame, false);
    applyFrame(frame);
}

// For layout code: takes effect at once inside an animation block too, and leaves a running
// animation alone.
void View::setFrameDirect(Rect frame) { applyFrame(frame); }

void View::applyFrame(Rect frame) {
    if (frame == m_frame)
        return;
    Size old = m_frame.size();
    m_frame = frame;
    // Only a new size resizes the subviews and asks for layout. A plain move does neither, since
    // subviews are placed relative to this view.
    if (old != frame.size()) {
        if (m_autoresizesSubviews)
            autoresizeSubviews(old);
        setNeedsLayout();
    }
    ui::markChanged();
}

// Resizes around the centre: a 100 wide frame at x 0 set to 60 wide moves to x 20. The origin
// changes at once, even in an animation block where the size is animated.
void View::setBounds(Rect b) {
    Point c = center();
    m_boundsOrigin = b.origin();
    setFrame({c.x - b.width / 2, c.y - b.height / 2, b.width, b.height});
    ui::markChanged();
}

void View::setBoundsOrigin(Point p) {
    if (p == m_boundsOrigin)
        return;
    m_boundsOrigin = p;
    ui::markChanged();
}

void View::setCenter(Point c) { setFrame({c.x - m_frame.width / 2, c.y - m_frame.height / 2, m_frame.width, m_frame.height}); }

void View::setContentMode(ContentMode m) {
    m_contentMode = m;
    ui::markChanged();
}

void View::setBackgroundColor(Color c) {
    // In a constructor no shared pointer exists yet, so a colour set there is applied at once even
    // when a block is open. setAlpha has the same check.
    if (!t_contexts.empty() && !weak_from_this().expired()) {
        AnimContext::Change ch;
        ch.view = weak_from_this();
        ch.prop = Prop::Background;
        ch.fromColor = m_backgroundColor;
        ch.toColor = c;
        t_contexts.back().changes.push_back(ch);
        return;
    }
    if (onMainThread() && !AnimationEngine::shared().running.empty())
        AnimationEngine::shared().cancel(*this, Prop::Background, false);
    applyBackground(c);
}

void View::applyBackground(Color c) {
    m_backgroundColor = c;
    ui::markChanged();
}

void View::setAlpha(double a) {
    // Clamped before recording, so the end value of a fade stays within 0..1 too.
    a = std::clamp(a, 0.0, 1.0);
    if (!t_contexts.empty() && !weak_from_this().expired()) {
        AnimContext::Change ch;
        ch.view = weak_from_this();
        ch.prop = Prop::Alpha;
        ch.fromAlpha = m_alpha;
        ch.toAlpha = a;
        t_contexts.back().changes.push_back(ch);
        return;
    }
    if (onMainThread() && !AnimationEngine::shared().running.empty())
        AnimationEngine::shared().cancel(*this, Prop::Alpha, false);
    applyAlpha(a);
}

void View::applyAlpha(double a) {
    m_alpha = a;
    ui::markChanged();
}

void View::setHidden(bool h) {
    if (h == m_hidden)
        return;
    m_hidden = h;
    if (h && isFirstResponder())
        resignFirstResponder();
    ui::markChanged();
}

void View::setClipsToBounds(bool on) {
    m_clipsToBounds = on;
    ui::markChanged();
}

// Springs and struts: the size change of the superview goes to the flexible
// parts of each axis, in proportion to their current lengths.
void View::autoresizeSubviews(Size oldSize) {
    double dw = m_frame.width - oldSize.width;
    double dh = m_frame.height - oldSize.height;
    for (auto& sv : m_subviews) {
        unsigned m = sv->m_autoresizingMask;
        if (m == AutoresizingNone)
            continue;
        Rect f = sv->m_frame;
        auto distribute = [](double delta, double oldTotal, bool flexA, double a, bool flexB, double b, bool flexC,
                             double c, double& outA, double& outB) {
            // a: leading margin, b: size, c: trailing margin
            (void)oldTotal;
            double weights = (flexA ? a : 0) + (flexB ? b : 0) + (flexC ? c : 0);
            int count = int(flexA) + int(flexB) + int(flexC);
            outA = 0;
            outB = 0;
            if (count == 0)
                return;
            auto share = [&](bool flex, double len) {
                if (!flex)
                    return 0.0;
                // With the superview going from 320 to 480, a view at x 20, 280 wide, takes all
                // 160 if only its width is flexible. If both margins are flexible too, it gets 10
                // on the left and 140 in width, leaving margins of 30. When the flexible lengths
                // add up to 0, the change is split evenly.
                return weights > 0 ? delta * len / weights : delta / count;
            };
            outA = share(flexA, a);
            outB = share(flexB, b);
        };
        double ax, bx, ay, by;
        distribute(dw, oldSize.width, m & AutoresizingFlexibleLeftMargin, f.x, m & AutoresizingFlexibleWidth, f.width,
                   m & AutoresizingFlexibleRightMargin, oldSize.width - f.maxX(), ax, bx);
        distribute(dh, oldSize.height, m & AutoresizingFlexibleTopMargin, f.y, m & AutoresizingFlexibleHeight,
                   f.height, m & AutoresizingFlexibleBottomMargin, oldSize.height - f.maxY(), ay, by);
        // Applied at once, without a block, and applyFrame passes the size change on to the
        // subview's own subviews.
        sv->applyFrame({f.x + ax, f.y + ay, std::max(0.0, f.width + bx), std::max(0.0, f.height + by)});
    }
}

void View::sizeToFit() {
    Size s = sizeThatFits(m_frame.size());
    setFrame({m_frame.x, m_frame.y, s.width, s.height});
}

// ---------------------------------------------------------------- the tree

Window* View::windowRaw() const {
    const View* v = this;
    while (v) {
        if (v->isWindow())
            return const_cast<Window*>(static_cast<const Window*>(v));
        auto s = v->m_superview.lock();
        v = s.get();
    }
    return nullptr;
}

std::shared_ptr<Window> View::window() const {
    Window* w = windowRaw();
    if (!w)
        return nullptr;
    return std::static_pointer_cast<Window>(w->shared_from_this());
}

// Called twice around a move, with before true while the old links still stand and false once the
// new ones are in place. The view hears first, then its subviews.
void View::notifyWindowChange(Window* oldWindow, Window* newWindow, bool before) {
    auto vc = m_viewController.lock();
    // A controller with no container hears of its view entering or leaving
    // the window itself; so does one whose container is not on screen and so
    // cannot pass it on (a stack of a tab bar whose view was put in the
    // window alone). A presented controller hears it from its presenter.
    auto parent = vc ? vc->parentViewController() : nullptr;
    const bool presented = parent && parent->modalViewController() == vc;
    const bool hearsItself = vc && (!parent || (!presented && !parent->isVisible()));
    if (before) {
        willMoveToWindow(newWindow);
        if (hearsItself)
            vc->beginAppearanceTransition(newWindow != nullptr, false);
    } else {
        didMoveToWindow();
        if (hearsItself)
            vc->endAppearanceTransition();
    }
    // Copy: a callback may change the subviews.
    auto subs = m_subviews;
    for (auto& s : subs)
        s->notifyWindowChange(oldWindow, newWindow, before);
}

void View::insertAt(const std::shared_ptr<View>& view, size_t index) {
    // Adding a view to itself or to one of its descendants would make a loop, and the walks up the
    // tree would never end.
    if (!view || view.get() == this || isDescendantOfView(view.get()))
        return;
    // The argument may refer to an entry of the very list changed below, so hold the view by a
    // pointer of its own.
    auto keep = view;
    Window* oldWindow = keep->windowRaw();
    if (keep->superview().get() == this) {
        // A move among siblings: no window change.
        auto it = std::find(m_subviews.begin(), m_subviews.end(), keep);
        size_t pos = size_t(it - m_subviews.begin());
        m_subviews.erase(it);
        // The index was counted with the view still in the list. Moving A above C in A, B, C asks
        // for index 3; with A erased the place is 2, giving B, C, A.
        if (index > pos)
            index--;
        index = std::min(index, m_subviews.size());
        m_subviews.insert(m_subviews.begin() + long(index), keep);
        ui::markChanged();
        return;
    }
    Window* newWindow = windowRaw();
    if (oldWindow && oldWindow != newWindow) {
        // Must come before the view is unlinked: resigning finds the window through the
        // superviews, and could not clear its first responder afterwards.
        if (auto fr = oldWindow->firstResponder(); fr && (fr == keep || fr->isDescendantOfView(keep.get())))
            fr->resignFirstResponder();
    }
    if (oldWindow != newWindow)
        keep->notifyWindowChange(oldWindow, newWindow, true);
    if (auto old = keep->superview()) {
        old->willRemoveSubview(keep);
        auto& subs = old->m_subviews;
        subs.erase(std::remove(subs.begin(), subs.end(), keep), subs.end());
    }
    // Limited only now, since the callbacks above may have changed the subviews; an index past the
    // end means on top.
    index = std::min(index, m_subviews.size());
    m_subviews.insert(m_subviews.begin() + long(index), keep);
    keep->m_superview = weak_from_this();
    keep->didMoveToSuperview();
    didAddSubview(keep);
    if (oldWindow != newWindow)
        keep->notifyWindowChange(oldWindow, newWindow, false);
    if (newWindow)
        keep->setNeedsLayout();
    ui::markChanged();
}

void View::addSubview(const std::shared_ptr<View>& view) { insertAt(view, m_subviews.size()); }

void View::insertSubviewAtIndex(const std::shared_ptr<View>& view, size_t index) { insertAt(view, index); }

void View::insertSubviewAboveSubview(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling) {
    auto it = std::find(m_subviews.begin(), m_subviews.end(), sibling);
    // Later subviews lie above earlier ones. An unknown sibling puts the view on top here, and at
    // the very back in insertSubviewBelowSubview.
    insertAt(view, it == m_subviews.end() ? m_subviews.size() : size_t(it - m_subviews.begin()) + 1);
}

void View::insertSubviewBelowSubview(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling) {
    auto it = std::find(m_subviews.begin(), m_subviews.end(), sibling);
    insertAt(view, it == m_subviews.end() ? 0 : size_t(it - m_subviews.begin()));
}

void View::bringSubviewToFront(const std::shared_ptr<View>& view) {
    if (view && view->superview().get() == this)
        insertAt(view, m_subviews.size());
}

void View::sendSubviewToBack(const std::shared_ptr<View>& view) {
    if (view && view->superview().get() == this)
        insertAt(view, 0);
}

void View::removeFromSuperview() {
    auto parent = m_superview.lock();
    if (!parent) {
        m_superview.reset();
        return;
    }
    // The parent may hold the last reference, so this one keeps the view alive through the
    // callbacks after it is erased.
    auto self = shared_from_this();
    Window* oldWindow = windowRaw();
    // The first responder resigns and the before notice goes out while the view is still linked;
    // the after notice comes once the link is gone. A view outside a window skips both notices.
    if (oldWindow) {
        if (auto fr = oldWindow->firstResponder(); fr && (fr.get() == this || fr->isDescendantOfView(this)))
            fr->resignFirstResponder();
        notifyWindowChange(oldWindow, nullptr, true);
    }
    parent->willRemoveSubview(self);
    auto& subs = parent->m_subviews;
    subs.erase(std::remove_if(subs.begin(), subs.end(), [this](const auto& v) { return v.get() == this; }),
               subs.end());
    m_superview.reset();
    didMoveToSuperview();
    if (oldWindow)
        notifyWindowChange(oldWindow, nullptr, false);
    ui::markChanged();
}

// Depth first, starting with this view, so the first match in subview order wins.
std::shared_ptr<View> View::viewWithTag(int tag) {
    if (m_tag == tag)
        return shared_from_this();
    for (auto& s : m_subviews)
        if (auto v = s->viewWithTag(tag))
            return v;
    return nullptr;
}

bool View::isDescendantOfView(const View* other) const {
    if (!other)
        return false;
    const View* v = this;
    while (v) {
        if (v == other)
            return true;
        auto s = v->m_superview.lock();
        v = s.get();
    }
    return false;
}

bool View::isVisibleOnScreen() const {
    if (!windowRaw())
        return false;
    const View* v = this;
    while (v) {
        // Each view on the way up is tested alone, with the same alpha limit as hitTest; the
        // alphas are not multiplied.
        if (v->m_hidden || v->m_alpha <= 0.01)
            return false;
        auto s = v->m_superview.lock();
        v = s.get();
    }
    return true;
}

// ---------------------------------------------------------------- coordinates

namespace {
// The point in window coordinates of a point in v's coordinates.
Point toWindow(const View* v, Point p) {
    // Each level takes off the view's bounds origin and adds its frame origin. With the content
    // scrolled by 100 in a view at y 50, a point at y 120 comes out at 70. The walk stops at the
    // window, whose own frame is not added.
    while (v) {
        auto s = v->superview();
        if (!s && v->isWindow())
            break;
        Rect f = v->frame();
        Rect b = v->bounds();
        p = {p.x - b.x + f.x, p.y - b.y + f.y};
        v = s.get();
    }
    return p;
}
// The reverse of toWindow: takes off each frame origin and adds each bounds origin along the same
// chain of views.
Point fromWindow(const View* v, Point p) {
    std::vector<const View*> chain;
    while (v) {
        auto s = v->superview();
        if (!s && v->isWindow())
            break;
        chain.push_back(v);
        v = s.get();
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        Rect f = (*it)->frame();
        Rect b = (*it)->bounds();
        p = {p.x - f.x + b.x, p.y - f.y + b.y};
    }
    return p;
}
}  // namespace

// A null target means window coordinates; so does a null source in convertPointFromView.
Point View::convertPointToView(Point p, const View* to) const {
    Point w = toWindow(this, p);
    return to ? fromWindow(to, w) : w;
}

Point View::convertPointFromView(Point p, const View* from) const {
    Point w = from ? toWindow(from, p) : p;
    return fromWindow(this, w);
}

Rect View::convertRectToView(Rect r, const View* to) const {
    // Only the origin needs converting, as the steps between views shift points without scaling
    // them.
    Point o = convertPointToView(r.origin(), to);
    return {o.x, o.y, r.width, r.height};
}

Rect View::convertRectFromView(Rect r, const View* from) const {
    Point o = convertPointFromView(r.origin(), from);
    return {o.x, o.y, r.width, r.height};
}

// ---------------------------------------------------------------- layout

void View::setNeedsLayout() {
    m_needsLayout = true;
    // Outside a window only the flag is kept. insertAt calls this again for the view it adds to a
    // window, which schedules the pass.
    if (Window* w = windowRaw())
        w->scheduleLayout();
}

void View::layoutIfNeeded() {
    if (m_needsLayout) {
        // Cleared before the call, so a request made during layoutSubviews stays set for the next
        // pass.
        m_needsLayout = false;
        layoutSubviews();
    }
    auto subs = m_subviews;
    for (auto& s : subs)
        s->layoutIfNeeded();
}

// ---------------------------------------------------------------- touches

bool View::pointInside(Point p) const { return p.x >= 0 && p.y >= 0 && p.x < m_frame.width && p.y < m_frame.height; }

std::shared_ptr<View> View::hitTest(Point p) {
    if (m_hidden || !m_userInteractionEnabled || m_alpha <= 0.01 || !pointInside(p))
        return nullptr;
    // From the last subview to the first, so the one on top gets the touch. Subviews are asked
    // only for points inside this view, even if they stick out of it.
    for (auto it = m_subviews.rbegin(); it != m_subviews.rend(); ++it) {
        auto& s = *it;
        Rect f = s->m_frame;
        // The point counts from this view's visible corner, so the scroll offset is added first.
        // With an offset of 100, a touch at y 20 lands at y 10 in a subview whose frame starts at
        // 110.
        Point local{p.x + m_boundsOrigin.x - f.x, p.y + m_boundsOrigin.y - f.y};
        if (auto hit = s->hitTest(local))
            return hit;
    }
    return shared_from_this();
}

// ---------------------------------------------------------------- first responder

bool View::becomeFirstResponder() {
    if (!canBecomeFirstResponder())
        return false;
    Window* w = windowRaw();
    if (!w)
        return false;
    auto current = w->firstResponder();
    if (current.get() == this)
        return true;
    // The virtual call lets a text field ask its delegate; a refusal leaves the first responder as
    // it was.
    if (current && !current->resignFirstResponder())
        return false;
    w->setFirstResponder(shared_from_this());
    ui::markChanged();
    return true;
}

bool View::resignFirstResponder() {
    Window* w = windowRaw();
    // Clears the window's first responder only if it is this view, so a late call cannot take it
    // from another.
    if (w && w->firstResponder().get() == this) {
        w->setFirstResponder(nullptr);
        ui::markChanged();
    }
    return true;
}

bool View::isFirstResponder() const {
    Window* w = windowRaw();
    return w && w->firstResponder().get() == this;
}

// Acts only if the first responder is this view or lies below it. False means it refused to
// resign; with nothing to end, the answer is true.
bool View::endEditing(bool) {
    Window* w = windowRaw();
    if (!w)
        return true;
    auto fr = w->firstResponder();
    if (fr && (fr.get() == this || fr->isDescendantOfView(this)))
        return fr->resignFirstResponder();
    return true;
}

}  // namespace jc
