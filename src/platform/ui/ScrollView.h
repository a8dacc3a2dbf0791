// A scroll view: a window onto content larger than itself. The content
// offset is the bounds origin, so subviews move with it. Offsets stay within
// the content (no bouncing in the model). Animated scrolls take 0.3 s on the
// run loop's clock.
#pragma once

#include <memory>

#include "platform/core/RunLoop.h"
#include "platform/ui/View.h"

namespace jc {

class ScrollView;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(const std::shared_ptr<ScrollView>&) {}
    virtual void scrollViewWillBeginDragging(const std::shared_ptr<ScrollView>&) {}
    virtual void scrollViewDidEndDraggingWillDecelerate(const std::shared_ptr<ScrollView>&, bool) {}
    virtual void scrollViewDidEndScrollingAnimation(const std::shared_ptr<ScrollView>&) {}
    virtual std::shared_ptr<View> viewForZoomingInScrollView(const std::shared_ptr<ScrollView>&) { return nullptr; }
    virtual void scrollViewDidEndZoomingWithViewAtScale(const std::shared_ptr<ScrollView>&,
                                                        const std::shared_ptr<View>&, double) {}
};

class ScrollView : public View {
public:
    static std::shared_ptr<ScrollView> create();
    static std::shared_ptr<ScrollView> initWithFrame(Rect frame);
    std::string className() const override { return "ScrollView"; }

    Size contentSize() const { return m_contentSize; }
    void setContentSize(Size s);
    Point contentOffset() const { return boundsOrigin(); }
    void setContentOffset(Point p, bool animated = false);
    EdgeInsets contentInset() const { return m_inset; }
    void setContentInset(EdgeInsets i);
    // Scrolls as little as needed to show the rectangle (content coordinates).
    void scrollRectToVisible(Rect r, bool animated);
    // The offset clamped to what the content allows.
    Point clampedOffset(Point p) const;
    bool isScrollAnimating() const { return !m_scrollTimer.expired(); }

    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool on) { m_scrollEnabled = on; }
    bool isPagingEnabled() const { return m_paging; }
    void setPagingEnabled(bool on) { m_paging = on; }
    bool bounces() const { return m_bounces; }
    void setBounces(bool on) { m_bounces = on; }
    bool bouncesZoom() const { return m_bouncesZoom; }
    void setBouncesZoom(bool on) { m_bouncesZoom = on; }
    bool showsVerticalScrollIndicator() const { return m_showsV; }
    void setShowsVerticalScrollIndicator(bool on) { m_showsV = on; }
    bool showsHorizontalScrollIndicator() const { return m_showsH; }
    void setShowsHorizontalScrollIndicator(bool on) { m_showsH = on; }
    bool isDragging() const { return m_dragging; }

    double minimumZoomScale() const { return m_minZoom; }
    void setMinimumZoomScale(double s) { m_minZoom = s; }
    double maximumZoomScale() const { return m_maxZoom; }
    void setMaximumZoomScale(double s) { m_maxZoom = s; }
    double zoomScale() const { return m_zoom; }
    // Clamped to the limits; only a delegate that names a view to zoom lets it change.
    void setZoomScale(double s, bool animated = false);

    std::shared_ptr<ScrollViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<ScrollViewDelegate> d) { m_delegate = std::move(d); }

    // Wheel and drags from the presenter, in points.
    void scrollBy(double dx, double dy);
    bool canScrollOnDrag() const override;
    void dragBy(double dx, double dy) override;
    void endDrag() override;

protected:
    ScrollView();
    // Subclasses (tables) lay out their content when the offset moves.
    virtual void didChangeContentOffset() {}

private:
    void applyOffset(Point p);
    std::shared_ptr<ScrollView> self() { return std::static_pointer_cast<ScrollView>(shared_from_this()); }

    Size m_contentSize;
    EdgeInsets m_inset;
    bool m_scrollEnabled = true;
    bool m_paging = false;
    bool m_bounces = true;
    bool m_bouncesZoom = true;
    bool m_showsV = true;
    bool m_showsH = true;
    bool m_dragging = false;
    double m_minZoom = 1, m_maxZoom = 1, m_zoom = 1;
    Point m_dragStartOffset;
    std::weak_ptr<ScrollViewDelegate> m_delegate;
    std::weak_ptr<Timer> m_scrollTimer;
};

}  // namespace jc
