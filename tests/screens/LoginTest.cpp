// The sign-in screens on a launched controller (store on a temporary folder,
// manual clock), against a service on 127.0.0.1 that hands out numbered
// captchas and answers step 2 as each test says.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdlib>
#include <map>
#include <mutex>

#include "app/JestoAppDelegate.h"
#include "app/PrankViewController.h"
#include "clients/BannerAdClient.h"
#include "clients/OfferWallClient.h"
#include "data/Database.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TestDriver.h"
#include "screens/LoginCaptchaViewController.h"
#include "screens/LoginViewController.h"
#include "support/LoopbackServer.h"
#include "support/TempDir.h"

namespace jc {
namespace {

// A 24-bit BMP of `width` x 1 pixels, so that each captcha is told apart by its width.
std::string bmp(int width) {
    // Pixel rows in a BMP are padded to a multiple of four bytes: width 2 needs 6 bytes and takes
    // 8, width 3 needs 9 and takes 12.
    const int row = (width * 3 + 3) / 4 * 4;
    const int size = 54 + row;
    std::string b(size, '\0');
    // BMP header numbers are little-endian, so the lowest byte goes first whatever the host's byte
    // order.
    auto put32 = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = char((v >> (8 * i)) & 0xff);
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, size);
    // The pixels start at byte 54, after the 14-byte file header and the 40-byte info header whose
    // size follows.
    put32(10, 54);
    put32(14, 40);
    put32(18, width);
    put32(22, 1);
    b[26] = 1;
    b[28] = 24;
    put32(34, row);
    // Only the pixel bytes are set to grey; the row's padding keeps the zeros the string was
    // filled with.
    for (int i = 0; i < width * 3; ++i)
        b[54 + i] = char(0x80);
    return b;
}

// What one request to /auth-login.php carried, as the server parsed it. For step 1 the tests look
// at `s` and `tokenid`; `code` matters for step 2.
struct LoginRequest {
    std::string s, tokenid, code;
};

// Step 1 names captcha/<n>.png, n counting from 1; the image is n + 1 pixels wide.
class LoginService {
public:
    std::string baseUrl() const { return m_server.baseUrl(); }

    // With nullopt, step 1 gives the numbered captcha reply. An empty string is a value of its own
    // and sends an empty body.
    void setStep1(std::optional<std::string> body) {
        std::lock_guard lock(m_mutex);
        m_step1 = std::move(body);
    }
    void setStep2(std::string body) {
        std::lock_guard lock(m_mutex);
        m_step2 = std::move(body);
    }
    // Returns a copy made under the lock, so a test can index it while the server goes on
    // appending.
    std::vector<LoginRequest> logins() const {
        std::lock_guard lock(m_mutex);
        return m_logins;
    }
    std::vector<std::string> imagePaths() const {
        std::lock_guard lock(m_mutex);
        return m_images;
    }

private:
    // The lock is held for the whole answer, so the reply bodies, the captcha count and the two
    // logs change together as seen by the test.
    void answer(const testing::LoopbackServer::Request& req, testing::LoopbackServer::Reply& res) {
        std::lock_guard lock(m_mutex);
        if (req.path == "/auth-login.php") {
            LoginRequest r{req.param("s"), req.param("tokenid"), req.param("code")};
            // Logged before the reply is filled in, so once a test has seen an answer its request
            // is already in logins().
            m_logins.push_back(r);
            if (r.s == "1") {
                // Counts each step 1 request, also when setStep1 has replaced the body. The first
                // request names captcha/1.png, the next one captcha/2.png.
                ++m_captchas;
                res.send(m_step1.value_or("<response><login>1</login><captchasrc>captcha/" +
                                          std::to_string(m_captchas) + ".png</captchasrc></response>"),
                         "text/xml");
            } else {
                res.send(m_step2, "text/xml");
            }
        } else if (req.path.starts_with("/captcha/") || req.path == "/") {
            // The root path is logged too, because an empty captcha address ends up there; the
            // test with no step 1 answer relies on it.
            m_images.push_back(req.path);
            const int n = std::atoi(req.path.c_str() + std::string("/captcha/").size());
            if (n > 0)
                res.send(bmp(n + 1), "image/bmp");
            else
                res.status = 404;
        } else if (req.path == "/connection_checker.php") {
            // This and the two fixed replies below are not logged, so other traffic from the
            // controller does not disturb the request counts the tests check.
            res.send("1", "text/plain");
        } else if (req.path == "/get-free-pranks-num.php") {
            res.send("<response><number>3</number></response>", "text/xml");
        } else if (req.path == "/get-constants-txt.php") {
            res.send("3", "text/plain");
        } else {
            res.status = 404;
        }
    }

    // Mutable so that the const getters can lock it.
    mutable std::mutex m_mutex;
    std::optional<std::string> m_step1;
    // Until setStep2 is called, step 2 answers result 0, which does not sign the user in.
    std::string m_step2 = "<response><result>0</result><tokens>0</tokens></response>";
    int m_captchas = 0;
    std::vector<LoginRequest> m_logins;
    std::vector<std::string> m_images;
    // Declared last on purpose: the handler uses the mutex, bodies and logs above, so they must be
    // constructed before the server and destroyed after it.
    testing::LoopbackServer m_server{[this](const auto& req, auto& res) { answer(req, res); },
                                     testing::LoopbackServer::Methods::Get,
                                     {"JESTOCALL_ADS_URL", "JESTOCALL_OFFERWALL_URL"}};
};

std::string step2(const std::string& result, const std::string& tokens) {
    return "<response><result>" + result + "</result><tokens>" + tokens + "</tokens></response>";
}

// Launches the whole controller afresh for each test. Time stands still unless a test advances the
// manual clock, and network work shows its effects once the main loop is run, so tests can look at
// the state between a tap and its answer.
class SignIn : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder must be set before the database is created, or the store would land outside
        // the temporary folder.
        files::setDocumentsDirForTests(docs.path());
        RunLoop::main().reset(std::make_shared<ManualClock>());
        Application::shared().resetForTests();
        Database::createdEditableCopyOfDatabaseIfNeeded("jesto.sqlite");
        auto h = Database::initializedDatabase();
        // The acceptance is written and this handle closed before the controller launches, so the
        // controller finds it in the store. A later test checks that signing in keeps it.
        Database::setUserHasAcceptedTermsTrue(h);
        sqlite3_close(h);
        controller = JestoAppDelegate::create();
        Application::shared().setDelegate(controller);
        controller->applicationDidFinishLaunching(Application::shared());
        settle();
        RunLoop::main().advance(1.0);  // the launch cover fades out
        nav = controller->prankNavigationController();
        // A fatal failure here makes gtest skip the test body, so the tests can use `nav` without
        // checking it.
        ASSERT_TRUE(nav);
    }
    void TearDown() override {
        // Must come while the controller exists, since settle() works through its queue.
        settle();
        for (const auto& panel : ModalPanel::panelsOnScreen())
            panel->dismissWithClickedButtonIndex(0, false);
        // A banner strip keeps itself until its ad is answered: let the answers in.
        BannerAdClient::waitForFetches();
        RunLoop::main().drain();
        OfferWallClient::resetForTests();
        RunLoop::main().reset(std::make_shared<ManualClock>());
        NotificationCenter::defaultCenter().removeAll();
        Application::shared().setDelegate(nullptr);
        Application::shared().resetForTests();
        // The program keeps its store open for its whole life; a test closes it.
        sqlite3_close(controller->database());
        controller.reset();
        files::setDocumentsDirForTests("");
    }

    // Runs the loop until no request is under way and nothing is posted.
    void settle() {
        // The bound keeps a loop that posts to itself without end from hanging the test; after
        // 1000 rounds it goes on without reporting a failure.
        for (int i = 0; i < 1000; ++i) {
            // Finished requests post their answers to the main loop, and handling an answer may
            // start another request, as step 1 leads to the captcha image. So both are repeated
            // until a round handles nothing and leaves the queue empty.
            controller->queue()->waitUntilAllOperationsAreFinished();
            if (RunLoop::main().processPending() == 0 && controller->queue()->operationCount() == 0)
                break;
        }
        RunLoop::main().advance(0.5);  // slides of pushes and pops end
    }

    // Pushes the screen directly, without the calling screen's item. The result is not stored in
    // `login`; openCaptcha does that.
    std::shared_ptr<LoginViewController> openLogin() {
        auto screen = LoginViewController::initWithNibName(std::string("LoginViewController"));
        nav->pushViewController(screen, true);
        settle();
        return screen;
    }

    // The token id screen with step 1 answered: the captcha screen on top, its image in.
    std::shared_ptr<LoginCaptchaViewController> openCaptcha(const std::string& tokenID = "DEMO123456") {
        // Kept in the fixture so a test can later check that this same screen is on top again.
        login = openLogin();
        EXPECT_TRUE(driver::type(login->tokenIDTextField(), tokenID));
        EXPECT_TRUE(driver::tapText("Submit"));
        settle();
        auto captcha = std::dynamic_pointer_cast<LoginCaptchaViewController>(nav->topViewController());
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return nothing and cannot be
        // used in a function with a return value. A failed cast is therefore reported and null is
        // returned.
        EXPECT_TRUE(captcha);
        return captcha;
    }

    // Types the code, submits it and runs the loop until step 2 is dealt with. setStep2 must be
    // called before this.
    void submitCode(const std::shared_ptr<LoginCaptchaViewController>& captcha, const std::string& code) {
        EXPECT_TRUE(driver::type(captcha->captchaTextField(), code));
        driver::pressReturn();
        EXPECT_TRUE(driver::tapText("Submit"));
        // Checked before settle(), while the answer cannot yet have been handled on the main loop.
        EXPECT_EQ(captcha->activityView()->superview(), captcha->view()) << "shown while step 2 runs";
        settle();
        // The caller's pointer keeps the screen alive here even if the answer popped it from the
        // navigation controller.
        EXPECT_EQ(captcha->activityView()->superview(), nullptr);
    }

    // Opens its own handle to read what has really been written, as opposed to
    // controller->myUserDetails(), which is the copy in memory.
    std::shared_ptr<UserDetails> storedUser() {
        auto h = Database::initializedDatabase();
        auto user = Database::getUserDetails(h);
        sqlite3_close(h);
        return user;
    }

    // Gives title and message in one string, such as "Error / Wrong token id", or an empty string
    // if the top panel is not an alert or there is none.
    std::string alertShown() {
        auto alert = std::dynamic_pointer_cast<AlertView>(ModalPanel::topPanel());
        return alert ? alert->title().value_or("") + " / " + alert->message().value_or("") : std::string();
    }

    // Tells which captcha is shown: 2 for captcha/1.png, 3 for captcha/2.png, 0 for no image.
    static int imageWidth(const std::shared_ptr<LoginCaptchaViewController>& captcha) {
        auto image = captcha->captchaImageView()->image();
        return image ? image->pixelWidth() : 0;
    }

    // Members are destroyed in reverse order, so the temporary folder outlives the service and the
    // screens.
    testing::TempDir docs;
    LoginService service;
    std::shared_ptr<JestoAppDelegate> controller;
    std::shared_ptr<NavigationController> nav;
    std::shared_ptr<LoginViewController> login;
};

TEST_F(SignIn, WhileTypingEachScreensFieldAndSubmitShowAboveTheKeyboardAndATapSubmits) {
    // Returns an empty string if the view can be used, otherwise the reason, so that a failed
    // EXPECT_EQ prints what is wrong.
    auto usable = [](const std::shared_ptr<View>& v) -> std::string {
        Rect r = v->convertRectToView(v->bounds(), nullptr);
        if (r.intersects(Window::keyboardFrame()))
            return "under the keyboard";
        auto hit = v->window()->hitTest(r.center());
        // A hit on a subview counts as well, since the topmost view at that point may be a part of
        // the control.
        return hit == v || (hit && hit->isDescendantOfView(v.get())) ? "" : "a tap goes elsewhere";
    };
    login = openLogin();
    ASSERT_TRUE(driver::type(login->tokenIDTextField(), "DEMO123456"));
    // Without the keyboard up, the position checks below would prove nothing.
    ASSERT_TRUE(driver::findByOutlet("tokenIDTextField")->window()->isKeyboardVisible());
    EXPECT_EQ(usable(login->tokenIDTextField()), "");
    EXPECT_EQ(usable(driver::findByText("Submit")), "");
    ASSERT_TRUE(driver::tapText("Submit"));
    settle();
    auto captcha = std::dynamic_pointer_cast<LoginCaptchaViewController>(nav->topViewController());
    ASSERT_TRUE(captcha);
    ASSERT_TRUE(driver::type(captcha->captchaTextField(), "4321"));
    ASSERT_TRUE(captcha->captchaTextField()->isEditing());
    EXPECT_EQ(usable(captcha->captchaTextField()), "");
    auto submit = driver::findByText("Submit");
    EXPECT_EQ(usable(submit), "");
    Rect r = submit->convertRectToView(submit->bounds(), nullptr);
    // Taps the very point just checked, instead of letting the driver find the button by its text.
    ASSERT_TRUE(driver::tapAt(r.midX(), r.midY()));
    settle();
    // One request for step 1 and one for step 2; the code travels with the second.
    ASSERT_EQ(service.logins().size(), 2u);
    EXPECT_EQ(service.logins()[1].code, "4321");
}

TEST_F(SignIn, StepOneShowsTheBusyIndicatorThenPushesTheCaptchaWithItsImage) {
    // Starts before the screen opens, so the last check covers the whole flow: the token id must
    // not appear in the log.
    log::Capture captured;
    auto screen = openLogin();
    EXPECT_EQ(screen->title(), "Login");
    EXPECT_EQ(screen->view()->backgroundColor(), controller->BACKGROUND_COLOR());
    ASSERT_TRUE(driver::type(screen->tokenIDTextField(), "DEMO123456"));
    ASSERT_TRUE(driver::tapText("Submit"));
    // From here to settle() the answer has not been handled yet, so these checks see the screen
    // while it is busy.
    EXPECT_FALSE(screen->tokenIDTextField()->isFirstResponder());
    EXPECT_EQ(screen->activityView()->superview(), screen->view());
    EXPECT_EQ(screen->tokenID(), "DEMO123456");
    EXPECT_EQ(controller->myUserDetails()->tokenid(), "DEMO123456");
    EXPECT_EQ(storedUser()->tokenid().value_or(""), "") << "the store waits for step 2";
    settle();

    EXPECT_EQ(screen->activityView()->superview(), nullptr);
    auto logins = service.logins();
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].s, "1");
    EXPECT_EQ(logins[0].tokenid, "DEMO123456");
    auto captcha = std::dynamic_pointer_cast<LoginCaptchaViewController>(nav->topViewController());
    ASSERT_TRUE(captcha);
    // The calling screen, the token id screen and the captcha screen.
    EXPECT_EQ(nav->viewControllers().size(), 3u);
    EXPECT_EQ(captcha->title(), "Enter Code");
    EXPECT_EQ(captcha->tokenID(), "DEMO123456");
    EXPECT_EQ(captcha->imageUrlString(), "captcha/1.png");
    // The relative captcha/1.png from the answer is resolved against the service's base address.
    EXPECT_EQ(service.imagePaths(), std::vector<std::string>{"/captcha/1.png"});
    EXPECT_EQ(imageWidth(captcha), 2);
    EXPECT_EQ(captcha->captchaImageActivityView()->superview(), nullptr);
    EXPECT_FALSE(captured.contains("DEMO123456")) << captured.text();
}

TEST_F(SignIn, ResultOneStoresTheTokenCountAndSwitchesToTheSignedInScreens) {
    // The zero count shows that result 1 alone decides the sign-in, not a positive number of
    // tokens.
    for (const char* tokens : {"25", "0"}) {
        SCOPED_TRACE(tokens);
        auto captcha = openCaptcha();
        service.setStep2(step2("1", tokens));
        submitCode(captcha, "1234");
        auto logins = service.logins();
        ASSERT_FALSE(logins.empty());
        // The service keeps its log over both rounds, two requests in each, so the newest entry is
        // the step 2 just sent.
        EXPECT_EQ(logins.back().s, "2");
        EXPECT_EQ(logins.back().code, "1234");
        EXPECT_EQ(logins.back().tokenid, "DEMO123456");

        auto user = storedUser();
        EXPECT_EQ(user->tokenid(), "DEMO123456");
        EXPECT_EQ(user->num_tokens(), std::atoi(tokens));
        EXPECT_TRUE(user->user_has_accepted_terms()) << "the rest of the record is kept";
        EXPECT_TRUE(controller->signedIn());
        EXPECT_EQ(alertShown(), "");
        bool tabsShown = false;
        // The tab bar controller is looked for through the window's subviews, as the signed-in
        // screens are not part of `nav`.
        for (const auto& v : controller->window()->subviews())
            tabsShown |= static_cast<bool>(std::dynamic_pointer_cast<TabBarController>(v->viewController()));
        EXPECT_TRUE(tabsShown);
        EXPECT_EQ(nav->viewControllers().size(), 1u) << "both sign-in screens are popped";
        // Sign out for the next round, as the calling screen's item would.
        controller->logout();
        RunLoop::main().advance(1.0);
        // The next round must push onto the navigation controller now in use, not the one held
        // from before the sign-in.
        nav = controller->prankNavigationController();
    }
}

TEST_F(SignIn, TheCallingScreensLoginItemLeadsToTheSignedInScreens) {
    ASSERT_TRUE(driver::tapText("Login"));
    settle();
    login = std::dynamic_pointer_cast<LoginViewController>(nav->topViewController());
    ASSERT_TRUE(login);
    ASSERT_TRUE(driver::type(login->tokenIDTextField(), "DEMO123456"));
    ASSERT_TRUE(driver::tapText("Submit"));
    settle();
    auto captcha = std::dynamic_pointer_cast<LoginCaptchaViewController>(nav->topViewController());
    ASSERT_TRUE(captcha);
    service.setStep2(step2("1", "25"));
    submitCode(captcha, "1234");
    EXPECT_TRUE(controller->signedIn());
    EXPECT_EQ(storedUser()->num_tokens(), 25);
    // `nav` still holds the old navigation controller, so the two pointers can be compared.
    EXPECT_NE(controller->prankNavigationController(), nav) << "every screen is made anew";
}

TEST_F(SignIn, WrongTokenIdAlertsAndGoesBackKeepingTheTokenInMemoryOnly) {
    auto captcha = openCaptcha("NOSUCH0000");
    service.setStep2(step2("2", "0"));
    submitCode(captcha, "1234");
    EXPECT_EQ(alertShown(), "Error / Wrong token id");
    auto alert = std::dynamic_pointer_cast<AlertView>(ModalPanel::topPanel());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->numberOfButtons(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "OK");
    EXPECT_EQ(nav->topViewController(), login);
    EXPECT_FALSE(controller->signedIn());
    // The typed id stays in the controller's copy, while the store is written only when the
    // sign-in succeeds.
    EXPECT_EQ(controller->myUserDetails()->tokenid(), "NOSUCH0000");
    EXPECT_EQ(storedUser()->tokenid().value_or(""), "");
    EXPECT_TRUE(driver::pressAlertButton("OK"));
}

TEST_F(SignIn, IncorrectCaptchaAlertsAndLoadsANewOneKeepingTheCode) {
    auto captcha = openCaptcha();
    ASSERT_EQ(imageWidth(captcha), 2);
    service.setStep2(step2("3", "0"));
    // Spelled out instead of calling submitCode, which would settle and run past the moment
    // checked below.
    EXPECT_TRUE(driver::type(captcha->captchaTextField(), "9999"));
    EXPECT_TRUE(driver::tapText("Submit"));
    // Stepped by hand: the first pass handles what the tap posted, the wait lets step 2 finish,
    // and the next pass handles its answer.
    RunLoop::main().processPending();
    controller->queue()->waitUntilAllOperationsAreFinished();
    RunLoop::main().processPending();  // step 2's answer; the new step 1 is under way
    EXPECT_EQ(alertShown(), "Error / Incorrect Captcha");
    EXPECT_EQ(captcha->captchaImageView()->image(), nullptr) << "the old image goes at once";
    EXPECT_EQ(captcha->captchaImageActivityView()->superview(), captcha->view());
    settle();
    auto logins = service.logins();
    // Step 1, the refused step 2, and a second step 1 that fetches the new captcha.
    ASSERT_EQ(logins.size(), 3u);
    EXPECT_EQ(logins[2].s, "1");
    EXPECT_EQ(logins[2].tokenid, "DEMO123456");
    EXPECT_EQ(captcha->imageUrlString(), "captcha/2.png");
    EXPECT_EQ(imageWidth(captcha), 3);
    EXPECT_EQ(captcha->captchaImageActivityView()->superview(), nullptr);
    EXPECT_EQ(captcha->captchaTextField()->text(), "9999");
    EXPECT_EQ(nav->topViewController(), captcha);
    EXPECT_FALSE(controller->signedIn());
    EXPECT_EQ(storedUser()->tokenid().value_or(""), "");
}

TEST_F(SignIn, AnyOtherResultOrNoAnswerOnlyRemovesTheIndicator) {
    auto captcha = openCaptcha();
    // A result of 0, one that is not a number, XML cut short, and an empty body. The 25 tokens in
    // the first two must not be stored or count as a sign-in.
    for (const std::string& answer : {step2("0", "25"), step2("abc", "25"), std::string("<response>"),
                                     std::string()}) {
        SCOPED_TRACE(answer);
        service.setStep2(answer);
        submitCode(captcha, "1");
        EXPECT_EQ(alertShown(), "");
        EXPECT_EQ(nav->topViewController(), captcha);
        EXPECT_FALSE(controller->signedIn());
        EXPECT_EQ(storedUser()->tokenid().value_or(""), "");
        // Width 2 is still the first captcha; had a new one been requested it would be 3 wide.
        EXPECT_EQ(imageWidth(captcha), 2) << "the captcha stays";
    }
}

TEST_F(SignIn, EmptyTokenIdAndNoStepOneAnswerStillOpenTheCaptchaScreen) {
    // An empty body, not nullopt, which would bring back the numbered reply.
    service.setStep1(std::string());
    auto captcha = openCaptcha("");
    ASSERT_TRUE(captcha);
    auto logins = service.logins();
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].tokenid, "");
    EXPECT_EQ(captcha->imageUrlString(), "");
    EXPECT_EQ(service.imagePaths(), std::vector<std::string>{"/"}) << "the service's root alone";
    EXPECT_EQ(captcha->captchaImageView()->image(), nullptr);
    // The image's busy indicator must go even though no image came.
    EXPECT_EQ(captcha->captchaImageActivityView()->superview(), nullptr);
}

TEST_F(SignIn, TypedTokenIdAndCodeEachStayOneValue) {
    // Unescaped, the & and = would split the query: the code 12&tokenid=Z would arrive as code 12
    // plus a second tokenid. The service must get back exactly what was typed.
    auto captcha = openCaptcha("AB&s=2 x");
    // Result 3 makes the screen ask for another captcha, so the token id is sent a third time and
    // can be checked there too.
    service.setStep2(step2("3", "0"));
    submitCode(captcha, "12&tokenid=Z");
    auto logins = service.logins();
    ASSERT_EQ(logins.size(), 3u);
    EXPECT_EQ(logins[0].s, "1");
    EXPECT_EQ(logins[0].tokenid, "AB&s=2 x");
    EXPECT_EQ(logins[1].tokenid, "AB&s=2 x");
    EXPECT_EQ(logins[1].code, "12&tokenid=Z");
    EXPECT_EQ(logins[2].tokenid, "AB&s=2 x") << "the new captcha's request too";
    EXPECT_TRUE(driver::pressAlertButton("OK"));
}

}  // namespace
}  // namespace jc
