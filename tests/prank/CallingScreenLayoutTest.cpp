// The calling screen as a user sees it, signed out (its stack alone in the
// window) and signed in (the stack inside the tab bar): every control shows
// and is reached by a tap, the banner shows whole under the title bar, and
// editing a number leaves the screen where it was.
#include <gtest/gtest.h>

#include "PrankRoadFixture.h"
#include "clients/BannerAdClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TestDriver.h"
#include "support/Usability.h"

namespace jc::testing {
namespace {

// The banner service's answer; the address in it is the one a tap must open.
const char kAd[] =
    "<ad><id>1</id><text>Deals Daily</text><click>https://ads.example.com/deal</click></ad>";

// Gives a view's place in window coordinates. It starts from the bounds, since a frame is already
// expressed in the parent's coordinates.
Rect onScreen(const View& v) { return v.convertRectToView(v.bounds(), nullptr); }

// Tells whether one rectangle lies inside another, edges included. The 0.01 slack keeps rounding
// in converted coordinates from counting as sticking out.
bool within(Rect inner, Rect outer) {
    return inner.x >= outer.x - 0.01 && inner.y >= outer.y - 0.01 && inner.maxX() <= outer.maxX() + 0.01 &&
           inner.maxY() <= outer.maxY() + 0.01;
}

// The parameter is true for signed in. Tests call load() themselves, after SetUp has prepared the
// service and the address handler.
class CallingScreenLayout : public PrankRoad, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        PrankRoad::SetUp();
        // The base fixture's own stack leaves the window, so that the one load() builds is alone
        // there to take taps.
        nav->view()->removeFromSuperview();
        service.on("/ads/banner", kAd);
        Application::shared().setOpenURLHandler([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        // Not every test waits for the banner, so a fetch may still be out here. It is waited for
        // before the base fixture is torn down, and the handler, which holds this fixture's
        // address, is dropped before the fixture goes.
        BannerAdClient::waitForFetches();
        Application::shared().setOpenURLHandler(nullptr);
        PrankRoad::TearDown();
    }

    bool signedIn() const { return GetParam(); }

    // The screen from its interface file on its stack, as the controller shows it.
    void load() {
        // The account is put in place before the controller is made, so the screen is built from
        // it.
        app->setSignedIn(signedIn());
        if (signedIn()) {
            app->myUserDetails()->setTokenid(std::string("DEMO123456"));
            app->myUserDetails()->setNum_tokens(25);
        }
        screen = PrankViewController::initWithNibName(std::string("Prank"));
        app->setPrankViewController(screen);
        stack = NavigationController::initWithRootViewController(screen);
        app->setPrankNavigationController(stack);
        if (signedIn()) {
            stack->setTabBarItem(TabBarItem::initWithTitle("Prank", nullptr, 0));
            tabs = TabBarController::create();
            // The second tab is an empty controller, there only so that the bar has another tab
            // beside the calling screen.
            tabs->setViewControllers({stack, NavigationController::initWithRootViewController(
                                                 ViewController::make<ViewController>(std::nullopt))});
            window->addSubview(tabs->view());
        } else {
            window->addSubview(stack->view());
        }
        driver::advance(0.1);
    }

    // Where the screen's content may show: under the title bar, above the tab bar.
    Rect contentArea() const {
        // Both edges are measured from the bars as laid out, so this is valid only after load().
        // Signed out there is no tab bar, and the area runs down to 480, the bottom of the window.
        Rect bar = onScreen(*stack->navigationBar());
        double bottom = signedIn() ? onScreen(*tabs->tabBar()).y : 480;
        return {0, bar.maxY(), 320, bottom - bar.maxY()};
    }

    // What a user finds wrong with a control: empty when it shows and a tap reaches it.
    std::string fault(const std::shared_ptr<View>& v) {
        // The checks go from the coarsest to the finest and the first that fails names the fault.
        // A null view counts as not on screen, so a failed lookup is reported under its control's
        // name.
        if (!v || !v->window())
            return "not on screen";
        if (!v->isVisibleOnScreen())
            return "hidden";
        Rect r = onScreen(*v);
        if (!within(r, contentArea()))
            return "outside the content area";
        // Applies only where a test has set the strip; otherwise it is empty and the check is
        // passed over.
        if (strip && r.intersects(*strip))
            return "under the signed-in strip";
        // A hit on a descendant counts as well, such as a label inside the prank row. Anything
        // else means another view covers the centre.
        if (auto hit = window->hitTest({r.midX(), r.midY()}); hit != v && !(hit && hit->isDescendantOfView(v.get())))
            return "a tap at its centre goes to " + (hit ? hit->className() : std::string("nothing"));
        return {};
    }

    std::shared_ptr<PrankViewController> screen;
    std::shared_ptr<NavigationController> stack;
    std::shared_ptr<TabBarController> tabs;
    // The signed-in strip in window coordinates; empty when signed out.
    std::optional<Rect> strip;
    std::vector<std::string> opened;
};

TEST_P(CallingScreenLayout, EveryControlShowsAboveTheTabBarAndATapReachesIt) {
    load();
    if (signedIn()) {
        ASSERT_TRUE(screen->tokenidLabel());
        EXPECT_EQ(screen->tokenidLabel()->frame(), (Rect{5, 332, 100, 35}));
        // The label's frame is in the screen's own coordinates, so the content's top is added to
        // 332. The strip is taken over the full width of 320, not just the label's 100, because a
        // control anywhere along it would be covered.
        strip = Rect{0, contentArea().y + 332, 320, 35};
        EXPECT_TRUE(within(*strip, contentArea()));
    }
    auto view = screen->view();
    screen->view()->addSubview(screen->previewBtn());  // as a preselected option puts it back
    std::vector<std::pair<std::string, std::shared_ptr<View>>> controls = {
        {"Send Prank", driver::findByText("Send Prank")},
        {"phone field", screen->phoneTextfield()},
        {"caller id field", screen->callerIdTextfield()},
        {"record switch", screen->record()},
        {"preview", screen->previewBtn()},
        {"use-my-number box", driver::findByOutlet("checkButton")},
        {"phone +", driver::findByOutlet("phoneContactButton")},
        {"caller id +", driver::findByOutlet("callerIdContactButton")},
        {"prank row", screen->selectedPrankCell()},
    };
    // The information button is looked up by its type among the screen's direct subviews.
    for (auto& v : view->subviews())
        if (auto b = std::dynamic_pointer_cast<Button>(v); b && b->buttonType() == ButtonType::InfoDark)
            controls.push_back({"information", b});
    // Nine controls are listed above, so ten means that exactly one information button was found.
    ASSERT_EQ(controls.size(), 10u);
    for (auto& [name, v] : controls)
        EXPECT_EQ(fault(v), "") << name;
    EXPECT_USABLE();
    // The labels show inside the content too.
    for (auto& label : {screen->numberOfFreeTokensLabel(), screen->myPhoneNumberLabel()}) {
        EXPECT_TRUE(within(onScreen(*label), contentArea()));
        EXPECT_FALSE(strip && onScreen(*label).intersects(*strip));
    }
}

TEST_P(CallingScreenLayout, TheBannerShowsWholeUnderTheTitleBarAndATapOpensItsAddress) {
    load();
    // This local name hides the fixture's strip, which stays empty here, so fault() does not
    // measure the banner against the signed-in strip.
    std::shared_ptr<View> strip;
    for (auto& v : screen->view()->subviews())
        if (v->frame() == Rect{0, 44, 320, 48})
            strip = v;
    ASSERT_TRUE(strip) << "the strip lost its frame";
    // The banner comes from a fetch and is not there right after load(), so the loop is run until
    // the strip has a subview.
    ASSERT_TRUE(driver::runUntil([&] { return !strip->subviews().empty(); }));
    auto banner = strip->subviews().front();
    Rect r = onScreen(*banner);
    EXPECT_EQ(r, (Rect{0, contentArea().y + 44, 320, 48}));
    EXPECT_TRUE(within(r, contentArea()));
    EXPECT_EQ(fault(banner), "");
    ASSERT_TRUE(driver::tapAt(r.midX(), r.midY()));
    // One entry in the list also shows that the tap opened the address once, not twice.
    EXPECT_EQ(opened, (std::vector<std::string>{"https://ads.example.com/deal"}));
}

TEST_P(CallingScreenLayout, EditingANumberLeavesTheScreenWhereItRestedAtLaunch) {
    load();
    auto phone = screen->phoneTextfield();
    const Rect atLaunch = onScreen(*phone);
    // At rest the field is as far below the title bar as its frame says, so the screen itself is
    // not shifted.
    EXPECT_EQ(atLaunch.y, contentArea().y + phone->frame().y);
    // The phone field is the one measured in both rounds, whichever field is edited. The second
    // round starts from where the first one ended, so a slide that did not come back fully would
    // show.
    for (auto field : {screen->phoneTextfield(), screen->callerIdTextfield()}) {
        ASSERT_TRUE(driver::type(field, "555"));
        driver::advance(0.6);
        // The slide brings the phone field's top to 100 points under the title bar.
        EXPECT_EQ(onScreen(*phone).y, contentArea().y + 100);
        EXPECT_USABLE();
        ASSERT_TRUE(driver::tapText("done"));
        driver::advance(0.6);
        EXPECT_EQ(onScreen(*phone), atLaunch);
        EXPECT_USABLE();
    }
}

// Each of the three tests runs twice, and the suffix makes the failing state readable in the
// test's name.
INSTANTIATE_TEST_SUITE_P(SignedOutAndIn, CallingScreenLayout, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "SignedIn" : "SignedOut"; });

}  // namespace
}  // namespace jc::testing
