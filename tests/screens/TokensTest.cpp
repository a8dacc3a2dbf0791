// The Get Tokens screens on a controller with a store on a temporary folder
// and the manual clock, against a service on 127.0.0.1 that serves the
// purchase pages, the e-mail registration, the Twitter page and the offer wall.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdlib>
#include <condition_variable>
#include <map>
#include <mutex>

#include "app/JestoAppDelegate.h"
#include "app/OfferWallConnectInterface.h"
#include "clients/BannerAdClient.h"
#include "clients/OfferWallClient.h"
#include "clients/OfferWallPanel.h"
#include "data/Database.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TestDriver.h"
#include "support/Usability.h"
#include "platform/ui/Window.h"
#include "screens/MPayViewController.h"
#include "screens/NewUserPurchaseViewController.h"
#include "screens/PostOnTwitterViewController.h"
#include "screens/PurchaseHomeScreenViewController.h"
#include "screens/PurchaseViewController.h"
#include "support/LoopbackServer.h"
#include "support/TempDir.h"

namespace jc {
namespace {

// Forty hex characters, none of which needs escaping in a query, so a test can compare the value
// that arrives with this one directly. The escaping test swaps in an id with a space.
const char kDeviceID[] = "0123456789abcdef0123456789abcdef01234567";
// The token id SetUp gives the account, together with a count of 12. Tests in which nothing may
// change compare against this pair afterwards.
const char kTokenID[] = "TOKEN12345";

// The purchase page redirects to the address the test sets (the end of a
// purchase), or shows the form; the e-mail registration answers as set.
class TokensService {
public:
    // A test that stops early on a failed assertion may leave the Twitter page held. Opening the
    // gate here lets a waiting answer() return before the server member is torn down.
    ~TokensService() { releaseTwitterPage(); }
    std::string baseUrl() const { return m_server.baseUrl(); }
    // Holds the Twitter page's answer until released, so a test can see the
    // screen while the page is still loading.
    void holdTwitterPage() {
        std::lock_guard lock(m_gateMutex);
        m_twitterHeld = true;
    }
    // The flag changes under the lock, so a waiting answer() cannot miss it. The lock ends before
    // the notification, so a woken thread can take the mutex at once. Calling this when nothing is
    // held does no harm.
    void releaseTwitterPage() {
        {
            std::lock_guard lock(m_gateMutex);
            m_twitterHeld = false;
        }
        m_gate.notify_all();
    }
    int port() const { return m_server.port(); }

    void setPurchaseEnd(std::string location) {
        std::lock_guard lock(m_mutex);
        m_purchaseEnd = std::move(location);
    }
    // With no value the registration gets a 404. A set body is sent just as given, even when it is
    // an empty string. Set it before tapping Submit, since the answer is chosen when the request
    // arrives.
    void setAddEmailAnswer(std::optional<std::string> body) {
        std::lock_guard lock(m_mutex);
        m_addEmail = std::move(body);
    }
    // Request targets (path and query as sent) to a path.
    std::vector<std::string> targets(const std::string& path) const {
        std::vector<std::string> out;
        for (const auto& r : m_server.requests(path))
            out.push_back(r.target);
        return out;
    }
    // Gives one map for each request to the path. A multimap keeps a key that was sent twice, so a
    // repeated parameter is not lost.
    std::vector<std::multimap<std::string, std::string>> queries(const std::string& path) const {
        std::vector<std::multimap<std::string, std::string>> out;
        for (const auto& r : m_server.requests(path))
            out.push_back(r.params);
        return out;
    }

private:
    // Runs for each request the server receives. The wait for the Twitter gate comes before
    // m_mutex is taken: in the other order a held page would also block the setters and the
    // answers for the other paths.
    void answer(const testing::LoopbackServer::Request& req, testing::LoopbackServer::Reply& res) {
        if (req.path == "/twitter-share.php") {
            std::unique_lock gate(m_gateMutex);
            m_gate.wait(gate, [this] { return !m_twitterHeld; });
        }
        std::lock_guard lock(m_mutex);
        auto page = [&](const std::string& title) {
            res.send("<html><head><title>" + title + "</title></head><body></body></html>", "text/html");
        };
        if (req.path == "/m/") {
            // An empty address means the purchase has not ended, so the form is shown. Otherwise
            // the 302 carries the address with its fragment. For "/m/done#numTokens=25&tokenid=X"
            // the next request is for "/m/done" alone, because a fragment stays in the client.
            if (m_purchaseEnd.empty())
                page("Buy Tokens");
            else
                res.redirect(m_purchaseEnd, 302);
        } else if (req.path == "/m/done") {
            page("Thank you");
        } else if (req.path == "/free-tokens-iphone.php") {
            if (m_addEmail)
                res.send(*m_addEmail, "text/xml");
            else
                res.status = 404;
        } else if (req.path == "/twitter-share.php") {
            page("Twitter");
        } else if (req.path == "/offerwall/wall" || req.path == "/offerwall/store") {
            page("Offer Wall");
        } else {
            res.status = 404;
        }
    }

    // Separate from m_mutex, so that waiting on the gate holds up the Twitter page and nothing
    // else.
    std::mutex m_gateMutex;
    std::condition_variable m_gate;
    bool m_twitterHeld = false;
    mutable std::mutex m_mutex;
    std::string m_purchaseEnd;
    std::optional<std::string> m_addEmail;
    // Declared last on purpose: the handler uses the mutexes and answers above, so they must exist
    // before the server starts and outlive it when the members are destroyed in reverse order.
    testing::LoopbackServer m_server{[this](const auto& req, auto& res) { answer(req, res); },
                                     testing::LoopbackServer::Methods::Get,
                                     {"JESTOCALL_ADS_URL", "JESTOCALL_OFFERWALL_URL"}};
};

// Gives each test its own store, a signed-in user with 12 tokens, and the menu screen as root of
// the first tab. Tests act through the driver, move the manual clock, and then compare the user in
// memory, the user read back from the store, and the requests the service received.
class GetTokens : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes before the database is copied and opened below, so that both happen in this test's
        // temporary folder.
        files::setDocumentsDirForTests(docs.path());
        // The clock is replaced before the controller exists, so timers the controller starts
        // belong to the manual clock, which moves when a test advances it.
        RunLoop::main().reset(std::make_shared<ManualClock>());
        app = JestoAppDelegate::create();
        Application::shared().setDelegate(app);
        app->setQueue(OperationQueue::create(10));
        app->setBACKGROUND_COLOR({0.902, 0.902, 0.906, 1.0});
        Database::createdEditableCopyOfDatabaseIfNeeded("jesto.sqlite");
        app->setDatabase(Database::initializedDatabase());
        auto user = Database::getUserDetails(app->database());
        user->setTokenid(std::string(kTokenID));
        user->setNum_tokens(12);
        // The same user goes to the store and to the controller, so both start out equal and a
        // later difference comes from the test's own actions.
        ASSERT_TRUE(Database::setUserDetails(app->database(), user));
        app->setMyUserDetails(user);
        app->setSignedIn(true);
        app->setDeviceID(std::string(kDeviceID));
        OfferWallClient::requestOfferWallClient(std::make_shared<OfferWallConnectInterface>());
        window = Window::create();
        app->setWindow(window);
        home = PurchaseHomeScreenViewController::initWithNibName(std::string("PurchaseHomeScreenViewController"));
        nav = NavigationController::initWithRootViewController(home);
        app->setPrankNavigationController(nav);
        // The second tab of the signed-in tab bar, as the program shows it.
        nav->setTabBarItem(TabBarItem::initWithTitle("Prank", nullptr, 0));
        // The menu under test sits on the first tab's stack. This second stack has a blank root
        // and is there to fill the tab bar.
        auto purchase = NavigationController::initWithRootViewController(ViewController::create());
        purchase->setTabBarItem(TabBarItem::initWithTitle("Get Tokens", nullptr, 1));
        tabs = TabBarController::create();
        tabs->setViewControllers({nav, purchase});
        window->addSubview(tabs->view());
        window->makeKeyAndVisible();
        driver::drain();
    }

    // The order matters: panels close first, then queued operations end, then the loop runs what
    // they posted, then the two clients' fetches end. The shared objects are reset and the
    // database closed after that, so no late work meets a closed handle.
    void TearDown() override {
        // Closes alerts a test left open, through their cancel button and without animation, so
        // they cannot show up as the current alert in the next test.
        for (const auto& panel : ModalPanel::panelsOnScreen())
            panel->dismissWithClickedButtonIndex(panel->cancelButtonIndex(), false);
        app->queue()->waitUntilAllOperationsAreFinished();
        driver::drain();
        BannerAdClient::waitForFetches();
        if (auto client = OfferWallClient::requestOfferWallClient())
            client->waitForFetches();
        OfferWallClient::resetForTests();
        NotificationCenter::defaultCenter().removeAll();
        Application::shared().setDelegate(nullptr);
        RunLoop::main().reset(std::make_shared<ManualClock>());
        sqlite3_close(app->database());
        files::setDocumentsDirForTests("");
    }

    // Taps a control and lets the push slide end.
    void tapAndSettle(const std::string& text) {
        // A failed assertion here leaves this helper but not the calling test, which goes on.
        // Callers therefore check the screen they expect before they use it.
        ASSERT_TRUE(driver::tapText(text)) << text;
        driver::advance(0.5);
    }
    template <class T>
    std::shared_ptr<T> top() {
        // Yields null when the screen on top is of another type, so asserting the result also
        // checks which screen was opened.
        return std::dynamic_pointer_cast<T>(nav->topViewController());
    }
    // Waits until the web view has finished `loads` pages.
    static void waitForLoads(const std::shared_ptr<WebView>& web, int loads) {
        // The count is a running total for the web view, not the number of pages since the last
        // call. To wait for a second page in the same view pass 2; passing 1 again is already
        // satisfied.
        ASSERT_TRUE(driver::runUntil([&] { return web->finishedLoads() >= loads; })) << "no page finished";
    }
    std::shared_ptr<UserDetails> storedUser() { return Database::getUserDetails(app->database()); }
    // Joins title and message as "Error / Error adding email". A missing part counts as empty, so
    // an alert without a message ends in " / ", while an empty string means that no alert is up.
    std::string alertShown() {
        auto alert = driver::currentAlert();
        return alert ? alert->title().value_or("") + " / " + alert->message().value_or("") : std::string();
    }
    // Looks at the direct subviews only and returns the first wall found, or null when the screen
    // shows none.
    static std::shared_ptr<OfferWallPanel> wallIn(const std::shared_ptr<View>& view) {
        for (const auto& v : view->subviews())
            if (auto panel = std::dynamic_pointer_cast<OfferWallPanel>(v))
                return panel;
        return nullptr;
    }
    // Opens a purchase page and waits until it has loaded.
    std::shared_ptr<MPayViewController> openPurchasePage(const std::string& control = "Credit Card") {
        // The service's purchase end must be set before this call. A redirect belongs to the same
        // load, so after one finished page the web view already stands at the redirect's target.
        // Returns null if another screen opened.
        tapAndSettle(control);
        auto pay = top<MPayViewController>();
        if (pay)
            waitForLoads(pay->webView(), 1);
        return pay;
    }
    // Registers an address through the form and waits for the answer.
    std::shared_ptr<PurchaseViewController> submitAddress(const std::string& address) {
        // Set the service's answer first, because the request follows the tap. The checks are
        // EXPECTs, so the screen is returned even if one fails; null means that the form did not
        // open.
        tapAndSettle("Earn Free Tokens");
        auto earn = top<PurchaseViewController>();
        if (!earn)
            return nullptr;
        EXPECT_TRUE(driver::type(earn->emailTextField(), address));
        EXPECT_TRUE(driver::tapText("Submit"));
        EXPECT_TRUE(driver::runUntil([&] { return !earn->isRegistering(); }));
        return earn;
    }

    testing::TempDir docs;
    TokensService service;
    std::shared_ptr<JestoAppDelegate> app;
    std::shared_ptr<Window> window;
    std::shared_ptr<PurchaseHomeScreenViewController> home;
    std::shared_ptr<NavigationController> nav;
    std::shared_ptr<TabBarController> tabs;
};

// --- the menu

TEST_F(GetTokens, EachControlOfTheMenuOpensItsScreen) {
    EXPECT_EQ(home->title(), "Get Tokens");
    EXPECT_EQ(home->view()->backgroundColor(), (Color{0.565, 0.58, 0.624, 1.0}));
    EXPECT_TRUE(home->earnTokensButton() && home->postOnTwitterButton() && home->toolbar());
    EXPECT_USABLE();

    tapAndSettle("Credit Card");
    ASSERT_TRUE(top<MPayViewController>());
    EXPECT_EQ(top<MPayViewController>()->type(), 0);
    waitForLoads(top<MPayViewController>()->webView(), 1);
    EXPECT_USABLE();
    ASSERT_TRUE(driver::tapBack());
    driver::advance(0.5);

    // The page is not waited for here, so Back is also tried on a purchase screen whose page may
    // still be loading.
    tapAndSettle("PayPal");
    ASSERT_TRUE(top<MPayViewController>());
    EXPECT_EQ(top<MPayViewController>()->type(), 1);
    ASSERT_TRUE(driver::tapBack());
    driver::advance(0.5);

    tapAndSettle("Earn Free Tokens");
    ASSERT_TRUE(top<PurchaseViewController>());
    EXPECT_EQ(top<PurchaseViewController>()->title(), "Earn Tokens");
    EXPECT_USABLE();
    // The layout is checked in three states of this form: untouched, with the field being edited,
    // and after "done" has ended the editing.
    ASSERT_TRUE(driver::tapOutlet("emailTextField"));
    EXPECT_USABLE();
    ASSERT_TRUE(driver::tapText("done"));
    EXPECT_USABLE();
    ASSERT_TRUE(driver::tapBack());
    driver::advance(0.5);

    tapAndSettle("Post On Twitter");
    ASSERT_TRUE(top<PostOnTwitterViewController>());
    // Two means the menu and the Twitter page. A larger number would show that one of the Back
    // taps above left its screen on the stack.
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    waitForLoads(top<PostOnTwitterViewController>()->webView(), 1);
    EXPECT_USABLE();
}

TEST_F(GetTokens, WhyTokensRuleOffersEarnTokens) {
    ASSERT_TRUE(driver::tapText("Why Tokens Rule?"));
    auto alert = driver::currentAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Why Tokens Rule");
    EXPECT_EQ(alert->message(),
              "- No advertisement at the end of the call\n- We won't charge you for calls that aren't picked up!\n"
              "- 24/7 email support\n- No restrictions on how late you can send out calls");
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "OK");
    EXPECT_EQ(alert->buttonTitleAtIndex(1), "Earn Tokens");
    EXPECT_USABLE();

    ASSERT_TRUE(driver::pressAlertButton("OK"));
    driver::advance(0.5);
    EXPECT_EQ(nav->viewControllers().size(), 1u) << "OK only closes the alert";

    // The alert is opened again because pressing OK closed the first one. This time the second
    // button, index 1, must push the earning screen.
    ASSERT_TRUE(driver::tapText("Why Tokens Rule?"));
    ASSERT_TRUE(driver::pressAlertButton("Earn Tokens"));
    driver::advance(0.5);
    EXPECT_TRUE(top<PurchaseViewController>());
}

// --- the purchase page

TEST_F(GetTokens, PurchasePageAddressCarriesTheAccountAndThePaymentChoice) {
    // The purchase page escapes the device id (the other requests take it as it stands).
    app->setDeviceID(std::string("0123 abcd"));
    // The space is what needs escaping, and it must arrive as %20.
    const std::string escapedDevice = "0123%20abcd";
    struct Case {
        const char* control;
        const char* choice;
    } cases[] = {{"Credit Card", "&onlyCredit=1"}, {"PayPal", "&onlyPayPal=1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        auto pay = openPurchasePage(c.control);
        ASSERT_TRUE(pay);
        ASSERT_FALSE(service.targets("/m/").empty());
        // Comparing the whole target fixes the key order as well as the values. For PayPal it
        // reads
        // "/m/?tokenid=TOKEN12345&onlyPayPal=1&deviceID=0123%20abcd&cameFrom=iphone&hideBar=1".
        // The latest request is taken, since the first pass also left one.
        EXPECT_EQ(service.targets("/m/").back(), std::string("/m/?tokenid=") + kTokenID + c.choice +
                                                     "&deviceID=" + escapedDevice + "&cameFrom=iphone&hideBar=1");
        EXPECT_FALSE(pay->activityView()->superview()) << "the busy indicator goes once the page is shown";
        ASSERT_TRUE(driver::tapBack());
        driver::advance(0.5);
    }
    // Any other choice names no payment method.
    EXPECT_EQ(MPayViewController::paymentAddress("T", 7, "D"),
              service.baseUrl() + "/m/?tokenid=T&deviceID=D&cameFrom=iphone&hideBar=1");
    // A token id cannot add keys of its own to the page's query.
    EXPECT_EQ(MPayViewController::paymentAddress("T&onlyPayPal=1", 0, "D"),
              service.baseUrl() + "/m/?tokenid=T%26onlyPayPal%3D1&onlyCredit=1&deviceID=D&cameFrom=iphone&hideBar=1");
}

// A result exists only when the fragment has a tokenid key, even an empty one. The count is read
// like a C integer: " -3x" gives -3, "abc" gives 0 and 99999999999 stops at INT32_MAX, while a
// missing key leaves it unset. A tokenid in the query does not count.
TEST_F(GetTokens, TokenIdAndCountAreReadFromTheFragmentOfTheFinalAddress) {
    struct Case {
        const char* address;
        std::optional<std::string> tokenid;
        std::optional<int32_t> count;
    } cases[] = {
        {"https://h/m/done#numTokens=25&tokenid=NEWTOKEN77", "NEWTOKEN77", 25},
        {"https://h/m/done#numTokens=25&tokenid=", "", 25},
        {"https://h/m/done#numTokens=abc&tokenid=T", "T", 0},
        {"https://h/m/done#numTokens= -3x&tokenid=T", "T", -3},
        {"https://h/m/done#numTokens=99999999999&tokenid=T", "T", INT32_MAX},
        {"https://h/m/done#&tokenid=T", "T", std::nullopt},
        {"https://h/m/done?x=1&tokenid=Q#numTokens=3&tokenid=T", "T", 3},
        {"https://h/m/?tokenid=T&deviceID=D&cameFrom=iphone", std::nullopt, std::nullopt},
        {"https://h/m/#top", std::nullopt, std::nullopt},
        {"https://h/m/done#numTokens=5", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        auto r = MPayViewController::purchaseResultFromAddress(c.address);
        // Both sides must agree on whether there is a result at all. Cases without one end here,
        // before the optional is read.
        ASSERT_EQ(r.has_value(), c.tokenid.has_value());
        if (!r)
            continue;
        EXPECT_EQ(r->tokenid, *c.tokenid);
        EXPECT_EQ(r->numTokens, c.count);
    }
}

TEST_F(GetTokens, FinishedPurchaseSetsTheTokenAndKeepsIt) {
    service.setPurchaseEnd("/m/done#numTokens=25&tokenid=NEWTOKEN77");
    // Starts before the purchase page opens, so it covers the whole purchase. Neither the old nor
    // the new token id may appear in what it collected.
    log::Capture log;
    auto pay = openPurchasePage();
    ASSERT_TRUE(pay);
    waitForLoads(pay->webView(), 1);
    // The fragment is not sent to the server, so the web view's own address is the place to check
    // that it survived the redirect.
    EXPECT_EQ(pay->webView()->request()->url, service.baseUrl() + "/m/done#numTokens=25&tokenid=NEWTOKEN77");
    EXPECT_EQ(app->myUserDetails()->tokenid(), "NEWTOKEN77");
    EXPECT_EQ(app->myUserDetails()->num_tokens(), 25);
    EXPECT_EQ(storedUser()->tokenid(), "NEWTOKEN77") << "bought tokens survive the program ending";
    EXPECT_EQ(storedUser()->num_tokens(), 25);
    EXPECT_EQ(alertShown(), "");
    EXPECT_FALSE(pay->navigationItem()->leftBarButtonItem()) << "a signed-in user needs no done item";
    EXPECT_FALSE(pay->activityView()->superview());
    EXPECT_FALSE(log.contains("NEWTOKEN77")) << log.text();
    EXPECT_FALSE(log.contains(kTokenID)) << log.text();
}

// The count in the fragment is dropped together with the empty token id: the page says 25, but the
// account keeps its 12 tokens and its old id.
TEST_F(GetTokens, EmptyTokenIdAsksToCheckTheMail) {
    service.setPurchaseEnd("/m/done#numTokens=25&tokenid=");
    auto pay = openPurchasePage();
    ASSERT_TRUE(pay);
    EXPECT_EQ(alertShown(), "Error / Check your email for tokenid");
    EXPECT_EQ(app->myUserDetails()->tokenid(), kTokenID);
    EXPECT_EQ(app->myUserDetails()->num_tokens(), 12);
    EXPECT_FALSE(pay->activityView()->superview());
}

TEST_F(GetTokens, PageWithoutFragmentChangesNothing) {
    auto pay = openPurchasePage();
    ASSERT_TRUE(pay);
    EXPECT_EQ(alertShown(), "");
    EXPECT_EQ(app->myUserDetails()->tokenid(), kTokenID);
    EXPECT_EQ(app->myUserDetails()->num_tokens(), 12);
    EXPECT_FALSE(pay->activityView()->superview());
}

TEST_F(GetTokens, TokenFromAnotherHostIsIgnored) {
    auto pay = openPurchasePage();
    ASSERT_TRUE(pay);
    // The same server under another name: not the purchase host.
    const std::string other = "http://localhost:" + std::to_string(service.port());
    // This fragment would set a new token if it came from the purchase host. It is the view's
    // second page, after the form, hence the wait for two loads.
    pay->webView()->loadRequest(URLRequest::requestWithURL(other + "/m/done#numTokens=99&tokenid=EVIL000001"));
    waitForLoads(pay->webView(), 2);
    EXPECT_EQ(app->myUserDetails()->tokenid(), kTokenID);
    EXPECT_EQ(app->myUserDetails()->num_tokens(), 12);
    EXPECT_EQ(alertShown(), "");
    EXPECT_FALSE(pay->activityView()->superview());

    EXPECT_TRUE(MPayViewController::isPurchaseHostAddress(service.baseUrl() + "/m/done#x"));
    // The scheme matches in upper case too, and an address that ends after the port still counts.
    EXPECT_TRUE(MPayViewController::isPurchaseHostAddress("HTTP://127.0.0.1:" + std::to_string(service.port())));
    // The added 0 lengthens the port number, so port 8080 would become 80800. A comparison that
    // only looked for the base address at the start would wrongly accept it.
    EXPECT_FALSE(MPayViewController::isPurchaseHostAddress(service.baseUrl() + "0/m/done"));
    // Everything between "//" and "@" is user information, so the host of this address is
    // evil.example, although the text starts with the base address.
    EXPECT_FALSE(MPayViewController::isPurchaseHostAddress(service.baseUrl() + "@evil.example/m/done"));
    EXPECT_FALSE(MPayViewController::isPurchaseHostAddress("/m/done"));
}

TEST_F(GetTokens, SignedOutBuyerSignsInWithDone) {
    app->setSignedIn(false);
    // Together with the cleared sign-in flag this makes a buyer without an account. Both are set
    // before the page opens, because the screen then shows a done item that a signed-in user does
    // not get.
    app->myUserDetails()->setTokenid(std::string());
    service.setPurchaseEnd("/m/done#numTokens=25&tokenid=NEWTOKEN77");
    auto pay = openPurchasePage();
    ASSERT_TRUE(pay);
    auto done = pay->navigationItem()->leftBarButtonItem();
    ASSERT_TRUE(done);
    EXPECT_EQ(done->title(), "done");
    EXPECT_EQ(done->style(), BarButtonItemStyle::Done);
    done->press();
    EXPECT_TRUE(app->signedIn());
    EXPECT_EQ(app->myUserDetails()->tokenid(), "NEWTOKEN77");
    EXPECT_EQ(app->myUserDetails()->num_tokens(), 25) << "the count stays what the page gave";
    // Gives timed work begun by signing in 1.5 s of the manual clock before the fixture is taken
    // down.
    driver::advance(1.5);
}

// --- Earn Tokens

TEST_F(GetTokens, AddressesTheCheckRefusesSendNothing) {
    // The third address differs from an accepted one only in its capital M, so the check takes
    // lower case letters alone.
    struct Case {
        const char* typed;
        const char* alert;
    } cases[] = {
        {"", "Emtpy Field / Please enter your email address."},
        {"not-an-address", "Invalid Email / Please enter a valid email address."},
        {"Me@example.com", "Invalid Email / Please enter a valid email address."},
    };
    tapAndSettle("Earn Free Tokens");
    auto earn = top<PurchaseViewController>();
    ASSERT_TRUE(earn);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // One screen serves all the cases, so the text of the previous case must go first. The
        // empty case then types nothing.
        driver::clearText(earn->emailTextField());
        if (*c.typed) {
            ASSERT_TRUE(driver::type(earn->emailTextField(), c.typed));
        }
        ASSERT_TRUE(driver::tapText("Submit"));
        EXPECT_EQ(alertShown(), c.alert);
        EXPECT_FALSE(earn->isRegistering());
        // An alert left open would still be the current one and be read as the next case's result.
        ASSERT_TRUE(driver::pressAlertButton("OK"));
    }
    // Without this wait the empty request list could just mean that a queued request had not gone
    // out yet.
    app->queue()->waitUntilAllOperationsAreFinished();
    EXPECT_TRUE(service.targets("/free-tokens-iphone.php").empty());
    EXPECT_EQ(app->myUserDetails()->email().value_or(""), "");
}

TEST_F(GetTokens, EditingShowsADoneItemThatEndsIt) {
    tapAndSettle("Earn Free Tokens");
    auto earn = top<PurchaseViewController>();
    ASSERT_TRUE(earn);
    ASSERT_TRUE(driver::tap(earn->emailTextField()));
    auto done = earn->navigationItem()->rightBarButtonItem();
    ASSERT_TRUE(done);
    EXPECT_EQ(done->title(), "done");
    // Pressing the item must both take the focus from the field and remove the item itself from
    // the bar.
    done->press();
    driver::advance(0.5);
    EXPECT_FALSE(earn->emailTextField()->isFirstResponder());
    EXPECT_FALSE(earn->navigationItem()->rightBarButtonItem());
}

TEST_F(GetTokens, AcceptedAddressIsStoredAndOpensTheWallNowAndOnEveryVisit) {
    service.setAddEmailAnswer("<response><success>1</success></response>");
    // The plus sign is chosen because a query reader may take a bare + for a space. The service
    // must receive the address unchanged.
    auto earn = submitAddress("me+tokens@example.com");
    ASSERT_TRUE(earn);
    EXPECT_EQ(alertShown(), "");
    const auto queries = service.queries("/free-tokens-iphone.php");
    ASSERT_EQ(queries.size(), 1u);
    auto value = [&](const char* key) {
        auto it = queries[0].find(key);
        return it == queries[0].end() ? std::string("<none>") : it->second;
    };
    EXPECT_EQ(value("email"), "me+tokens@example.com");
    EXPECT_EQ(value("tokenid"), kTokenID);
    EXPECT_EQ(value("deviceid"), kDeviceID);
    // Only the length of the verifier is checked, not its content.
    EXPECT_EQ(value("verifier").size(), 32u);

    EXPECT_EQ(earn->email(), "me+tokens@example.com");
    EXPECT_EQ(storedUser()->email(), "me+tokens@example.com");
    EXPECT_FALSE(earn->activityView()->superview());
    auto client = OfferWallClient::requestOfferWallClient();
    auto wall = wallIn(earn->view());
    ASSERT_TRUE(wall);
    EXPECT_EQ(wall->url(), client->pageUrl("wall", "me+tokens@example.com"));

    ASSERT_TRUE(driver::tapBack());
    driver::advance(0.5);
    tapAndSettle("Earn Free Tokens");
    auto again = top<PurchaseViewController>();
    // The second visit must build a new screen. Its wall then comes from the remembered address
    // and not from state left in the first screen.
    ASSERT_TRUE(again && again != earn);
    auto wallAgain = wallIn(again->view());
    ASSERT_TRUE(wallAgain) << "a registered user sees the wall at once";
    EXPECT_EQ(wallAgain->url(), client->pageUrl("wall", "me+tokens@example.com"));
    EXPECT_EQ(client->orientationScreen(), again);
    // Still one request after two visits: the second shows the wall without registering again.
    EXPECT_EQ(service.targets("/free-tokens-iphone.php").size(), 1u);
}

TEST_F(GetTokens, RefusedRegistrationKeepsNothing) {
    struct Case {
        const char* name;
        std::optional<std::string> answer;
    } cases[] = {
        {"refused", "<response><success>0</success></response>"},
        {"no success key", "<response></response>"},
        {"not found", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.setAddEmailAnswer(c.answer);
        auto earn = submitAddress("me@example.com");
        ASSERT_TRUE(earn);
        EXPECT_EQ(alertShown(), "Error / Error adding email");
        ASSERT_TRUE(driver::pressAlertButton("OK"));
        // The address must be gone from three places: the screen, the stored user and the user in
        // memory. One left behind could make the next visit open the wall, as it does for a
        // registered user.
        EXPECT_FALSE(earn->email().has_value());
        EXPECT_EQ(storedUser()->email().value_or(""), "");
        EXPECT_EQ(app->myUserDetails()->email().value_or(""), "") << "a refused address is not remembered";
        EXPECT_FALSE(wallIn(earn->view()));
        EXPECT_FALSE(earn->activityView()->superview());
        ASSERT_TRUE(driver::tapBack());
        driver::advance(0.5);
    }
}

TEST_F(GetTokens, OneRegistrationAtATime) {
    service.setAddEmailAnswer("<response><success>1</success></response>");
    tapAndSettle("Earn Free Tokens");
    auto earn = top<PurchaseViewController>();
    ASSERT_TRUE(earn);
    ASSERT_TRUE(driver::type(earn->emailTextField(), "me@example.com"));
    ASSERT_TRUE(driver::tapText("Submit")) << driver::lastFailure();
    // The result is left unchecked, since it does not matter whether this tap lands. What counts
    // is that the service saw one request.
    driver::tapText("Submit");  // again, while the first is under way
    ASSERT_TRUE(driver::runUntil([&] { return !earn->isRegistering(); }));
    EXPECT_EQ(service.targets("/free-tokens-iphone.php").size(), 1u);
}

TEST_F(GetTokens, NewUserVariantSendsUncheckedAndStoresNothing) {
    service.setAddEmailAnswer("<response><success>1</success></response>");
    auto screen = NewUserPurchaseViewController::initWithNibName(std::string("PurchaseViewController"));
    nav->pushViewController(screen, false);
    EXPECT_FALSE(screen->title().has_value());
    ASSERT_TRUE(driver::tap(screen->emailTextField()));
    EXPECT_TRUE(screen->navigationItem()->leftBarButtonItem());
    EXPECT_FALSE(screen->navigationItem()->rightBarButtonItem());
    ASSERT_TRUE(driver::type(screen->emailTextField(), "Me@Example.com"));
    ASSERT_TRUE(driver::tapText("done")) << driver::lastFailure();
    EXPECT_FALSE(screen->navigationItem()->leftBarButtonItem());
    ASSERT_TRUE(driver::tapText("Submit")) << driver::lastFailure();
    ASSERT_TRUE(driver::runUntil([&] { return !screen->isRegistering(); }));
    EXPECT_EQ(service.targets("/free-tokens-iphone.php").size(), 1u);
    EXPECT_EQ(app->myUserDetails()->email(), "Me@Example.com");
    EXPECT_EQ(storedUser()->email().value_or(""), "");
    EXPECT_TRUE(wallIn(screen->view()));
}

// --- the Twitter page

TEST_F(GetTokens, TwitterPageLoadsWithABusyIndicator) {
    // Held before the tap, because the page is requested when the screen opens and could otherwise
    // finish before the indicator is checked.
    service.holdTwitterPage();
    tapAndSettle("Post On Twitter");
    auto twitter = top<PostOnTwitterViewController>();
    ASSERT_TRUE(twitter);
    EXPECT_EQ(twitter->title(), "Post On Twitter");
    EXPECT_EQ(twitter->view()->backgroundColor(), app->BACKGROUND_COLOR());
    ASSERT_TRUE(twitter->webView());
    EXPECT_EQ(twitter->webView()->frame(), (Rect{0, 0, 320, 372}));
    EXPECT_EQ(twitter->activityView()->superview(), twitter->view()) << "shown while the page loads";
    // Must come before the wait below, which would otherwise see no finished page.
    service.releaseTwitterPage();
    waitForLoads(twitter->webView(), 1);
    EXPECT_FALSE(twitter->activityView()->superview());
    EXPECT_EQ(service.targets("/twitter-share.php"), std::vector<std::string>{"/twitter-share.php?link=1"});
    // Read from the document itself, this shows that the served page is in the view and not just
    // that a load ended.
    EXPECT_EQ(twitter->webView()->stringByEvaluatingJavaScriptFromString("document.title"), "Twitter");
}

}  // namespace
}  // namespace jc
