// The own-number verification screen the controller makes at launch, put on
// screen by the test, against a loopback service: number entry and its
// checks, step 1 through the controller, the PIN panel with its 8 s poll,
// "back", the end on success, and dialling through the application.
#include <gtest/gtest.h>

#include "FormService.h"
#include "data/Constants.h"
#include "platform/core/Settings.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TestDriver.h"
#include "support/Usability.h"
#include "platform/ui/Window.h"
#include "screens/VerifyPhoneView.h"

namespace jc {
namespace {

// Builds the one-element answer both steps use: pinAnswer("status", "4821") gives
// "<response><status>4821</status></response>". The value goes in unescaped.
std::string pinAnswer(const std::string& element, const std::string& value) {
    return "<response><" + element + ">" + value + "</" + element + "></response>";
}

// Works on the screen the launched controller already holds. Submit sends the number as step 1,
// whose status is the PIN to show; step 2 is then asked again and again until its status says
// verified. Tests set both answers on the service and move the loop's clock themselves.
class VerifyPhone : public formtest::LaunchedController {
protected:
    void SetUp() override {
        LaunchedController::SetUp();
        screen = controller->verifyPhoneView();
        ASSERT_TRUE(screen);
        ASSERT_TRUE(screen->isViewLoaded()) << "the controller loads it at launch";
        controller->window()->addSubview(screen->view());
        // A missing connection is reported before any other check on Submit, so without this the
        // other tests would see the wrong alert.
        ASSERT_TRUE(controller->connected());
    }
    void TearDown() override {
        // The device model is a static setting that would otherwise carry over into the next test.
        VerifyPhoneView::setDeviceModelForTests(std::nullopt);
        LaunchedController::TearDown();
    }

    // Sets the text directly instead of typing it, so the formatting done during editing does not
    // change what is submitted.
    void submit(const std::string& number) {
        screen->myPhoneNumber()->setText(number);
        ASSERT_TRUE(driver::tapText("Submit"));
    }

    // Submits a number that passes the checks and lets step 1 answer with a PIN.
    void reachStep2(const std::string& number = "(555) 123-4567", const std::string& pin = "4821") {
        // Both answers are set before Submit, because the first poll follows at once when step 1
        // succeeds. The "0" for step 2 keeps the screen on the PIN panel with the poll going.
        service.setVerifyAnswer("1", pinAnswer("status", pin));
        service.setVerifyAnswer("2", pinAnswer("status", "0"));
        submit(number);
        settle();
        ASSERT_EQ(screen->viewStep2()->superview(), screen->view());
    }

    // No bar item, no left item and a left item without a title all give nullopt, so a test can
    // compare with a title or with nullopt directly.
    static std::optional<std::string> leftItemTitle(const std::shared_ptr<NavigationBar>& bar) {
        auto item = bar->topItem();
        auto left = item ? item->leftBarButtonItem() : nullptr;
        return left ? left->title() : std::nullopt;
    }

    std::shared_ptr<VerifyPhoneView> screen;
};

TEST_F(VerifyPhone, TitleBarsAndAStoredNumberShownFormatted) {
    for (const auto& bar : {screen->navBar(), screen->navBar2()}) {
        EXPECT_EQ(bar->frame(), (Rect{0, 0, 320, 44}));
        EXPECT_EQ(bar->tintColor(), (Color{0.553, 0.71, 0.443, 1.0}));
        ASSERT_TRUE(bar->topItem());
        EXPECT_EQ(bar->topItem()->title(), APP_TITLE);
    }
    EXPECT_EQ(screen->navBar()->superview(), screen->view());
    EXPECT_EQ(screen->navBar2()->superview(), screen->viewStep2());
    EXPECT_EQ(screen->view()->backgroundColor(), controller->BACKGROUND_COLOR());
    EXPECT_EQ(screen->viewStep2()->backgroundColor(), controller->BACKGROUND_COLOR());

    const std::pair<std::optional<std::string>, std::string> cases[] = {
        {std::nullopt, ""}, {"", ""}, {"0", ""}, {"5551234567", "(555) 123-4567"}, {"15551234567", "1 (555) 123-4567"},
    };
    for (const auto& [stored, shown] : cases) {
        SCOPED_TRACE(stored.value_or("(none)"));
        controller->setPhone_number(stored);
        // The stored number is read when a screen loads, so each case needs a new one, and view()
        // makes it load. A stored "0" counts as no number; otherwise the field shows the formatted
        // text while phone_number() keeps the stored digits.
        auto fresh = VerifyPhoneView::initWithNibName(std::string("VerifyPhoneView"));
        fresh->view();
        EXPECT_EQ(fresh->myPhoneNumber()->text(), shown);
        EXPECT_EQ(fresh->phone_number(), shown.empty() ? std::string() : *stored);
    }
}

TEST_F(VerifyPhone, CallButtonOnlyOnAnIPhone) {
    EXPECT_EQ(screen->callButton()->superview(), nullptr) << "this machine is no iPhone";
    // Set before the second screen loads its view, which is when the button is kept or removed.
    // The first screen has already dropped its own.
    VerifyPhoneView::setDeviceModelForTests(std::string("iPhone"));
    auto onPhone = VerifyPhoneView::initWithNibName(std::string("VerifyPhoneView"));
    onPhone->view();
    EXPECT_EQ(onPhone->callButton()->superview(), onPhone->viewStep2());
}

TEST_F(VerifyPhone, NumberChecksAlertAndSendNothing) {
    struct Case {
        std::string typed, alert;
    };
    // A number needs ten digits, or eleven with a leading 1. "(555) 123-456" has nine, "555 123
    // 45678" has eleven that start with 5, and a plus sign is refused even before a 1.
    const Case cases[] = {
        {"", "Empty Phone Field / Please fill in a 10 digit phone number."},
        {"(555) 123-456", "Invalid phone number / Please fill in a 10 digit phone number."},
        {"+1 (555) 123-4567", "Invalid phone number / Please fill in a 10 digit phone number."},
        {"2 (555) 123-4567", "Invalid phone number / Please fill in a 10 digit phone number."},
        {"555 123 45678", "Invalid phone number / Please fill in a 10 digit phone number."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        submit(c.typed);
        EXPECT_EQ(alertShown(), c.alert);
        EXPECT_EQ(screen->myPhoneNumber()->text(), c.typed) << "the field keeps its text";
        EXPECT_EQ(screen->phone_number(), c.typed);
        closeAlert();
        settle();
        // A step 1 request would wait for a later turn of the loop, so time must pass before the
        // empty request list proves anything.
        RunLoop::main().advance(1.0);
        EXPECT_TRUE(service.requests("/verify-phone.php").empty());
        EXPECT_EQ(screen->activityView(), nullptr);
    }
}

TEST_F(VerifyPhone, NoConnectionAlertsEvenForAnEmptyFieldAndChecksAgain) {
    controller->setConnected(false);
    // Launching already made checks of its own, so the test counts from here and expects exactly
    // one more.
    const size_t checksBefore = service.requests("/connection_checker.php").size();
    submit("");
    EXPECT_EQ(alertShown(), "Internet Connection Error / You do not have a sufficient internet connection.");
    closeAlert();
    settle();
    EXPECT_EQ(service.requests("/connection_checker.php").size(), checksBefore + 1);
    EXPECT_TRUE(controller->connected()) << "the new check's answer counts for the next attempt";
    EXPECT_TRUE(service.requests("/verify-phone.php").empty());
}

// Pushed on a stack inside the tab bar, as a way to it would show it: both
// steps, and the number being typed, pass the layout check.
TEST_F(VerifyPhone, OnAStackInTheTabBarBothStepsAreUsable) {
    // Held as a list of its own, because removing a view changes the window's subviews during the
    // loop.
    auto shown = controller->window()->subviews();
    for (auto& v : shown)
        v->removeFromSuperview();
    auto stack = NavigationController::initWithRootViewController(ViewController::create());
    stack->setTabBarItem(TabBarItem::initWithTitle("Verify", nullptr, 0));
    auto tabs = TabBarController::create();
    tabs->setViewControllers({stack});
    controller->window()->addSubview(tabs->view());
    stack->pushViewController(screen, false);
    driver::advance(0.5);
    EXPECT_USABLE();
    ASSERT_TRUE(driver::type(screen->myPhoneNumber(), "5551234567"));
    driver::advance(0.6);
    EXPECT_USABLE();
    service.setVerifyAnswer("1", pinAnswer("status", "4821"));
    service.setVerifyAnswer("2", pinAnswer("status", "0"));
    ASSERT_TRUE(driver::tapText("Submit")) << driver::lastFailure();
    // Step 1 starts from the loop and not from the tap itself, so it needs this turn before its
    // answer can be settled.
    RunLoop::main().processPending();
    settle();
    ASSERT_EQ(screen->viewStep2()->superview(), screen->view());
    EXPECT_USABLE();
}

TEST_F(VerifyPhone, PinShowsStepTwoAndPollsEveryEightSeconds) {
    service.setVerifyAnswer("1", pinAnswer("status", "4821"));
    service.setVerifyAnswer("2", pinAnswer("status", "0"));
    submit("(555) 123-4567");
    ASSERT_TRUE(screen->activityView());
    EXPECT_EQ(screen->activityView()->superview(), screen->view());
    EXPECT_EQ(screen->activityView()->frame(), (Rect{120, 200, 80, 80}));
    EXPECT_TRUE(service.requests("/verify-phone.php").empty()) << "step 1 waits for the next turn of the loop";

    RunLoop::main().processPending();  // the buffer timer: step 1 runs while it is made
    auto step1 = service.verifyRequests("1");
    ASSERT_EQ(step1.size(), 1u);
    EXPECT_EQ(step1[0].param("phone"), "5551234567");
    // The number is stored as soon as step 1 is sent, before the PIN is confirmed.
    EXPECT_EQ(storedUser()->phone_number(), "5551234567");
    settle();

    EXPECT_EQ(screen->activityView()->superview(), nullptr);
    EXPECT_EQ(alertShown(), "");
    EXPECT_EQ(screen->pin(), "4821");
    EXPECT_EQ(screen->pinLabel()->text(), "4821");
    EXPECT_EQ(screen->viewStep2()->superview(), screen->view());
    EXPECT_EQ(leftItemTitle(screen->navBar2()), "back");
    EXPECT_EQ(storedUser()->pin(), 4821);

    auto step2 = service.verifyRequests("2");
    ASSERT_EQ(step2.size(), 1u) << "the first poll goes out at once";
    EXPECT_EQ(step2[0].param("phone"), "5551234567");
    // Together with the 0.1 s below this pins the period: no new poll at 7.9 s, one at 8.0 s.
    // Another 16 s adds two, so polls at 0, 8, 16 and 24 s make four.
    RunLoop::main().advance(7.9);
    settle();
    EXPECT_EQ(service.verifyRequests("2").size(), 1u);
    RunLoop::main().advance(0.1);
    settle();
    EXPECT_EQ(service.verifyRequests("2").size(), 2u);
    RunLoop::main().advance(16.0);
    settle();
    EXPECT_EQ(service.verifyRequests("2").size(), 4u) << "a negative answer leaves the poll going";
    EXPECT_EQ(alertShown(), "");
    EXPECT_FALSE(storedUser()->verified());
}

TEST_F(VerifyPhone, VerifiedAnswerEndsThePollAndRebuildsTheScreens) {
    // Both status values must count as verified and end the poll in the same way.
    for (const char* verified : {"1", "20"}) {
        SCOPED_TRACE(verified);
        // Success takes the view off the window, so the second pass has to put it back before it
        // can tap Submit.
        controller->window()->addSubview(screen->view());
        reachStep2();
        // Kept in a variable so that the check after success is made on this very timer, even if
        // the screen should hold another by then.
        auto poll = screen->timer();
        ASSERT_TRUE(poll && poll->isValid());
        service.setVerifyAnswer("2", pinAnswer("status", verified));
        RunLoop::main().advance(8.0);
        settle();
        EXPECT_FALSE(poll->isValid());
        EXPECT_EQ(screen->view()->superview(), nullptr);
        EXPECT_TRUE(storedUser()->verified());
        EXPECT_EQ(controller->verifyPhoneView(), screen) << "the same screen object stays";
        const size_t polls = service.verifyRequests("2").size();
        // Covers three poll periods, so a poll that was still running would show up as extra
        // requests.
        RunLoop::main().advance(24.0);
        settle();
        EXPECT_EQ(service.verifyRequests("2").size(), polls);
        screen->backBtnPressed();  // off the screen now: only its state is reset
    }
}

TEST_F(VerifyPhone, BackStopsThePollAndASecondSubmitRunsStepOneAgain) {
    reachStep2("5551234567");
    EXPECT_TRUE(driver::tapText("back"));
    EXPECT_FALSE(screen->timer()->isValid());
    EXPECT_EQ(screen->viewStep2()->superview(), nullptr);
    EXPECT_EQ(leftItemTitle(screen->navBar2()), std::nullopt);
    EXPECT_EQ(screen->myPhoneNumber()->text(), "5551234567");
    const size_t polls = service.verifyRequests("2").size();
    RunLoop::main().advance(24.0);
    settle();
    EXPECT_EQ(service.verifyRequests("2").size(), polls);

    // The second number has eleven digits. Its leading 1 is kept in what both steps send, and the
    // new PIN replaces the old one on the panel.
    reachStep2("15551234567", "7777");
    EXPECT_EQ(service.verifyRequests("1").size(), 2u);
    EXPECT_EQ(service.verifyRequests("1").back().param("phone"), "15551234567");
    EXPECT_EQ(screen->pinLabel()->text(), "7777");
    EXPECT_EQ(service.verifyRequests("2").back().param("phone"), "15551234567");
}

TEST_F(VerifyPhone, StepOneErrorsAlertAndStayOnNumberEntry) {
    struct Case {
        std::string answer, message;
    };
    // Four error codes have their own message. An empty body holds neither status nor error and
    // gets the general one.
    const Case cases[] = {
        {pinAnswer("error", "1"), "Verification error."},
        {pinAnswer("error", "2"), "Missing fields."},
        {pinAnswer("error", "10"), "Invalid verifier key."},
        {pinAnswer("error", "20"), "This number is already verified."},
        {"", "Error sending phone number."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        service.setVerifyAnswer("1", c.answer);
        submit("5551234567");
        settle();
        EXPECT_EQ(alertShown(), "Error / " + c.message);
        EXPECT_EQ(screen->activityView()->superview(), nullptr);
        EXPECT_EQ(screen->viewStep2()->superview(), nullptr);
        // Before any step 2 there may be no timer at all, so the pointer is tested before its
        // state.
        EXPECT_FALSE(screen->timer() && screen->timer()->isValid());
        closeAlert();
    }
    EXPECT_TRUE(service.verifyRequests("2").empty());
}

TEST_F(VerifyPhone, DoubleSubmitSendsStepOneOnce) {
    service.setVerifyAnswer("1", pinAnswer("status", "4821"));
    submit("5551234567");
    // Comes before the loop has had a turn, so the first submit is still waiting to send step 1.
    ASSERT_TRUE(driver::tapText("Submit"));
    settle();
    EXPECT_EQ(service.verifyRequests("1").size(), 1u);
    EXPECT_EQ(service.verifyRequests("2").size(), 1u);
    // Counts the indicators among the subviews, because activityView() names only one. A second
    // one put up by the extra tap would stay on screen unnoticed.
    int indicators = 0;
    for (const auto& v : screen->view()->subviews())
        indicators += std::dynamic_pointer_cast<ActivityIndicatorView>(v) != nullptr;
    EXPECT_EQ(indicators, 0);
}

TEST_F(VerifyPhone, NumberIsFormattedWhileEditedWithADoneItem) {
    auto field = screen->myPhoneNumber();
    ASSERT_TRUE(driver::type(field, "5551234567"));
    EXPECT_EQ(leftItemTitle(screen->navBar()), "done");
    EXPECT_TRUE(screen->isFormatting());
    RunLoop::main().processPending();
    EXPECT_EQ(field->text(), "(555) 123-4567");
    ASSERT_TRUE(driver::clearText(field));
    // Five digits are too few for brackets: the grouped text becomes "555-12", where ten digits
    // give "(555) 123-4567".
    ASSERT_TRUE(driver::type(field, "555 12"));
    RunLoop::main().advance(0.3);
    EXPECT_EQ(field->text(), "555-12") << "short results lose brackets and spaces";

    ASSERT_TRUE(driver::tapText("done"));
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_FALSE(screen->isFormatting());
    EXPECT_EQ(leftItemTitle(screen->navBar()), std::nullopt);
    EXPECT_EQ(screen->view()->frame(), (Rect{0, 20, 320, 460})) << "entering the field does not move the view";
}

TEST_F(VerifyPhone, CallForMeDialsTheServiceOnAnIPhoneOnly) {
    std::vector<std::string> opened;
    // Records each address instead of opening it and reports success, so the dialling can be
    // checked without a phone.
    Application::shared().setOpenURLHandler([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    // Off a phone the screen takes its call button away, so no tap reaches
    // the action; called all the same, it only alerts.
    EXPECT_FALSE(driver::tap(screen->callButton()));
    screen->callForMe();
    EXPECT_EQ(alertShown(), "You must be on an iPhone to make this call. / ");
    EXPECT_TRUE(opened.empty());
    closeAlert();

    // Must come before the new screen loads, since the call button is kept or dropped at that
    // point.
    VerifyPhoneView::setDeviceModelForTests(std::string("iPhone"));
    auto onPhone = VerifyPhoneView::initWithNibName(std::string("VerifyPhoneView"));
    controller->window()->addSubview(onPhone->view());
    // Goes straight to the PIN panel without step 1, so the PIN that step 1 would have delivered
    // is set by hand.
    onPhone->setPin(std::string("4821"));
    onPhone->showStep2View();
    ASSERT_TRUE(driver::tap(onPhone->callButton()));
    EXPECT_EQ(opened, std::vector<std::string>{"tel:" + settings::verifyPhone()});
    EXPECT_EQ(alertShown(), "");
    // Leaves the PIN panel before the fixture goes, which also stops a poll if one is running.
    ASSERT_TRUE(driver::tapText("back"));
}

}  // namespace
}  // namespace jc
