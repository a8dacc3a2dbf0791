/*
 * Gives each controller a view on first request, tracks whether it is appearing or disappearing,
 * and passes those changes down to the visible children. Containers, modal calls and, for a
 * controller with nothing above it, the view itself all drive the same begin/end pair; the "will"
 * callbacks come from begin and the "did" callbacks from end. A controller joins a process-wide
 * weak list when its view first loads, and memory warnings travel through that list. Presenters
 * own what they present, while links upward are weak, so no ownership cycle forms.
 */
#include "platform/ui/ViewController.h"

#include <algorithm>
#include <mutex>

#include "platform/core/Log.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"

namespace jc {

namespace {
constexpr double kModalDuration = 0.35;

// Held only while the list is edited or copied, not while a controller's own callbacks run.
std::mutex g_liveMutex;

std::vector<std::weak_ptr<ViewController>>& liveControllers() {
    static std::vector<std::weak_ptr<ViewController>> v;
    return v;
}
}  // namespace

ViewController::ViewController() = default;

ViewController::~ViewController() {
    // Others may keep the view alive after its controller, so the back link is cleared here.
    if (m_view)
        m_view->setViewController(nullptr);
}

std::shared_ptr<ViewController> ViewController::create() {
    return std::shared_ptr<ViewController>(new ViewController());
}

std::shared_ptr<ViewController> ViewController::initWithNibName(std::optional<std::string> nibName) {
    auto vc = create();
    vc->setNibName(std::move(nibName));
    return vc;
}

// Runs from view() because weak_from_this gives nothing useful in a constructor, before a
// shared_ptr owns the object. Each registration also sweeps out entries of dead controllers.
void ViewController::registerLive() {
    if (m_registered)
        return;
    m_registered = true;
    std::lock_guard lock(g_liveMutex);
    auto& live = liveControllers();
    live.erase(std::remove_if(live.begin(), live.end(), [](auto& w) { return w.expired(); }), live.end());
    live.push_back(weak_from_this());
}

bool ViewController::bindViewOutlet(const std::string& name, const std::shared_ptr<View>& view) {
    if (name == "view") {
        setView(view);
        return true;
    }
    return InterfaceOwner::bindViewOutlet(name, view);
}

// While loadView runs, m_loading makes a nested call return whatever is set so far, possibly null,
// instead of recursing without end.
std::shared_ptr<View> ViewController::view() {
    if (m_view || m_loading)
        return m_view;
    m_loading = true;
    loadView();
    // An overridden loadView may set no view; the blank one makes sure viewDidLoad finds
    // something.
    if (!m_view)
        setView(View::initWithFrame(Screen::applicationFrame()));
    m_loading = false;
    registerLive();
    viewDidLoad();
    return m_view;
}

// Needs a controller already owned by a shared_ptr, since shared_from_this throws otherwise. The
// old view loses its back link before the new one gets it.
void ViewController::setView(std::shared_ptr<View> view) {
    if (m_view == view)
        return;
    if (m_view)
        m_view->setViewController(nullptr);
    m_view = std::move(view);
    if (m_view)
        m_view->setViewController(shared_from_this());
}

void ViewController::loadView() {
    if (m_nibName) {
        // A failed load is only logged, and the blank view below takes its place. The file's top
        // view is used only if no "view" outlet was bound meanwhile.
        auto result = InterfaceFile::loadNamed(*m_nibName, *this);
        if (!result.ok)
            log::debug("Interface file " + *m_nibName + " did not load: " + result.error);
        else if (!m_view && result.view)
            setView(result.view);
    }
    if (!m_view)
        setView(View::initWithFrame(Screen::applicationFrame()));
}

void ViewController::didReceiveMemoryWarning() {
    if (m_view && !m_view->superview() && !m_view->isWindow()) {
        // Keeps the old view alive until viewDidUnload returns. The next view() call then loads
        // afresh and runs viewDidLoad again.
        auto old = m_view;
        setView(nullptr);
        viewDidUnload();
    }
}

void ViewController::setTitle(std::optional<std::string> title) {
    m_title = title;
    navigationItem()->setTitle(std::move(title));
}

std::shared_ptr<NavigationItem> ViewController::navigationItem() {
    if (!m_navigationItem)
        m_navigationItem = NavigationItem::initWithTitle(m_title);
    return m_navigationItem;
}

std::shared_ptr<TabBarItem> ViewController::tabBarItem() {
    if (!m_tabBarItem)
        m_tabBarItem = TabBarItem::initWithTitle(m_title, nullptr, 0);
    return m_tabBarItem;
}

void ViewController::setTabBarItem(std::shared_ptr<TabBarItem> item) {
    m_tabBarItem = std::move(item);
    if (auto tab = tabBarController())
        tab->refreshTabBar();
}

// Climbs container links only, not presenter links, so a presented controller does not find its
// presenter's navigation controller. The search starts above this controller and never returns the
// controller itself.
std::shared_ptr<NavigationController> ViewController::navigationController() const {
    for (auto p = m_parent.lock(); p; p = p->m_parent.lock())
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(p))
            return nav;
    return nullptr;
}

std::shared_ptr<TabBarController> ViewController::tabBarController() const {
    for (auto p = m_parent.lock(); p; p = p->m_parent.lock())
        if (auto tab = std::dynamic_pointer_cast<TabBarController>(p))
            return tab;
    return nullptr;
}

// ---------------------------------------------------------------- appearance

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
    // Kept for endAppearanceTransition, which has no argument of its own to hand to the "did"
    // callbacks.
    m_lastAnimated = animated;
    if (appearing) {
        // A repeated begin stops here and does not reach the children again. A begin in the other
        // direction is accepted midway, so viewWillDisappear can follow viewWillAppear with no
        // viewDidAppear between.
        if (m_appearance == Appearance::Appearing || m_appearance == Appearance::Appeared)
            return;
        m_appearance = Appearance::Appearing;
        viewWillAppear(animated);
    } else {
        if (m_appearance == Appearance::Disappearing || m_appearance == Appearance::Disappeared)
            return;
        m_appearance = Appearance::Disappearing;
        viewWillDisappear(animated);
    }
    for (auto& c : visibleChildren())
        c->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition() {
    // A callback may drop the last outside reference to this controller.
    auto keep = shared_from_this();
    if (m_appearance == Appearance::Appearing) {
        m_appearance = Appearance::Appeared;
        // Children finish first, so viewDidAppear finds them already in the Appeared state. An end
        // without a begin matches neither branch and does nothing.
        for (auto& c : visibleChildren())
            c->endAppearanceTransition();
        viewDidAppear(m_lastAnimated);
    } else if (m_appearance == Appearance::Disappearing) {
        m_appearance = Appearance::Disappeared;
        for (auto& c : visibleChildren())
            c->endAppearanceTransition();
        viewDidDisappear(m_lastAnimated);
    }
}

void ViewController::viewMovedToWindow(bool inWindow) {
    // A container or presenter runs the transitions itself, so the view's signal counts only when
    // there is neither.
    if (parentViewController())
        return;
    beginAppearanceTransition(inWindow, false);
    endAppearanceTransition();
}

// ---------------------------------------------------------------- modal

namespace {
// Climbs to the outermost container but stops at a modal boundary. If navigation controller N
// holds A and A presents B, the root of A is N, while the root of B is B.
std::shared_ptr<ViewController> rootOf(std::shared_ptr<ViewController> vc) {
    while (vc) {
        auto p = vc->parentViewController();
        if (!p || p->modalViewController() == vc)
            break;
        vc = p;
    }
    return vc;
}
}  // namespace

void ViewController::presentModalViewController(const std::shared_ptr<ViewController>& vc, bool animated) {
    if (!vc || m_modal || vc == shared_from_this())
        return;
    auto window = Application::shared().keyWindow();
    auto self = shared_from_this();
    m_modal = vc;
    // Set before the view joins the window, so viewMovedToWindow sees a parent and leaves the
    // transitions to this method.
    vc->m_presenter = self;
    auto root = rootOf(self);
    bool onScreen = root && root->isVisible();
    // Loads the view before any transition, so viewDidLoad comes ahead of viewWillAppear.
    auto v = vc->view();
    Rect frame = Screen::applicationFrame();
    if (onScreen)
        root->beginAppearanceTransition(false, animated);
    vc->beginAppearanceTransition(true, animated);
    if (window) {
        // The animated start lies just below the screen: the frame's y of 20 plus an offset of 480
        // - 20 = 460 gives 480.
        v->setFrame(animated ? frame.offsetBy(0, Screen::bounds().height - frame.y) : frame);
        window->addSubview(v);
    } else {
        log::debug("A modal screen was presented with no key window");
    }
    // Captures strong pointers, so both controllers outlive the slide.
    auto finish = [root, vc, onScreen] {
        if (onScreen)
            root->endAppearanceTransition();
        vc->endAppearanceTransition();
    };
    if (animated && window) {
        View::animateWithDuration(kModalDuration, [&] { v->setFrame(frame); }, [finish](bool) { finish(); });
    } else {
        finish();
    }
}

void ViewController::dismissModalViewControllerAnimated(bool animated) {
    // With no modal of its own, a presented controller passes the call to its presenter; with
    // neither, nothing happens.
    if (!m_modal) {
        if (auto p = m_presenter.lock())
            p->dismissModalViewControllerAnimated(animated);
        return;
    }
    auto modal = m_modal;
    // Nested modals go first and at once. m_modal is cleared only afterwards, because rootOf stops
    // at the presented controller only while its presenter still names it.
    if (modal->m_modal)
        modal->dismissModalViewControllerAnimated(false);
    m_modal.reset();
    auto root = rootOf(shared_from_this());
    // The root is told it appears only if it was covered and its view is still in a window.
    bool onScreen = root && !root->isVisible() && root->isViewLoaded() && root->view()->window();
    modal->beginAppearanceTransition(false, animated);
    if (onScreen)
        root->beginAppearanceTransition(true, animated);
    auto finish = [root, modal, onScreen] {
        // Checked first because view() would load a view just to remove it. Removal comes before
        // the presenter link is cleared, so viewMovedToWindow stays out of the transition.
        if (modal->isViewLoaded())
            modal->view()->removeFromSuperview();
        modal->m_presenter.reset();
        modal->endAppearanceTransition();
        if (onScreen)
            root->endAppearanceTransition();
    };
    if (animated && modal->isViewLoaded() && modal->view()->window()) {
        auto v = modal->view();
        Rect f = v->frame();
        View::animateWithDuration(kModalDuration, [&] { v->setFrame({f.x, Screen::bounds().height, f.width, f.height}); },
                                  [finish](bool) { finish(); });
    } else {
        finish();
    }
}

// ---------------------------------------------------------------- platform signals

void ViewController::broadcastMemoryWarning() {
    std::vector<std::shared_ptr<ViewController>> live;
    {
        // Strong copies are taken under the lock and called after it is released: a handler that
        // loads a view enters registerLive, which locks this same non-recursive mutex.
        std::lock_guard lock(g_liveMutex);
        for (auto& w : liveControllers())
            if (auto vc = w.lock())
                live.push_back(vc);
    }
    for (auto& vc : live)
        vc->didReceiveMemoryWarning();
}

std::shared_ptr<ViewController> ViewController::topmostController() {
    auto window = Application::shared().keyWindow();
    if (!window)
        return nullptr;
    std::shared_ptr<ViewController> c;
    auto& subs = window->subviews();
    // Reads the subviews from last to first and takes the controller of the first unhidden one
    // that has any.
    for (auto it = subs.rbegin(); it != subs.rend() && !c; ++it)
        if (!(*it)->isHidden())
            c = (*it)->viewController();
    while (c) {
        if (c->m_modal) {
            c = c->m_modal;
            continue;
        }
        // Reached only without a modal, so at each level a modal wins over children. Among several
        // visible children the last one counts.
        auto kids = c->visibleChildren();
        if (kids.empty())
            break;
        c = kids.back();
    }
    return c;
}

bool ViewController::shouldTopControllerAutorotate(InterfaceOrientation o) {
    auto top = topmostController();
    // With no controller on top, only portrait is agreed to.
    return top ? top->shouldAutorotateToInterfaceOrientation(o) : o == InterfaceOrientation::Portrait;
}

}  // namespace jc
