// The base of the UI model's view tree: a rectangle in its superview's
// coordinates with a background colour, an alpha and subviews. Plain data:
// the presenter paints it. Any thread may make a view; only the main thread
// changes one that is in a window.
//
// Coordinates: a view's frame is in its superview's coordinates; its bounds
// origin (a scroll view's content offset) shifts where its subviews appear.
// Subviews are painted in order, the last on top.
//
// Every change that the presenter would paint bumps ui::changeCount(), so the
// presenter can repaint only when something moved.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"

namespace jc {

class View;
class Window;
class ViewController;

namespace ui {

// Bumped by every visible change of any view.
uint64_t changeCount();
void markChanged();
// Called (from the thread that made the change) on the first change after
// clearDirty(); the presenter schedules a repaint there and clears the flag
// when it paints.
void setChangeListener(std::function<void()> listener);
void clearDirty();

}  // namespace ui

// How a view follows its superview's size changes (the values of the
// platform's springs and struts).
enum Autoresizing : unsigned {
    AutoresizingNone = 0,
    AutoresizingFlexibleLeftMargin = 1 << 0,
    AutoresizingFlexibleWidth = 1 << 1,
    AutoresizingFlexibleRightMargin = 1 << 2,
    AutoresizingFlexibleTopMargin = 1 << 3,
    AutoresizingFlexibleHeight = 1 << 4,
    AutoresizingFlexibleBottomMargin = 1 << 5,
};

enum class ContentMode {
    ScaleToFill,
    ScaleAspectFit,
    ScaleAspectFill,
    Redraw,
    Center,
    Top,
    Bottom,
    Left,
    Right,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight
};

// A transition that is playing on a view (the flip of the window when the
// layout switches). The model has already changed; the presenter shows the
// change through the transition while progress runs from 0 to 1.
enum class ViewTransition { None, FlipFromLeft, FlipFromRight, CurlUp, CurlDown };
struct TransitionState {
    ViewTransition kind = ViewTransition::None;
    double progress = 0;
    double duration = 0;
};

enum class AnimationCurve { EaseInOut, EaseIn, EaseOut, Linear };

class View : public std::enable_shared_from_this<View> {
public:
    static std::shared_ptr<View> create();
    static std::shared_ptr<View> initWithFrame(Rect frame);
    virtual ~View() = default;
    // The class name the view tree dump and tests report.
    virtual std::string className() const { return "View"; }

    // --- geometry
    Rect frame() const { return m_frame; }
    virtual void setFrame(Rect frame);
    // Sets the frame at once, even inside an animation block (layout code).
    void setFrameDirect(Rect frame);
    // Origin is the bounds origin (scroll offset), size is the frame's size.
    Rect bounds() const { return {m_boundsOrigin.x, m_boundsOrigin.y, m_frame.width, m_frame.height}; }
    // Changes the size around the view's centre and the bounds origin.
    void setBounds(Rect bounds);
    Point center() const { return m_frame.center(); }
    void setCenter(Point c);
    unsigned autoresizingMask() const { return m_autoresizingMask; }
    void setAutoresizingMask(unsigned mask) { m_autoresizingMask = mask; }
    bool autoresizesSubviews() const { return m_autoresizesSubviews; }
    void setAutoresizesSubviews(bool on) { m_autoresizesSubviews = on; }
    ContentMode contentMode() const { return m_contentMode; }
    void setContentMode(ContentMode m);

    // --- look
    Color backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(Color c);
    double alpha() const { return m_alpha; }
    void setAlpha(double a);
    bool isHidden() const { return m_hidden; }
    void setHidden(bool h);
    bool clipsToBounds() const { return m_clipsToBounds; }
    void setClipsToBounds(bool on);
    bool isOpaque() const { return m_opaque; }
    void setOpaque(bool on) { m_opaque = on; }
    int tag() const { return m_tag; }
    void setTag(int t) { m_tag = t; }
    // A cover laid over a screen while something shown above it is up (a
    // picker): a tap beside that thing reaches the cover and puts it away, so
    // what lies under the cover is out of reach on purpose, as under an alert.
    bool isModalCover() const { return m_modalCover; }
    void setModalCover(bool on) { m_modalCover = on; }
    bool isUserInteractionEnabled() const { return m_userInteractionEnabled; }
    void setUserInteractionEnabled(bool on) { m_userInteractionEnabled = on; }
    const TransitionState& transition() const { return m_transition; }

    // --- the tree
    const std::vector<std::shared_ptr<View>>& subviews() const { return m_subviews; }
    std::shared_ptr<View> superview() const { return m_superview.lock(); }
    // Adds on top; a view that has a superview leaves it first.
    void addSubview(const std::shared_ptr<View>& view);
    void insertSubviewAtIndex(const std::shared_ptr<View>& view, size_t index);
    void insertSubviewAboveSubview(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling);
    void insertSubviewBelowSubview(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling);
    void bringSubviewToFront(const std::shared_ptr<View>& view);
    void sendSubviewToBack(const std::shared_ptr<View>& view);
    void removeFromSuperview();
    // This view or the first descendant (depth first) with the tag.
    std::shared_ptr<View> viewWithTag(int tag);
    bool isDescendantOfView(const View* other) const;
    // The window this view is in, if any.
    std::shared_ptr<Window> window() const;
    virtual bool isWindow() const { return false; }
    // Shown: in a window, neither it nor an ancestor hidden or transparent.
    bool isVisibleOnScreen() const;

    // The controller whose view this is (set by the controller).
    std::shared_ptr<ViewController> viewController() const { return m_viewController.lock(); }
    void setViewController(const std::shared_ptr<ViewController>& vc) { m_viewController = vc; }
    // The outlet name an interface file gave the view; tests and scripts find views by it.
    const std::string& outletName() const { return m_outletName; }
    void setOutletName(std::string name) { m_outletName = std::move(name); }

    // --- coordinates; a null view means the window's (screen) coordinates.
    Point convertPointToView(Point p, const View* to) const;
    Point convertPointFromView(Point p, const View* from) const;
    Rect convertRectToView(Rect r, const View* to) const;
    Rect convertRectFromView(Rect r, const View* from) const;

    // --- layout
    void setNeedsLayout();
    void layoutIfNeeded();
    virtual Size sizeThatFits(Size size) const {
        (void)size;
        return m_frame.size();
    }
    void sizeToFit();

    // --- touches. Hit testing finds the deepest visible, enabled view under
    // a point given in this view's coordinates.
    virtual std::shared_ptr<View> hitTest(Point p);
    virtual bool pointInside(Point p) const;
    // A touch that starts on this view (or a subview that passed it on).
    // Return true to track it; the point is in window coordinates.
    virtual bool beginTracking(Point) { return false; }
    virtual void continueTracking(Point) {}
    // `inside` says whether the touch ended over the view.
    virtual void endTracking(Point, bool inside) { (void)inside; }
    virtual void cancelTracking() {}
    // A drag over a scroll view scrolls it (the window calls these).
    virtual bool canScrollOnDrag() const { return false; }
    virtual void dragBy(double dx, double dy) {
        (void)dx;
        (void)dy;
    }
    virtual void endDrag() {}

    // --- first responder (text fields and text views)
    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool becomeFirstResponder();
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;
    // Resigns the first responder if it is this view or one inside it.
    bool endEditing(bool force);

    // --- animations on the run loop's clock. Changes of frame, alpha and
    // background colour made between begin and commit (or inside the block
    // of animateWithDuration) are played over the duration; the view shows
    // the values in between while the clock moves. The delegate's stop call
    // (or the completion) runs when the animation ends, on the main thread.
    static void beginAnimations(const std::string& name = {});
    static void setAnimationDuration(double seconds);
    static void setAnimationDelay(double seconds);
    static void setAnimationCurve(AnimationCurve curve);
    static void setAnimationDidStop(std::function<void(bool finished)> didStop);
    static void setAnimationTransitionForView(ViewTransition transition, const std::shared_ptr<View>& view,
                                              bool cache);
    static void commitAnimations();
    static void animateWithDuration(double seconds, const std::function<void()>& changes,
                                    std::function<void(bool finished)> completion = {});
    static bool inAnimationBlock();
    // Views with a running animation (tests).
    static size_t runningAnimationCount();

protected:
    View() = default;
    // Called when the size changed; the default lays out autoresizing subviews.
    virtual void layoutSubviews() {}
    virtual void willMoveToWindow(Window* newWindow) { (void)newWindow; }
    virtual void didMoveToWindow() {}
    virtual void didMoveToSuperview() {}
    virtual void didAddSubview(const std::shared_ptr<View>&) {}
    virtual void willRemoveSubview(const std::shared_ptr<View>&) {}
    void setBoundsOrigin(Point p);
    Point boundsOrigin() const { return m_boundsOrigin; }

private:
    friend class Window;
    friend struct AnimationEngine;
    void applyFrame(Rect frame);
    void applyAlpha(double a);
    void applyBackground(Color c);
    void autoresizeSubviews(Size oldSize);
    void insertAt(const std::shared_ptr<View>& view, size_t index);
    void moveToWindow(Window* oldWindow, Window* newWindow);
    void notifyWindowChange(Window* oldWindow, Window* newWindow, bool before);
    Window* windowRaw() const;

    Rect m_frame;
    Point m_boundsOrigin;
    Color m_backgroundColor = Color::clear();
    double m_alpha = 1.0;
    bool m_hidden = false;
    bool m_clipsToBounds = false;
    bool m_opaque = true;
    bool m_modalCover = false;
    bool m_userInteractionEnabled = true;
    bool m_autoresizesSubviews = true;
    bool m_needsLayout = false;
    unsigned m_autoresizingMask = AutoresizingNone;
    ContentMode m_contentMode = ContentMode::ScaleToFill;
    int m_tag = 0;
    TransitionState m_transition;
    std::string m_outletName;
    std::vector<std::shared_ptr<View>> m_subviews;
    std::weak_ptr<View> m_superview;
    std::weak_ptr<ViewController> m_viewController;
};

}  // namespace jc
