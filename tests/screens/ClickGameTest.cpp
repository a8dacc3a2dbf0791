// The click game on a navigation stack in the key window, on the manual
// clock: the menu's offer-wall buttons, clicks and colours, the result
// screen, the way back, and the layout that follows the device orientation.
#include <gtest/gtest.h>

#include "FormService.h"
#include "app/OfferWallConnectInterface.h"
#include "clients/OfferWallClient.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TestDriver.h"
#include "support/Usability.h"
#include "platform/ui/Window.h"
#include "screens/Game.h"
#include "screens/GameOver.h"
#include "screens/Menu.h"

namespace jc {
namespace {

// Drives three screens by tapping their visible texts and then reads back labels, colours, frames
// and the top of the navigation stack. The menu owns one game object which every opening reuses,
// so its colour carries over from one round to the next while its click count starts again when a
// round ends. openGame() has to come before the taps on the game, and endGame() passes back the
// result screen that took its place. Screen changes are finished by advancing the manual clock
// half a second. The run loop, application, notification centre and offer-wall client are shared
// by the whole process, so they are put back around each test.
class ClickGame : public ::testing::Test {
protected:
    void SetUp() override {
        // The clock is swapped before any view exists, so whatever the screens schedule waits for
        // a test to advance it.
        RunLoop::main().reset(std::make_shared<ManualClock>());
        Application::shared().resetForTests();
        window = Window::create();
        window->makeKeyAndVisible();
        menu = Menu::create();
        nav = NavigationController::initWithRootViewController(menu);
        // Inside the tab bar, as a way to the game would show it.
        nav->setTabBarItem(TabBarItem::initWithTitle("Game", nullptr, 0));
        tabs = TabBarController::create();
        tabs->setViewControllers({nav});
        window->addSubview(tabs->view());
        RunLoop::main().advance(0.5);
        // The game is created by the menu, not by the fixture, so it is picked up only once the
        // menu's view is on screen. A failed assertion here keeps the test body from running on a
        // null game.
        game = menu->gameViewController();
        ASSERT_TRUE(game);
    }
    void TearDown() override {
        // The client is process-wide and one test starts it. Left in place, it would break the
        // check in that test that expects no started client.
        OfferWallClient::resetForTests();
        NotificationCenter::defaultCenter().removeAll();
        RunLoop::main().reset(std::make_shared<ManualClock>());
        Application::shared().resetForTests();
    }

    // Calls the menu's action directly instead of tapping. A failed assertion leaves only this
    // helper, not the test that called it.
    void openGame() {
        menu->newGame(nullptr);
        RunLoop::main().advance(0.5);
        ASSERT_EQ(nav->topViewController(), game);
    }

    // Uses EXPECT because a fatal assertion needs a function returning void. The result is null
    // when the top screen is not a GameOver, so callers assert on it before use.
    std::shared_ptr<GameOver> endGame() {
        EXPECT_TRUE(driver::tapText("End Game"));
        RunLoop::main().advance(0.5);
        return std::dynamic_pointer_cast<GameOver>(nav->topViewController());
    }

    // A missing tag yields an empty Rect, so the caller sees a frame mismatch instead of a null
    // dereference.
    static Rect frameOf(const std::shared_ptr<View>& root, int tag) {
        auto v = root->viewWithTag(tag);
        return v ? v->frame() : Rect{};
    }

    // These are all strong references. A test that checks the game's release must drop each one
    // that can lead to it.
    std::shared_ptr<Window> window;
    std::shared_ptr<Menu> menu;
    std::shared_ptr<NavigationController> nav;
    std::shared_ptr<TabBarController> tabs;
    std::shared_ptr<Game> game;
};

TEST_F(ClickGame, MenuHoldsALoadedGameAndTwoButtons) {
    {
        // Capturing starts before the second menu is made, because the fixture's own menu has
        // already loaded its game by now.
        log::Capture captured;
        auto other = Menu::create();
        other->view();
        EXPECT_TRUE(other->gameViewController()->isViewLoaded());
        EXPECT_TRUE(captured.contains("Game Session Started")) << "the game's view loads with the menu's";
    }
    EXPECT_TRUE(game->isViewLoaded());
    EXPECT_EQ(game->view()->autoresizingMask(), unsigned(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight));
    EXPECT_EQ(menu->view()->backgroundColor(), Color::white());
    // With a height of 30, the centres put the first button at y 145 to 175 and the second at 185
    // to 215, a gap of 10.
    for (const auto& [title, center] : {std::pair{"Show Offers", Point{160, 160}}, {"Virtual Goods", Point{160, 200}}}) {
        auto button = std::dynamic_pointer_cast<Button>(driver::findByText(title));
        ASSERT_TRUE(button) << title;
        EXPECT_EQ(button->frame().width, 120);
        EXPECT_EQ(button->frame().height, 30);
        EXPECT_EQ(button->center(), center);
    }
    for (auto o : {InterfaceOrientation::Portrait, InterfaceOrientation::LandscapeLeft}) {
        EXPECT_TRUE(menu->shouldAutorotateToInterfaceOrientation(o));
        EXPECT_TRUE(game->shouldAutorotateToInterfaceOrientation(o));
        EXPECT_TRUE(GameOver::create()->shouldAutorotateToInterfaceOrientation(o));
    }
}

TEST_F(ClickGame, MenuButtonsShowTheOfferWallAndTheGoodsStore) {
    EXPECT_TRUE(driver::tapText("Show Offers")) << "without a started client nothing opens";
    const size_t plain = menu->view()->subviews().size();

    // The service must be up before the client is requested, and it goes away at the end of this
    // test.
    formtest::FormService service;  // the offer-wall host
    auto client = OfferWallClient::requestOfferWallClient(OfferWallConnectInterface::create());
    ASSERT_TRUE(client);
    // The menu was already on screen when the client came into being, so the appearance call is
    // repeated by hand to make the menu its orientation screen.
    menu->viewWillAppear(false);
    EXPECT_EQ(client->orientationScreen(), menu);
    EXPECT_TRUE(driver::tapText("Show Offers"));
    ASSERT_EQ(menu->view()->subviews().size(), plain + 1);
    // The offer wall lies over the menu until it is closed.
    driver::advance(1);
    // The tap fails because the button is covered, although it is still in the view tree.
    EXPECT_FALSE(driver::tapText("Virtual Goods"));
    EXPECT_TRUE(driver::tapText("Close"));
    driver::advance(1);
    EXPECT_EQ(menu->view()->subviews().size(), plain);
    EXPECT_TRUE(driver::tapText("Virtual Goods"));
    EXPECT_EQ(menu->view()->subviews().size(), plain + 1);
    // Fetches still under way have to end before the local service is destroyed; draining then
    // runs what they handed back to the main loop.
    client->waitForFetches();
    RunLoop::main().drain();
}

TEST_F(ClickGame, ClicksAreCountedAndEndGameReportsThemWithTheColour) {
    log::Capture captured;
    EXPECT_USABLE();
    openGame();
    EXPECT_USABLE();
    EXPECT_EQ(game->lClicks()->text(), "Clicks: 0");
    EXPECT_EQ(game->contentView()->backgroundColor(), Color::white());
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(driver::tapText("Click Me"));
    EXPECT_EQ(game->clicks(), 3);
    EXPECT_EQ(game->lClicks()->text(), "Clicks: 3");

    struct Colour {
        const char* button;
        int mode;
        Color background;
        const char* named;
    };
    // White comes last so that mode 0 is tested as a change back from another colour, not just as
    // the starting state.
    const Colour colours[] = {{"Yellow", 1, Color::yellow(), "The Color is Yellow"},
                              {"Green", 2, Color::greenColor(), "The Color is Green"},
                              {"White", 0, Color::white(), "The Color is White"}};
    for (const auto& c : colours) {
        SCOPED_TRACE(c.button);
        ASSERT_TRUE(driver::tapText(c.button));
        EXPECT_EQ(game->color(), c.mode);
        EXPECT_EQ(game->contentView()->backgroundColor(), c.background);
        // Read before the round ends, since ending it sets the game's own count to 0. The passes
        // see 3, 0 and 0 clicks.
        const int clicks = game->clicks();
        auto result = endGame();
        ASSERT_TRUE(result);
        EXPECT_EQ(result->clicks(), clicks);
        EXPECT_EQ(result->colorMode(), c.mode);
        EXPECT_TRUE(driver::isShowing("You win with " + std::to_string(clicks) + " clicks"));
        EXPECT_TRUE(driver::isShowing(c.named));
        EXPECT_USABLE();
        EXPECT_EQ(result->view()->backgroundColor(), c.background);
        EXPECT_EQ(game->clicks(), 0) << "a new count starts";
        EXPECT_EQ(game->lClicks()->text(), "Clicks: 0");
        EXPECT_EQ(game->color(), c.mode) << "the colour stays for the next game";
        ASSERT_TRUE(driver::tapText("Main Menu"));
        RunLoop::main().advance(0.5);
        EXPECT_EQ(nav->topViewController(), menu);
        openGame();
        EXPECT_EQ(game->contentView()->backgroundColor(), c.background);
    }
    EXPECT_TRUE(captured.contains("Game Session Ended"));
    // The last pass left the game open and untouched, so this round ends with no clicks at all.
    auto result = endGame();
    ASSERT_TRUE(result);
    EXPECT_TRUE(driver::isShowing("You win with 0 clicks"));
    // Playing again leads back to the game, whereas the Main Menu button goes past it to the menu.
    result->playAgain(nullptr);
    RunLoop::main().advance(0.5);
    EXPECT_EQ(nav->topViewController(), game);
}

TEST_F(ClickGame, ResultOfAnUnknownColourLeavesItsLabelEmpty) {
    auto result = GameOver::create();
    // The known modes are 0, 1 and 2. Mode and count are set before view() is first called, so the
    // labels are built from them.
    result->setColorMode(7);
    result->setClicks(12);
    auto v = result->view();
    ASSERT_EQ(v->subviews().size(), 3u);
    EXPECT_EQ(std::dynamic_pointer_cast<Label>(v->subviews()[1])->text(), "You win with 12 clicks");
    EXPECT_EQ(std::dynamic_pointer_cast<Label>(v->subviews()[2])->text(), "");
    EXPECT_EQ(v->backgroundColor(), View::create()->backgroundColor()) << "the background is left unset";
}

TEST_F(ClickGame, LayoutFollowsTheOrientationOnlyWhileTheGameIsShown) {
    openGame();
    auto content = game->contentView();
    EXPECT_EQ(frameOf(content, 100), (Rect{100, 85, 120, 30}));
    EXPECT_EQ(frameOf(content, 105), (Rect{10, 290, 300, 40}));
    const Rect counter = game->lClicks()->frame();

    Application::shared().setDeviceOrientation(InterfaceOrientation::LandscapeLeft);
    // The three lower buttons span 20 to 150, 175 to 305 and 330 to 460, leaving gaps of 25. No
    // clock advance is needed before the frames are compared.
    const std::pair<int, Rect> landscape[] = {{100, {140, 85, 180, 30}}, {101, {140, 145, 180, 30}},
                                              {102, {20, 265, 130, 30}}, {103, {175, 265, 130, 30}},
                                              {104, {330, 265, 130, 30}}, {105, {10, 210, 300, 40}}};
    for (const auto& [tag, frame] : landscape)
        EXPECT_EQ(frameOf(content, tag), frame) << tag;
    EXPECT_EQ(game->currentOrientation(), int(InterfaceOrientation::LandscapeLeft));
    EXPECT_EQ(game->lClicks()->frame(), counter) << "the count label keeps its frame";

    // Turned back while the result screen is up: the game waits until it shows again.
    Application::shared().setDeviceOrientation(InterfaceOrientation::LandscapeRight);
    ASSERT_TRUE(endGame());
    EXPECT_FALSE(game->isObservingOrientation());
    Application::shared().setDeviceOrientation(InterfaceOrientation::PortraitUpsideDown);
    // Still the landscape frame; portrait would put this view at x 100, y 195 with a width of 120.
    EXPECT_EQ(frameOf(content, 101), (Rect{140, 145, 180, 30}));
    nav->popViewControllerAnimated(true);
    RunLoop::main().advance(0.5);
    EXPECT_TRUE(game->isObservingOrientation());
    // On its return the game takes up the orientation it missed. Upside down uses the portrait
    // frames, with the lower buttons 80 wide and 20 apart.
    const std::pair<int, Rect> portrait[] = {{100, {100, 85, 120, 30}}, {101, {100, 195, 120, 30}},
                                             {102, {20, 335, 80, 30}},  {103, {120, 335, 80, 30}},
                                             {104, {220, 335, 80, 30}}, {105, {10, 290, 300, 40}}};
    for (const auto& [tag, frame] : portrait)
        EXPECT_EQ(frameOf(content, tag), frame) << tag;
    EXPECT_EQ(game->currentOrientation(), int(InterfaceOrientation::PortraitUpsideDown));
}

TEST_F(ClickGame, AReleasedGameStopsObserving) {
    openGame();
    ASSERT_TRUE(game->isObservingOrientation());
    // Takes the game off the stack first, so that navigation no longer holds it when the owners
    // are dropped.
    nav->popToRootViewControllerAnimated(false);
    menu.reset();
    nav.reset();
    tabs.reset();
    window->removeFromSuperview();
    // The weak pointer is taken while the game is alive and does not keep it so.
    std::weak_ptr<Game> weak = game;
    game.reset();
    window.reset();
    // The application and the run loop may hold the last references, so both are emptied before
    // the check.
    Application::shared().resetForTests();
    RunLoop::main().drain();
    EXPECT_TRUE(weak.expired());
    Application::shared().setDeviceOrientation(InterfaceOrientation::LandscapeLeft);  // no one left to hear it
}

}  // namespace
}  // namespace jc
