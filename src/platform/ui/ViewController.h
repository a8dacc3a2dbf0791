// A view controller: owns one view, made on first use (from its interface
// file when it has one, else by loadView), and is told when the view loads
// and appears. Containers (navigation and tab bar controllers) hold child
// controllers and tell them when their views appear and disappear; a
// controller without a parent hears it when its view enters or leaves a
// window.
//
// Subclasses are made through a factory of their own that calls the
// protected constructor; ViewController::make<T>(nib) is a shortcut:
//
//     auto screen = ViewController::make<PrankViewController>("Prank");
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/InterfaceOwner.h"
#include "platform/ui/View.h"

namespace jc {

class NavigationController;
class NavigationItem;
class TabBarController;
class TabBarItem;

class ViewController : public std::enable_shared_from_this<ViewController>, public InterfaceOwner {
public:
    static std::shared_ptr<ViewController> create();
    // Made from the interface file of that name (loaded with the view).
    static std::shared_ptr<ViewController> initWithNibName(std::optional<std::string> nibName);
    template <class T>
    static std::shared_ptr<T> make(std::optional<std::string> nibName = std::nullopt) {
        auto vc = std::shared_ptr<T>(new T());
        vc->setNibName(std::move(nibName));
        return vc;
    }
    ~ViewController() override;
    virtual std::string className() const { return "ViewController"; }
    std::shared_ptr<InterfaceOwner> interfaceOwnerPointer() override { return shared_from_this(); }
    bool bindViewOutlet(const std::string& name, const std::shared_ptr<View>& view) override;

    // --- the view
    // Loads the view when it is not loaded yet (loadView, then viewDidLoad).
    std::shared_ptr<View> view();
    bool isViewLoaded() const { return static_cast<bool>(m_view); }
    void setView(std::shared_ptr<View> view);
    const std::optional<std::string>& nibName() const { return m_nibName; }
    void setNibName(std::optional<std::string> name) { m_nibName = std::move(name); }

    virtual void loadView();
    // A controller an interface file made hears this once the file's objects
    // are all made and its outlets bound.
    virtual void awakeFromNib() {}
    virtual void viewDidLoad() {}
    virtual void viewDidUnload() {}
    virtual void viewWillAppear(bool animated) { (void)animated; }
    virtual void viewDidAppear(bool animated) { (void)animated; }
    virtual void viewWillDisappear(bool animated) { (void)animated; }
    virtual void viewDidDisappear(bool animated) { (void)animated; }
    // Lets go of the view when it is in no superview (it loads again when next needed).
    virtual void didReceiveMemoryWarning();
    virtual bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation o) {
        return o == InterfaceOrientation::Portrait;
    }
    InterfaceOrientation interfaceOrientation() const { return Application::shared().statusBarOrientation(); }
    // Between will-appear and will-disappear.
    bool isVisible() const { return m_appearance == Appearance::Appearing || m_appearance == Appearance::Appeared; }

    // --- items and title
    const std::optional<std::string>& title() const { return m_title; }
    // Also the navigation item's title.
    virtual void setTitle(std::optional<std::string> title);
    std::shared_ptr<NavigationItem> navigationItem();
    std::shared_ptr<TabBarItem> tabBarItem();
    void setTabBarItem(std::shared_ptr<TabBarItem> item);
    bool hidesBottomBarWhenPushed() const { return m_hidesBottomBar; }
    void setHidesBottomBarWhenPushed(bool on) { m_hidesBottomBar = on; }

    // --- containment
    // The container above, or for a presented controller its presenter.
    std::shared_ptr<ViewController> parentViewController() const {
        auto p = m_parent.lock();
        return p ? p : m_presenter.lock();
    }
    // The nearest navigation controller or tab bar controller above.
    std::shared_ptr<NavigationController> navigationController() const;
    std::shared_ptr<TabBarController> tabBarController() const;

    // --- modal presentation: the view covers the screen, sliding up when
    // animated (0.35 s); dismissing slides it down and removes it.
    void presentModalViewController(const std::shared_ptr<ViewController>& vc, bool animated);
    // Called on the presenter or on the presented controller.
    void dismissModalViewControllerAnimated(bool animated);
    std::shared_ptr<ViewController> modalViewController() const { return m_modal; }

    // The platform's signals to every live controller.
    static void broadcastMemoryWarning();
    // Whether the controller on top of the key window agrees to turn.
    static bool shouldTopControllerAutorotate(InterfaceOrientation o);
    // The controller whose screen is on top: modals first, then down through
    // containers to the visible child.
    static std::shared_ptr<ViewController> topmostController();

    // Containers: tell a child its view is about to appear or disappear.
    // Safe to call twice; only real changes reach the callbacks.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();
    // The children whose views are on screen while this controller's is.
    virtual std::vector<std::shared_ptr<ViewController>> visibleChildren() const { return {}; }
    // Called by the view when it enters or leaves a window.
    void viewMovedToWindow(bool inWindow);

protected:
    ViewController();
    void setParentViewController(const std::shared_ptr<ViewController>& parent) { m_parent = parent; }
    void clearParentViewController() { m_parent.reset(); }
    friend class NavigationController;
    friend class TabBarController;

private:
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
    void registerLive();

    std::shared_ptr<View> m_view;
    std::optional<std::string> m_nibName;
    std::optional<std::string> m_title;
    std::shared_ptr<NavigationItem> m_navigationItem;
    std::shared_ptr<TabBarItem> m_tabBarItem;
    std::weak_ptr<ViewController> m_parent;
    std::shared_ptr<ViewController> m_modal;
    std::weak_ptr<ViewController> m_presenter;
    bool m_hidesBottomBar = false;
    bool m_registered = false;
    bool m_loading = false;
    Appearance m_appearance = Appearance::Disappeared;
    bool m_lastAnimated = false;
};

}  // namespace jc
