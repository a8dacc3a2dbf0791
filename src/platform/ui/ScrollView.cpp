/*
 * Scrolls by moving the bounds origin, with every change of offset made here going through
 * applyOffset(), which tells the subclass hook and then the delegate. Drags and wheel steps are
 * clamped and applied at once, while animated moves are stepped by a repeating run loop timer.
 * Only one such timer is kept, and a new setContentOffset() cancels it.
 */
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

namespace jc {

ScrollView::ScrollView() { setClipsToBounds(true); }

std::shared_ptr<ScrollView> ScrollView::create() { return std::shared_ptr<ScrollView>(new ScrollView()); }

std::shared_ptr<ScrollView> ScrollView::initWithFrame(Rect frame) {
    auto s = create();
    s->setFrame(frame);
    return s;
}

void ScrollView::setContentSize(Size s) {
    m_contentSize = s;
    ui::markChanged();
}

void ScrollView::setContentInset(EdgeInsets i) {
    m_inset = i;
    ui::markChanged();
}

Point ScrollView::clampedOffset(Point p) const {
    Rect b = bounds();
    // The lower limit also bounds the upper one, so std::clamp gets an ordered range and short
    // content stays at its start. With insets 10 and 20 and bounds of 200, content of 500 allows
    // -10 to 320, and content of 100 only -10.
    double maxX = std::max(-m_inset.left, m_contentSize.width + m_inset.right - b.width);
    double maxY = std::max(-m_inset.top, m_contentSize.height + m_inset.bottom - b.height);
    return {std::clamp(p.x, -m_inset.left, maxX), std::clamp(p.y, -m_inset.top, maxY)};
}

void ScrollView::applyOffset(Point p) {
    // Without this check, setting the same offset again would send scroll callbacks for no
    // movement.
    if (p == contentOffset())
        return;
    setBoundsOrigin(p);
    didChangeContentOffset();
    if (auto d = delegate())
        d->scrollViewDidScroll(self());
}

void ScrollView::setContentOffset(Point p, bool animated) {
    if (auto t = m_scrollTimer.lock())
        t->invalidate();
    m_scrollTimer.reset();
    if (!animated || !RunLoop::main().isMainThread()) {
        applyOffset(p);
        return;
    }
    Point from = contentOffset();
    if (from == p) {
        return;
    }
    double start = RunLoop::main().now();
    const double duration = 0.3;
    // A weak reference keeps the running animation from holding the view alive; the timer stops
    // itself once the view is gone.
    std::weak_ptr<ScrollView> weak = self();
    auto timer = RunLoop::main().addTimer(1.0 / 60, true, [weak, from, p, start, duration](Timer& t) {
        auto s = weak.lock();
        if (!s) {
            t.invalidate();
            return;
        }
        double k = std::clamp((RunLoop::main().now() - start) / duration, 0.0, 1.0);
        // Eases in and out: a quarter of the time covers 0.125 of the way, half covers 0.5 and
        // three quarters 0.875.
        double e = k < 0.5 ? 2 * k * k : 1 - 2 * (1 - k) * (1 - k);
        s->applyOffset({from.x + (p.x - from.x) * e, from.y + (p.y - from.y) * e});
        if (k >= 1.0) {
            t.invalidate();
            // Cleared before the delegate call, so that an animation started from the callback
            // keeps its own timer.
            s->m_scrollTimer.reset();
            if (auto d = s->delegate())
                d->scrollViewDidEndScrollingAnimation(s);
        }
    });
    m_scrollTimer = timer;
}

void ScrollView::scrollRectToVisible(Rect r, bool animated) {
    Rect b = bounds();
    Point o = contentOffset();
    auto axis = [](double rmin, double rlen, double omin, double olen) {
        // A rectangle too long to fit, or starting before the window, is aligned at its start; one
        // running past the end is aligned there. With offset 50 and length 100, a span of 140 to
        // 170 gives offset 70.
        if (rlen >= olen || rmin < omin)
            return rmin;
        if (rmin + rlen > omin + olen)
            return rmin + rlen - olen;
        return omin;
    };
    Point target{axis(r.x, r.width, o.x, b.width), axis(r.y, r.height, o.y, b.height)};
    target = clampedOffset(target);
    if (target != o)
        setContentOffset(target, animated);
}

void ScrollView::setZoomScale(double s, bool) {
    // Ordering the two limits keeps the clamp valid even if the minimum was set above the maximum.
    s = std::clamp(s, std::min(m_minZoom, m_maxZoom), std::max(m_minZoom, m_maxZoom));
    auto d = delegate();
    auto zoomView = d ? d->viewForZoomingInScrollView(self()) : nullptr;
    if (!zoomView)
        return;
    m_zoom = s;
    ui::markChanged();
    d->scrollViewDidEndZoomingWithViewAtScale(self(), zoomView, s);
}

void ScrollView::scrollBy(double dx, double dy) {
    if (!m_scrollEnabled)
        return;
    Point o = contentOffset();
    applyOffset(clampedOffset({o.x + dx, o.y + dy}));
}

bool ScrollView::canScrollOnDrag() const {
    if (!m_scrollEnabled)
        return false;
    Rect b = bounds();
    // The half point of slack keeps rounding from making content scrollable: 480.3 in bounds of
    // 480 does not count.
    return m_contentSize.width + m_inset.left + m_inset.right > b.width + 0.5 ||
           m_contentSize.height + m_inset.top + m_inset.bottom > b.height + 0.5;
}

void ScrollView::dragBy(double dx, double dy) {
    if (!m_dragging) {
        m_dragging = true;
        m_dragStartOffset = contentOffset();
        if (auto d = delegate())
            d->scrollViewWillBeginDragging(self());
    }
    scrollBy(dx, dy);
}

void ScrollView::endDrag() {
    if (!m_dragging)
        return;
    m_dragging = false;
    if (m_paging && bounds().height > 0) {
        Rect b = bounds();
        Point o = contentOffset();
        // Rounds to the nearest page: with height 480, offset 700 goes to 480 and offset 720 to
        // 960. The clamp below may stop short of a full last page.
        Point page{b.width > 0 ? std::round(o.x / b.width) * b.width : o.x, std::round(o.y / b.height) * b.height};
        setContentOffset(clampedOffset(page), true);
    }
    if (auto d = delegate())
        d->scrollViewDidEndDraggingWillDecelerate(self(), false);
}

}  // namespace jc
