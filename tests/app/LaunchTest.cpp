// The controller's launch, terms, layouts, option refresh, free-token label
// and the sign-in switch, on the UI model with the manual clock and the
// service on loopback.
#include <gtest/gtest.h>

#include "ServiceStub.h"
#include "app/JestoAppDelegate.h"
#include "app/PrankViewController.h"
#include "clients/BannerAdClient.h"
#include "clients/OfferWallClient.h"
#include "data/Database.h"
#include "data/service/GetNumberOfFreePranks.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TestDriver.h"
#include "support/TempDir.h"
#include "support/Usability.h"

#include <sqlite3.h>

#include <cstdio>

namespace jc {
namespace {

// The wall clock given to each controller; the stored refresh times in the weekly test are counted
// back from it.
constexpr int64_t kNow = 1700000000;
// A list with a single option, whose short name pizza is what the refresh test later looks for in
// the store.
const char* kOptions =
    "<prankoptions><prankoption><shortname>pizza</shortname><title>Pizza</title><catname>Classic</catname>"
    "<imagepath>/image.php?f=p.jpg</imagepath></prankoption></prankoptions>";


// Runs a real controller against a temporary store, a local service and a clock that moves when
// told to. The usual order is seed(), launch(), settle(), then advance() for animations. Some
// tests call TearDown() and SetUp() themselves to launch again; the directory and the service's
// request record survive that, since they are members of the fixture.
class Launch : public ::testing::Test {
protected:
    void SetUp() override {
        files::setDocumentsDirForTests(docs.path());
        RunLoop::main().reset(std::make_shared<ManualClock>());
        Application::shared().resetForTests();
        // Keeps the exit status in the fixture, where a test can tell a requested end from none at
        // all.
        Application::shared().setTerminateHandler([this](int status) { exitStatus = status; });
        service.on("/connection_checker.php", "1");
        service.on("/get-free-pranks-num.php", "<response><number>3</number></response>");
        service.on("/get-constants-txt.php", "3");
        service.on("/get-prank-options-list-iphone.php", kOptions);
    }
    void TearDown() override {
        // Queued requests and ad fetches are finished before the run loop, the observers and the
        // delegate are cleared, so work from this launch does not meet state set up for the next.
        // The controller is null when a test ends right after its own SetUp(), hence the check.
        if (controller && controller->queue())
            controller->queue()->waitUntilAllOperationsAreFinished();
        BannerAdClient::waitForFetches();
        OfferWallClient::resetForTests();
        RunLoop::main().reset(std::make_shared<ManualClock>());
        NotificationCenter::defaultCenter().removeAll();
        Application::shared().setDelegate(nullptr);
        Application::shared().resetForTests();
        controller.reset();
        files::setDocumentsDirForTests("");
    }

    // The store as an earlier run left it.
    void seed(bool accepted, std::optional<std::string> tokenid = std::nullopt, bool verified = false, int64_t eid = 0,
              bool cachedOption = false) {
        // The directory outlives a TearDown() and SetUp() pair, so the store of the previous round
        // is deleted to start again from the defaults.
        std::remove(docs.file("jesto.sqlite").c_str());
        Database::createdEditableCopyOfDatabaseIfNeeded("jesto.sqlite");
        auto h = Database::initializedDatabase();
        if (accepted)
            Database::setUserHasAcceptedTermsTrue(h);
        if (verified)
            Database::setVerified(h);
        auto user = Database::getUserDetails(h);
        user->setTokenid(tokenid);
        // The condition is whether the optional holds a value, not whether the text is empty: a
        // token of "" still gets 12 tokens and an email, which gives the signed-out test an
        // account with leftovers.
        user->setNum_tokens(tokenid ? 12 : 0);
        user->setEmail(tokenid ? std::optional<std::string>("me@example.com") : std::nullopt);
        Database::setUserDetails(h, user);
        // Zero means leave the refresh time as the new store has it.
        if (eid)
            Database::updateEID(h, eid);
        // One stored option is enough to make the cache count as full in the refresh test.
        if (cachedOption) {
            auto o = std::make_shared<PrankOption>();
            o->setShortname(std::string("cached"));
            o->setTitle(std::string("Cached"));
            o->setCatname(std::string("Classic"));
            Database::setPrankOptions(h, {o});
        }
        sqlite3_close(h);
    }

    // The wall clock and the delegate are in place before the launch call, because the weekly
    // check and the lookups through Application happen from there on.
    void launch() {
        controller = JestoAppDelegate::create();
        controller->setWallClock([] { return kNow; });
        Application::shared().setDelegate(controller);
        controller->applicationDidFinishLaunching(Application::shared());
    }
    // Lets the queued requests finish and their handlers run.
    void settle() {
        // Waiting comes first, so the results are already posted when the run loop is drained.
        // There is one wait, so a request queued by a handler during the drain needs another
        // settle().
        controller->queue()->waitUntilAllOperationsAreFinished();
        RunLoop::main().drain();
    }
    size_t count(const std::string& path) { return service.count(path); }
    std::shared_ptr<AlertView> topAlert() { return std::dynamic_pointer_cast<AlertView>(ModalPanel::topPanel()); }
    // The controllers whose views stand in the window, bottom first.
    template <class T>
    std::shared_ptr<T> shown() {
        // Gives the first controller of the wanted type from the bottom up, or null; views without
        // a controller of that type are passed over.
        for (auto& v : controller->window()->subviews())
            if (auto vc = std::dynamic_pointer_cast<T>(v->viewController()))
                return vc;
        return nullptr;
    }
    std::shared_ptr<View> cover() {
        // The cover has no accessor, so it is recognised as the image view that fills the window
        // below the top 20 points. Null means it has been removed.
        for (auto& v : controller->window()->subviews())
            if (auto iv = std::dynamic_pointer_cast<ImageView>(v); iv && iv->frame() == Rect{0, 20, 320, 460})
                return iv;
        return nullptr;
    }
    // Reads through a database handle of its own, so the result is what was written to the store
    // and not what the controller holds in memory.
    std::shared_ptr<UserDetails> storedUser() {
        auto h = Database::initializedDatabase();
        auto user = Database::getUserDetails(h);
        sqlite3_close(h);
        return user;
    }
    bool storedAccepted() {
        auto h = Database::initializedDatabase();
        bool accepted = Database::initializeLocalVariablesFromDatabase(h);
        sqlite3_close(h);
        return accepted;
    }

    // Declared first and so destroyed last, after the controller and the service that may still
    // use the directory.
    testing::TempDir docs;
    testing::ServiceStub service;
    std::shared_ptr<JestoAppDelegate> controller;
    std::optional<int> exitStatus;
};

// Nothing is seeded, so the launch creates the store itself and finds the terms not accepted.
TEST_F(Launch, NewUserIsAskedTheTermsAndTheCountWaitsForAccept) {
    launch();
    ASSERT_FALSE(service.servicePaths().empty());
    EXPECT_EQ(service.servicePaths().front(), "/connection_checker.php") << "answered before the launch goes on";
    auto alert = topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Terms of Service");
    ASSERT_TRUE(alert->message());
    EXPECT_TRUE(alert->message()->starts_with("By pressing 'accept':\nI acknowledge"));
    // The opening words and the length in bytes together pin the text, so an edit to the terms
    // that changes its length has to change this number too.
    EXPECT_EQ(alert->message()->size(), 727u);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "Decline");
    EXPECT_EQ(alert->buttonTitleAtIndex(1), "Accept");
    settle();
    EXPECT_USABLE();
    EXPECT_EQ(count("/get-free-pranks-num.php"), 1u) << "only the launch's own count";
    EXPECT_EQ(count("/get-constants-txt.php"), 1u);
    // The service's answer 1 to the connection check becomes connected, and the body 3 of the
    // constants request is kept as text.
    EXPECT_TRUE(controller->connected());
    EXPECT_EQ(controller->defaultNumberOfPranks(), "3");
    ASSERT_TRUE(cover());
    EXPECT_EQ(cover()->alpha(), 1.0) << "the cover stays until the answer";
    // Five seconds is well past the one-second fade, which shows that the cover waits for the
    // answer and not for time.
    RunLoop::main().advance(5);
    EXPECT_TRUE(cover());
}

TEST_F(Launch, DeclineEndsTheProgramWithStatusZeroAndStoresNothing) {
    launch();
    ASSERT_TRUE(driver::pressAlertButton("Decline"));
    EXPECT_EQ(exitStatus, 0);
    EXPECT_FALSE(storedAccepted());
}

TEST_F(Launch, AcceptStoresItSendsTheSecondCountAndFadesTheCover) {
    launch();
    settle();
    ASSERT_TRUE(driver::pressAlertButton("Accept"));
    EXPECT_FALSE(exitStatus);
    EXPECT_TRUE(storedAccepted());
    settle();
    EXPECT_EQ(count("/get-free-pranks-num.php"), 2u);
    // The pointer is kept because cover() can no longer find the view once it is gone. The fade
    // lasts one second: partly transparent at 0.5, off the window at 1.0.
    auto c = cover();
    ASSERT_TRUE(c);
    RunLoop::main().advance(0.5);
    EXPECT_GT(c->alpha(), 0.0);
    EXPECT_LT(c->alpha(), 1.0);
    RunLoop::main().advance(0.5);
    EXPECT_EQ(c->superview(), nullptr);
}

// Signing out writes the whole account record; the acceptance must be in it.
TEST_F(Launch, AcceptedTermsStayAcceptedAfterTheRecordIsWrittenWhole) {
    // Signed in with the terms still open, so one launch can both accept and sign out.
    seed(false, "TOKEN12345");
    launch();
    settle();
    ASSERT_TRUE(driver::pressAlertButton("Accept"));
    RunLoop::main().advance(1.0);
    ASSERT_TRUE(driver::tapText("Logout"));
    RunLoop::main().advance(1.0);
    EXPECT_FALSE(controller->signedIn());
    EXPECT_TRUE(storedAccepted());
    settle();
    // There is no seed() before the second launch, so it reads the very store the first one wrote.
    TearDown();
    SetUp();
    launch();
    EXPECT_FALSE(topAlert()) << "the terms are asked only once";
}

TEST_F(Launch, OwnedGoodsTheHostReportsAreLoggedAtLaunch) {
    service.on("/offerwall/goods", "<goods><item><id>g1</id><name>Gold hat</name><price>2</price></item></goods>");
    seed(true);
    // The capture has to exist before the launch, as the line is logged while launch() runs.
    log::Capture captured;
    launch();
    EXPECT_TRUE(captured.contains("Owned good: g1 Gold hat (2 points)")) << captured.text();
}

TEST_F(Launch, AcceptedBeforeAsksNothingAndSendsEveryStartRequest) {
    seed(true);
    launch();
    EXPECT_FALSE(topAlert());
    settle();
    auto paths = service.servicePaths();
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(paths.front(), "/connection_checker.php");
    EXPECT_EQ(count("/get-free-pranks-num.php"), 2u);
    EXPECT_EQ(count("/get-constants-txt.php"), 1u);
    EXPECT_EQ(count("/get-prank-options-list-iphone.php"), 0u) << "an unverified account never refreshes";
    // One connection check, two free-token counts and one constants request make four, so nothing
    // else was asked of the service. Ad and offer-wall requests are not in this list.
    EXPECT_EQ(paths.size(), 4u);
    RunLoop::main().advance(1.0);
    EXPECT_FALSE(cover());
}

TEST_F(Launch, SignedOutShowsTheCallingStackAlone) {
    // An absent token and an empty one must both read as signed out; signing out stores the empty
    // form.
    for (auto tokenid : {std::optional<std::string>(), std::optional<std::string>("")}) {
        seed(true, tokenid);
        launch();
        EXPECT_FALSE(controller->signedIn());
        EXPECT_FALSE(shown<TabBarController>());
        auto stack = shown<NavigationController>();
        ASSERT_TRUE(stack);
        EXPECT_EQ(stack->viewControllers().front(), controller->prankViewController());
        settle();
        TearDown();
        SetUp();
    }
}

TEST_F(Launch, SignedInShowsTheThreeTabs) {
    seed(true, "TOKEN12345");
    launch();
    EXPECT_TRUE(controller->signedIn());
    auto tabs = shown<TabBarController>();
    ASSERT_TRUE(tabs);
    ASSERT_EQ(tabs->viewControllers().size(), 3u);
    EXPECT_EQ(tabs->selectedIndex(), 0);
    const char* titles[] = {"Prank", "Get Tokens", "History"};
    for (int i = 0; i < 3; ++i) {
        auto item = tabs->viewControllers()[i]->tabBarItem();
        EXPECT_EQ(item->title(), titles[i]);
        EXPECT_EQ(item->tag(), i);
        EXPECT_TRUE(item->image()) << titles[i];
    }
    auto prankStack = std::dynamic_pointer_cast<NavigationController>(tabs->viewControllers()[0]);
    ASSERT_TRUE(prankStack);
    EXPECT_EQ(prankStack->viewControllers().front(), controller->prankViewController());
    EXPECT_EQ(controller->listenNavigationController()->tabBarItem()->title(), "Listen");
    // Listen has a tab item with tag 3 although the bar holds three stacks tagged 0 to 2.
    EXPECT_EQ(controller->listenNavigationController()->tabBarItem()->tag(), 3);
}

// One row of the refresh table: the account and cache to seed, the time of the last refresh in
// seconds, and whether the launch should ask for the list.
struct RefreshCase {
    const char* name;
    bool verified;
    int64_t eid;
    bool cachedOption;
    bool refreshes;
};

TEST_F(Launch, WeeklyOptionRefreshBoundaries) {
    // A week is 7 * 24 * 3600 = 604800 seconds and the comparison is strict: an age of 604800
    // keeps the cache, 604801 refreshes it. An empty cache refreshes a verified account even
    // though its last refresh was 10 seconds ago, and an unverified account is left alone despite
    // its empty cache.
    const RefreshCase cases[] = {
        {"unverified, empty cache", false, 0, false, false},
        {"verified, empty cache", true, kNow - 10, false, true},
        {"verified, full cache, exactly a week", true, kNow - 604800, true, false},
        {"verified, full cache, a week and a second", true, kNow - 604801, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        seed(true, std::nullopt, c.verified, c.eid, c.cachedOption);
        // The service keeps counting across the rounds of this loop, so each row is judged by the
        // difference.
        size_t before = count("/get-prank-options-list-iphone.php");
        launch();
        settle();
        EXPECT_EQ(count("/get-prank-options-list-iphone.php") - before, c.refreshes ? 1u : 0u);
        auto h = controller->database();
        // A refresh moves the stored time to the wall clock; without one the seeded value must be
        // untouched.
        EXPECT_EQ(Database::getEID(h), c.refreshes ? kNow : c.eid);
        if (c.refreshes) {
            auto target = service.targets("/get-prank-options-list-iphone.php").back();
            // Checks just the first digit. The times in play, 1699999990, 1699395199 and kNow, all
            // begin with 1, while an unset time of 0 would not match.
            EXPECT_NE(target.find("eid=1"), std::string::npos) << target;
            bool stored = false;
            for (auto& o : Database::getPrankOptions(h))
                stored |= o->shortname() == "pizza";
            EXPECT_TRUE(stored);
        }
        TearDown();
        SetUp();
    }
}

TEST_F(Launch, FreeTokenLabelFollowsTheCount) {
    seed(true);
    launch();
    settle();
    // The label and the count can differ. An unclosed answer with the number 4 leaves 4 as the
    // count but shows No connection, because the parse failed; an empty answer shows the same with
    // a count of 0. There is no singular form, so one token reads 1 free tokens.
    struct Case {
        std::string answer;
        const char* label;
        int32_t left;
    } cases[] = {
        {"<r><number>3</number></r>", "3 free tokens", 3},
        {"<r><number>1</number></r>", "1 free tokens", 1},
        {"<r><number>0</number></r>", "No free tokens", 0},
        {"<r><number>-1</number></r>", "No connection", -1},
        {"<r><number>4</number>", "No connection", 4},  // does not parse
        {"", "No connection", 0},
    };
    auto label = controller->prankViewController()->numberOfFreeTokensLabel();
    ASSERT_TRUE(label);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        service.on("/get-free-pranks-num.php", c.answer);
        controller->queue()->addOperation(GetNumberOfFreePranks::init());
        settle();
        EXPECT_EQ(label->text(), c.label);
        EXPECT_EQ(controller->freePranksLeft(), c.left);
    }
    // Without a request the label follows the count alone, and -1 is the value that shows No
    // connection.
    for (auto [left, text] : {std::pair{2, "2 free tokens"}, {0, "No free tokens"}, {-1, "No connection"}}) {
        controller->setFreePranksLeft(left);
        controller->updateFreePranksLeftLabel();
        EXPECT_EQ(label->text(), text);
    }
}

TEST_F(Launch, SignOutClearsOnlyTheTokenTheCountAndTheEmail) {
    seed(true, "TOKEN12345", true, kNow, true);
    {
        // The phone number and PIN go in through a handle that is closed before the launch, so the
        // controller reads them with the rest of the account.
        auto h = Database::initializedDatabase();
        Database::setPhoneNumber(h, std::string("5551234567"));
        Database::setPin(h, 4321);
        sqlite3_close(h);
    }
    launch();
    auto tabs = shown<TabBarController>();
    ASSERT_TRUE(tabs);
    auto oldScreen = controller->prankViewController();
    controller->logout();
    EXPECT_FALSE(controller->signedIn());
    auto user = storedUser();
    // Token and email are stored as empty text, not removed, while the terms, verification, phone
    // number and PIN come through the whole-record write unchanged.
    EXPECT_EQ(user->tokenid(), "");
    EXPECT_EQ(user->email(), "");
    EXPECT_EQ(user->num_tokens(), 0);
    EXPECT_TRUE(user->user_has_accepted_terms());
    EXPECT_TRUE(user->verified());
    EXPECT_EQ(user->phone_number(), "5551234567");
    EXPECT_EQ(user->pin(), 4321);
    EXPECT_NE(controller->prankViewController(), oldScreen);
    EXPECT_EQ(tabs->view()->superview(), nullptr);
    auto stack = shown<NavigationController>();
    ASSERT_TRUE(stack);
    EXPECT_EQ(stack->viewControllers().front(), controller->prankViewController());
    // The flip is recorded on the window as soon as logout() returns and is cleared when its one
    // second has passed.
    EXPECT_EQ(controller->window()->transition().kind, ViewTransition::FlipFromRight);
    RunLoop::main().advance(1.0);
    EXPECT_EQ(controller->window()->transition().kind, ViewTransition::None);
}

// The new stack's view is first laid out inside the flip; it must come out
// as usable as one built outside an animation.
TEST_F(Launch, AfterSigningOutTheCallingScreenCanBeUsed) {
    seed(true, "TOKEN12345");
    launch();
    settle();
    RunLoop::main().advance(1.0);
    ASSERT_TRUE(driver::tapText("Logout"));
    RunLoop::main().advance(1.0);
    ASSERT_FALSE(controller->signedIn());
    auto stack = shown<NavigationController>();
    ASSERT_TRUE(stack);
    // A bar laid out at the full window width shows that the flip did not leave the new stack with
    // an unfinished size.
    EXPECT_EQ(stack->navigationBar()->frame().width, 320);
    ASSERT_TRUE(driver::isShowing("JESTOCALL")) << driver::dumpTree();
    // A finger at the centre of each control reaches that control.
    auto reached = [this](const std::string& text) {
        auto v = driver::findByText(text);
        // Missing text and a control without area both count as out of reach, since neither has a
        // centre to touch.
        if (!v || v->bounds().width <= 0 || v->bounds().height <= 0)
            return false;
        const Rect b = v->bounds();
        const Point centre = v->convertPointToView({b.x + b.width / 2, b.y + b.height / 2}, controller->window().get());
        auto hit = controller->window()->hitTest(centre);
        // The control itself (or a part of it), or the row that holds the label.
        for (auto h = hit; h; h = h->superview())
            if (h == v)
                return true;
        // The touch may also land on something that contains the label, but the climb ends at the
        // table row. The comparison comes before the row test, so the row itself is accepted,
        // while a hit on the table or the background behind it is not.
        for (auto up = v->superview(); up; up = up->superview()) {
            if (up == hit)
                return true;
            if (std::dynamic_pointer_cast<TableViewCell>(up))
                return false;
        }
        return false;
    };
    EXPECT_TRUE(reached("Login")) << driver::dumpTree();
    EXPECT_TRUE(reached("Choose Prank")) << driver::dumpTree();
    ASSERT_TRUE(driver::tapText("Login")) << driver::dumpTree();
    RunLoop::main().advance(1.0);
    EXPECT_EQ(stack->viewControllers().size(), 2u) << "the sign-in screen is pushed";
    // Going back leaves the calling screen alone on the stack, so the count of 2 after the chooser
    // again means one push.
    ASSERT_TRUE(driver::tapBack());
    RunLoop::main().advance(1.0);
    ASSERT_TRUE(driver::tapText("Choose Prank")) << driver::dumpTree();
    RunLoop::main().advance(1.0);
    EXPECT_EQ(stack->viewControllers().size(), 2u) << "the chooser is pushed";
}

TEST_F(Launch, SignInFromACallingScreenWithNothingPushedRebuildsEveryScreen) {
    seed(true);
    launch();
    auto oldStack = shown<NavigationController>();
    ASSERT_TRUE(oldStack);
    // Just the root is on the stack, the case in which the pop done by login() has nothing to
    // remove.
    ASSERT_EQ(oldStack->viewControllers().size(), 1u);
    auto oldScreen = controller->prankViewController();
    auto oldHistory = controller->historyViewController();
    controller->login();
    EXPECT_TRUE(controller->signedIn());
    EXPECT_EQ(oldStack->viewControllers().size(), 1u) << "a pop at the root does nothing";
    EXPECT_NE(controller->prankViewController(), oldScreen);
    EXPECT_NE(controller->historyViewController(), oldHistory);
    EXPECT_EQ(oldStack->view()->superview(), nullptr);
    auto tabs = shown<TabBarController>();
    ASSERT_TRUE(tabs);
    EXPECT_EQ(tabs->viewControllers().size(), 3u);
    EXPECT_EQ(controller->window()->transition().kind, ViewTransition::FlipFromRight);
}

TEST_F(Launch, SignInWhileSignedInReplacesTheTabBar) {
    seed(true, "TOKEN12345");
    launch();
    auto oldTabs = shown<TabBarController>();
    ASSERT_TRUE(oldTabs);
    // The old bar must leave the window as the new one comes in, or two would lie on top of each
    // other.
    controller->login();
    auto tabs = shown<TabBarController>();
    ASSERT_TRUE(tabs);
    EXPECT_NE(tabs, oldTabs);
    EXPECT_EQ(oldTabs->view()->superview(), nullptr);
}

}  // namespace
}  // namespace jc
