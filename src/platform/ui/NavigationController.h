// A navigation stack: a bar on top and the view of the top controller below
// it. Push and pop change the stack at once; animated, the views slide for
// 0.35 s on the run loop's clock and the delegate's did-show comes when the
// slide ends (at once without animation). A pop at the root does nothing.
// A push or pop while a slide runs first finishes that slide.
//
// Order of calls for a change while the stack is on screen: the delegate's
// will-show, the old top's will-disappear, the new top's will-appear, (the
// slide), the old top's did-disappear, the new top's did-appear, the
// delegate's did-show.
#pragma once

#include <optional>
#include <vector>

#include "platform/ui/NavigationBar.h"
#include "platform/ui/ViewController.h"

namespace jc {

class NavigationController;
class ScrollView;

class NavigationControllerDelegate {
public:
    virtual ~NavigationControllerDelegate() = default;
    virtual void navigationControllerWillShowViewControllerAnimated(const std::shared_ptr<NavigationController>&,
                                                                    const std::shared_ptr<ViewController>&, bool) {}
    virtual void navigationControllerDidShowViewControllerAnimated(const std::shared_ptr<NavigationController>&,
                                                                   const std::shared_ptr<ViewController>&, bool) {}
};

class NavigationController : public ViewController {
public:
    static constexpr double kTransitionDuration = 0.35;
    ~NavigationController();
    static std::shared_ptr<NavigationController> create();
    static std::shared_ptr<NavigationController> initWithRootViewController(
        const std::shared_ptr<ViewController>& root);
    std::string className() const override { return "NavigationController"; }

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return m_stack; }
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> vcs, bool animated = false);
    std::shared_ptr<ViewController> topViewController() const { return m_stack.empty() ? nullptr : m_stack.back(); }
    // The modal controller of the top one, if any, else the top one.
    std::shared_ptr<ViewController> visibleViewController() const;

    void pushViewController(const std::shared_ptr<ViewController>& vc, bool animated);
    // The popped controller; none at the root.
    std::shared_ptr<ViewController> popViewControllerAnimated(bool animated);
    std::vector<std::shared_ptr<ViewController>> popToRootViewControllerAnimated(bool animated);
    std::vector<std::shared_ptr<ViewController>> popToViewController(const std::shared_ptr<ViewController>& vc,
                                                                     bool animated);
    bool isTransitioning() const { return m_transition.has_value(); }

    std::shared_ptr<NavigationBar> navigationBar();
    bool isNavigationBarHidden() const { return m_barHidden; }
    void setNavigationBarHidden(bool hidden, bool animated = false);

    std::shared_ptr<NavigationControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<NavigationControllerDelegate> d) { m_delegate = std::move(d); }

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    std::vector<std::shared_ptr<ViewController>> visibleChildren() const override;
    static constexpr double kBarHeight = 44;
    // A stack's content has coordinates of its own that begin under the bar
    // (at the top while the bar is hidden): the top controller's view rests
    // at (0, 0) of that area, and a frame a screen gives its own view means
    // the same place whatever the bar does. contentArea() is that area in
    // this controller's view, contentFrame() the top view's frame at rest.
    // While the keyboard is up, the area shows only what lies above it and
    // scrolls to the rest.
    Rect contentArea();
    Rect contentFrame();

protected:
    NavigationController();

private:
    struct Transition {
        uint64_t id;
        std::shared_ptr<ViewController> from, to;
        bool push;
        bool animated;
        bool onScreen;
    };
    void transition(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to,
                    bool push, bool animated);
    void finishTransition();
    void adopt(const std::shared_ptr<ViewController>& vc);
    void release(const std::shared_ptr<ViewController>& vc);
    void updateBar();
    void layoutContent(bool placeTop = true);
    std::shared_ptr<NavigationController> self() {
        return std::static_pointer_cast<NavigationController>(shared_from_this());
    }

    std::vector<std::shared_ptr<ViewController>> m_stack;
    std::shared_ptr<NavigationBar> m_bar;
    // Holds the top controller's view (and the one sliding out); clips to the
    // area under the bar, and above the keyboard while that is up.
    std::shared_ptr<ScrollView> m_content;
    std::optional<uint64_t> m_keyboardObserver;
    bool m_barHidden = false;
    std::weak_ptr<NavigationControllerDelegate> m_delegate;
    std::optional<Transition> m_transition;
    uint64_t m_nextTransition = 1;
};

}  // namespace jc
