/*
 * Checks navigation stacks, tab bars and modal screens by the calls their screens receive. Each
 * screen writes its loading, appearing and disappearing under its name into one shared list, and
 * the tests compare the order there, often clearing the list first so that just the step under
 * test is left. Animated changes start at the call but move only when the test advances the manual
 * clock, and their closing calls come at the end of the slide. Frames are checked in the parent's
 * coordinates, or in the window's after a conversion.
 */
#include <gtest/gtest.h>

#include "platform/core/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"

using namespace jc;

namespace {

// One list for all screens, because the order between two screens is the point: the one leaving
// and the one arriving must take turns correctly.
std::vector<std::string> g_log;

// Within this namespace the name hides jc::Screen, so the tests write jc::Screen in full when they
// want the application frame.
class Screen : public ViewController, public NavigationControllerDelegate {
public:
    static std::shared_ptr<Screen> named(const std::string& name) {
        auto s = ViewController::make<Screen>();
        // The name in the log is kept apart from the title, so a test can call setTitle later and
        // still find the screen under its first name.
        s->m_name = name;
        s->setTitle(name);
        return s;
    }
    void viewDidLoad() override { g_log.push_back(m_name + ".load"); }
    void viewWillAppear(bool) override { g_log.push_back(m_name + ".willAppear"); }
    void viewDidAppear(bool) override { g_log.push_back(m_name + ".didAppear"); }
    void viewWillDisappear(bool) override { g_log.push_back(m_name + ".willDisappear"); }
    void viewDidDisappear(bool) override { g_log.push_back(m_name + ".didDisappear"); }
    void viewDidUnload() override { g_log.push_back(m_name + ".unload"); }
    void navigationControllerDidShowViewControllerAnimated(const std::shared_ptr<NavigationController>&,
                                                           const std::shared_ptr<ViewController>& vc,
                                                           bool) override {
        g_log.push_back("didShow " + vc->title().value_or(""));
        if (popOnNextShow) {
            // Cleared before the pop, because that pop ends in another call of this method, which
            // would otherwise pop again.
            popOnNextShow = false;
            vc->navigationController()->popViewControllerAnimated(true);
        }
    }
    bool popOnNextShow = false;

protected:
    friend class ViewController;
    Screen() = default;

private:
    std::string m_name;
};

class NavigationTest : public ::testing::Test {
protected:
    void SetUp() override {
        RunLoop::main().reset(std::make_shared<ManualClock>());
        Application::shared().resetForTests();
        window = Window::create();
        window->makeKeyAndVisible();
        // Comes last, so nothing logged during the setup counts for the test.
        g_log.clear();
    }
    std::shared_ptr<Window> window;
};

TEST_F(NavigationTest, RootLoadsAndAppearsWhenTheStackEntersTheWindow) {
    auto root = Screen::named("root");
    auto nav = NavigationController::initWithRootViewController(root);
    // Making the stack must not load its root; the view is made when the stack enters the window.
    EXPECT_FALSE(root->isViewLoaded());
    window->addSubview(nav->view());
    EXPECT_EQ(g_log, (std::vector<std::string>{"root.load", "root.willAppear", "root.didAppear"}));
    EXPECT_EQ(nav->view()->frame(), jc::Screen::applicationFrame());
    // A stack's content has its own coordinates, beginning under the bar: a
    // screen that sets its own frame to (0, 0, ...) stays where it rested.
    EXPECT_EQ(root->view()->frame(), (Rect{0, 0, 320, 416}));
    // Converting to a null view gives window coordinates: y is 64, from 20 for the top of the
    // application frame and 44 for the bar.
    auto onScreen = [&] { return root->view()->convertRectToView(root->view()->bounds(), nullptr); };
    EXPECT_EQ(onScreen(), (Rect{0, 64, 320, 416}));
    root->view()->setFrame({0, 0, 320, 460});
    EXPECT_EQ(onScreen().y, 64);
    nav->setNavigationBarHidden(true);
    EXPECT_EQ(onScreen(), (Rect{0, 20, 320, 460}));
    // Bringing the bar back lays the content out again, so the height of 460 set by hand above
    // gives way to 416.
    nav->setNavigationBarHidden(false);
    EXPECT_EQ(onScreen(), (Rect{0, 64, 320, 416}));
    EXPECT_EQ(nav->navigationBar()->titleLabel()->text(), "root");
    EXPECT_EQ(root->navigationController(), nav);
}

TEST_F(NavigationTest, AnimatedPushAndPopSlideOnTheClockAndReportAtTheEnd) {
    auto root = Screen::named("root");
    auto next = Screen::named("next");
    auto nav = NavigationController::initWithRootViewController(root);
    nav->setDelegate(root);
    window->addSubview(nav->view());
    // Loading and showing the root has filled the list; it is dropped so that the push stands
    // alone.
    g_log.clear();
    nav->pushViewController(next, true);
    // The stack changes at the call, before the slide has moved, so code that asks for the top
    // screen meanwhile gets the new one.
    EXPECT_EQ(nav->topViewController(), next);
    // No didAppear or didDisappear yet: those wait for the end of the slide.
    EXPECT_EQ(g_log, (std::vector<std::string>{"next.load", "root.willDisappear", "next.willAppear"}));
    // After 0.2 seconds the view is between the right edge at 320 and its resting place at 0;
    // another 0.2 must be enough to finish.
    RunLoop::main().advance(0.2);
    EXPECT_GT(next->view()->frame().x, 0);
    EXPECT_LT(next->view()->frame().x, 320);
    RunLoop::main().advance(0.2);
    EXPECT_EQ(g_log.back(), "didShow next");
    EXPECT_EQ(next->view()->frame(), (Rect{0, 0, 320, 416}));
    // Once covered, the old view leaves the tree, though its controller stays in the stack.
    EXPECT_EQ(root->view()->superview(), nullptr);
    EXPECT_EQ(nav->navigationBar()->backButtonTitle(), "root");

    g_log.clear();
    EXPECT_TRUE(nav->navigationBar()->pressBack());
    RunLoop::main().advance(0.4);
    // The leaving screen is told first in both halves, and the delegate hears last, when both
    // screens are at rest.
    EXPECT_EQ(g_log, (std::vector<std::string>{"next.willDisappear", "root.willAppear", "next.didDisappear",
                                               "root.didAppear", "didShow root"}));
    EXPECT_EQ(next->parentViewController(), nullptr);
    // A pop at the root does nothing.
    g_log.clear();
    // The root cannot be popped. The null result and the empty list show that not even the
    // disappearing calls were sent.
    EXPECT_EQ(nav->popViewControllerAnimated(true), nullptr);
    RunLoop::main().advance(1);
    EXPECT_TRUE(g_log.empty());
}

TEST_F(NavigationTest, APopFromDidShowGivesTwoAnimatedStepsBackToTheRoot) {
    auto root = Screen::named("root");
    auto middle = Screen::named("middle");
    auto top = Screen::named("top");
    auto nav = NavigationController::initWithRootViewController(root);
    window->addSubview(nav->view());
    nav->pushViewController(middle, false);
    // The delegate is set after the push of middle and the flag after the pop has begun, so the
    // first didShow that acts on the flag is the one for middle at the end of that pop.
    nav->setDelegate(middle);
    nav->pushViewController(top, false);
    g_log.clear();
    nav->popViewControllerAnimated(true);
    middle->popOnNextShow = true;
    // Long enough for the first slide but not the second. At its end didShow pops middle, so root
    // is already on top and has been told that it will appear, but has not arrived.
    RunLoop::main().advance(0.36);
    EXPECT_EQ(nav->topViewController(), root);
    EXPECT_EQ(g_log.back(), "root.willAppear");
    RunLoop::main().advance(0.36);
    // The second slide starts when the first one ends, so it needs its own 0.36 seconds.
    EXPECT_EQ(g_log.back(), "didShow root");
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(NavigationTest, UnanimatedPopsAreImmediateAndPopToRootDropsTheMiddle) {
    auto root = Screen::named("root");
    auto nav = NavigationController::initWithRootViewController(root);
    window->addSubview(nav->view());
    auto a = Screen::named("a"), b = Screen::named("b");
    nav->pushViewController(a, true);
    nav->pushViewController(b, true);  // finishes the first slide at once
    EXPECT_EQ(nav->viewControllers().size(), 3u);
    // Called while the slide to b is still running. The result holds the two screens removed, a
    // and b, and the stack must be at rest at once, with no clock advanced.
    auto popped = nav->popToRootViewControllerAnimated(false);
    EXPECT_EQ(popped.size(), 2u);
    EXPECT_EQ(nav->topViewController(), root);
    EXPECT_FALSE(nav->isTransitioning());
    EXPECT_TRUE(root->view()->isDescendantOfView(nav->view().get()));
    EXPECT_EQ(a->view()->superview(), nullptr);
}

TEST_F(NavigationTest, NavigationItemsShowOnTheBar) {
    auto root = Screen::named("root");
    auto nav = NavigationController::initWithRootViewController(root);
    window->addSubview(nav->view());
    int pressed = 0;
    auto login = BarButtonItem::initWithTitle(
        "Login", BarButtonItemStyle::Plain,
        BarButtonItem::Handler::fromFunction([&](const std::shared_ptr<BarButtonItem>&) { pressed++; }));
    root->navigationItem()->setRightBarButtonItem(login);
    auto right = std::dynamic_pointer_cast<Button>(nav->navigationBar()->rightView());
    ASSERT_TRUE(right);
    EXPECT_EQ(right->currentTitle(), "Login");
    // The tap needs window coordinates, so the button's bounds are converted before the centre is
    // taken.
    Rect f = right->convertRectToView(right->bounds(), nullptr);
    window->tap({f.midX(), f.midY()});
    EXPECT_EQ(pressed, 1);
    login->setTitle("Logout");
    // Fetched again after the change, since the bar may have made a new button for the item and
    // the old pointer would show the old title.
    right = std::dynamic_pointer_cast<Button>(nav->navigationBar()->rightView());
    EXPECT_EQ(right->currentTitle(), "Logout");
    login->setEnabled(false);
    EXPECT_FALSE(std::dynamic_pointer_cast<Button>(nav->navigationBar()->rightView())->isEnabled());
    root->setTitle("JESTOCALL");
    EXPECT_EQ(nav->navigationBar()->titleLabel()->text(), "JESTOCALL");
    // A long title beside a back button and an item shrinks rather than being cut.
    auto single = Screen::named("Pizza Order Mix-Up");
    nav->pushViewController(single, false);
    single->navigationItem()->setRightBarButtonItem(BarButtonItem::initWithTitle("Share", BarButtonItemStyle::Plain, {}));
    // Layout is otherwise done later; without this call the lines could be read before the title
    // has been fitted.
    nav->navigationBar()->layoutIfNeeded();
    auto lines = nav->navigationBar()->titleLabel()->displayLines();
    // A single line equal to the full title proves that it was neither wrapped nor shortened.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Pizza Order Mix-Up");
    nav->popViewControllerAnimated(false);
    nav->setNavigationBarHidden(true);
    EXPECT_EQ(root->view()->frame(), (Rect{0, 0, 320, 460}));
}

TEST_F(NavigationTest, ALongBackTitleNeverRunsUnderTheTitle) {
    auto root = Screen::named("A prank with a very long name indeed, longer than the bar");
    auto nav = NavigationController::initWithRootViewController(root);
    window->addSubview(nav->view());
    auto share = Screen::named("Share");
    nav->pushViewController(share, false);
    auto bar = nav->navigationBar();
    bar->layoutIfNeeded();
    Rect back = bar->leftView()->frame();
    Rect title = bar->titleLabel()->frame();
    EXPECT_LE(back.maxX(), title.x);
    // The back button may take at most half of the 320 points, that is 160, however long its title
    // is.
    EXPECT_LE(back.width, 320 * 0.5);
    // The title must keep at least the width its own text needs, so the space is taken from the
    // back button.
    EXPECT_GE(title.width, text::widthOf("Share", bar->titleLabel()->font()));
    EXPECT_LE(title.maxX(), 320);

    // A short title next to a short back button stays at the bar's centre.
    auto next = Screen::named("Next");
    // The back button shows the title of the screen below, so renaming share is what makes it
    // short here.
    share->setTitle("Go");
    nav->pushViewController(next, false);
    bar->layoutIfNeeded();
    title = bar->titleLabel()->frame();
    EXPECT_DOUBLE_EQ(title.midX(), 160);
}

TEST_F(NavigationTest, TabsLoadTheirViewsWhenFirstSelected) {
    auto prank = Screen::named("prank"), history = Screen::named("history");
    auto prankNav = NavigationController::initWithRootViewController(prank);
    auto historyNav = NavigationController::initWithRootViewController(history);
    prankNav->setTabBarItem(TabBarItem::initWithTitle("Prank", nullptr, 0));
    historyNav->setTabBarItem(TabBarItem::initWithTitle("History", nullptr, 2));
    auto tabs = TabBarController::create();
    tabs->setViewControllers({prankNav, historyNav});
    window->addSubview(tabs->view());
    EXPECT_EQ(tabs->selectedIndex(), 0);
    EXPECT_TRUE(prank->isViewLoaded());
    EXPECT_FALSE(history->isViewLoaded());
    // The tab bar takes 49 of the 460 points, leaving 411 for the stack; its navigation bar takes
    // another 44, leaving 367 for the screen.
    EXPECT_EQ(prankNav->view()->frame(), (Rect{0, 0, 320, 411}));
    EXPECT_EQ(prank->view()->frame(), (Rect{0, 0, 320, 367}));
    g_log.clear();
    auto button = tabs->tabBar()->buttonForItem(historyNav->tabBarItem());
    Rect f = button->convertRectToView(button->bounds(), nullptr);
    window->tap({f.midX(), f.midY()});
    EXPECT_EQ(tabs->selectedViewController(), historyNav);
    // The new screen is loaded after the old one is told that it will leave, and before its own
    // willAppear, so a screen can rely on its view in that call.
    EXPECT_EQ(g_log, (std::vector<std::string>{"prank.willDisappear", "history.load", "history.willAppear",
                                               "prank.didDisappear", "history.didAppear"}));
    g_log.clear();
    // Going away and back must reuse the loaded view, so the list may hold no second load.
    tabs->setSelectedIndex(0);
    tabs->setSelectedIndex(1);
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "history.load"), 0);
}

TEST_F(NavigationTest, ModalScreensSlideOverTheWindowAndLeave) {
    auto root = Screen::named("root");
    auto nav = NavigationController::initWithRootViewController(root);
    window->addSubview(nav->view());
    auto modal = Screen::named("modal");
    g_log.clear();
    root->presentModalViewController(modal, true);
    EXPECT_EQ(root->modalViewController(), modal);
    EXPECT_EQ(modal->parentViewController(), root);
    // The modal view hangs on the window itself, not in the stack of the screen that presents it,
    // so it can cover the bar as well.
    EXPECT_EQ(modal->view()->superview(), window);
    // Here too 0.4 seconds is enough for the slide, and the didDisappear and didAppear calls are
    // there once it has ended.
    RunLoop::main().advance(0.4);
    EXPECT_EQ(modal->view()->frame(), jc::Screen::applicationFrame());
    EXPECT_EQ(g_log, (std::vector<std::string>{"modal.load", "root.willDisappear", "modal.willAppear",
                                               "root.didDisappear", "modal.didAppear"}));
    // The topmost controller is the modal one while it is up, even though the stack below still
    // has its own top screen.
    EXPECT_EQ(ViewController::topmostController(), modal);
    g_log.clear();
    modal->dismissModalViewControllerAnimated(true);
    RunLoop::main().advance(0.4);
    EXPECT_EQ(modal->view()->superview(), nullptr);
    EXPECT_EQ(root->modalViewController(), nullptr);
    EXPECT_EQ(g_log, (std::vector<std::string>{"modal.willDisappear", "root.willAppear", "modal.didDisappear",
                                               "root.didAppear"}));
}

TEST_F(NavigationTest, MemoryWarningReleasesViewsOffScreenOnly) {
    auto root = Screen::named("root");
    auto next = Screen::named("next");
    auto nav = NavigationController::initWithRootViewController(root);
    window->addSubview(nav->view());
    // Without animation root is off screen at once, so the warning finds one view it may release
    // and one it must keep.
    nav->pushViewController(next, false);
    g_log.clear();
    Application::shared().simulateMemoryWarning();
    EXPECT_FALSE(root->isViewLoaded());
    EXPECT_TRUE(next->isViewLoaded());
    EXPECT_EQ(g_log, std::vector<std::string>{"root.unload"});
    nav->popViewControllerAnimated(false);
    EXPECT_TRUE(root->isViewLoaded());
    // Entry 0 is the unload from before, so the load must be the first thing the pop causes: the
    // view exists again before either screen is told of the change.
    EXPECT_EQ(g_log[1], "root.load");
}

}  // namespace

#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"

namespace {

// While the keyboard is up a stack shows its content above it, scrolled so the
// field being edited shows, and a tab bar (which the keyboard covers) is put away.
TEST_F(NavigationTest, WhileTheKeyboardIsUpTheContentShowsAboveItAndTheTabBarIsPutAway) {
    auto form = Screen::named("form");
    auto other = Screen::named("other");
    auto nav = NavigationController::initWithRootViewController(form);
    nav->setTabBarItem(TabBarItem::initWithTitle("Form", nullptr, 0));
    auto otherNav = NavigationController::initWithRootViewController(other);
    otherNav->setTabBarItem(TabBarItem::initWithTitle("Other", nullptr, 1));
    auto tabs = TabBarController::create();
    tabs->setViewControllers({nav, otherNav});
    window->addSubview(tabs->view());
    auto field = TextField::initWithFrame({20, 300, 280, 31});  // under the keyboard's top (200 in the content)
    // Asking for the view here is harmless, as the tab shown first has loaded it already.
    form->view()->addSubview(field);
    auto onScreen = [](const View& v) { return v.convertRectToView(v.bounds(), nullptr); };
    const Rect atRest = onScreen(*field);
    // The content begins at 64 in the window, so the field rests at 364. The keyboard's top is at
    // 64 + 200 = 264, and the field would be hidden without help.
    EXPECT_EQ(atRest.y, 64 + 300);

    ASSERT_TRUE(field->becomeFirstResponder());
    Rect editing = onScreen(*field);
    EXPECT_LE(editing.maxY(), Window::keyboardFrame().y) << "the edited field shows above the keyboard";
    // While the keyboard is up the screen's view sits in a scroll view. The cast fails, and the
    // test ends, if the stack left the view in its usual place.
    auto area = std::dynamic_pointer_cast<ScrollView>(form->view()->superview());
    ASSERT_TRUE(area);
    // The area ends exactly at the keyboard's top: no gap between them, and no content lost behind
    // the keys.
    EXPECT_EQ(onScreen(*area).maxY(), Window::keyboardFrame().y);
    // The scroll area gets smaller, not the screen in it: 367 is its height at rest, so the views
    // inside keep their layout.
    EXPECT_EQ(form->view()->frame().size(), (Size{320, 367})) << "the screen keeps its size";
    EXPECT_TRUE(tabs->tabBar()->isHidden());

    field->resignFirstResponder();
    // An exact match with the frame at rest shows that both the scrolling and the smaller area
    // have been undone.
    EXPECT_EQ(onScreen(*field), atRest);
    EXPECT_FALSE(tabs->tabBar()->isHidden());
}

}  // namespace
