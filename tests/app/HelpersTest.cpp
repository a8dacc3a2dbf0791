// The controller's helpers and secondary handlers: preview playback, the
// purchase, verification and share answers.
#include <gtest/gtest.h>

#include "ServiceStub.h"
#include "app/JestoAppDelegate.h"
#include "clients/BannerAdClient.h"
#include "clients/OfferWallClient.h"
#include "data/Database.h"
#include "data/service/BuyTokens.h"
#include "data/service/SharePrank.h"
#include "data/service/VerifyPhoneStep1.h"
#include "data/service/VerifyPhoneStep2.h"
#include "platform/core/Files.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/web/WebView.h"
#include "screens/VerifyPhoneView.h"
#include "support/TempDir.h"

#include <sqlite3.h>

namespace jc {
namespace {

// Launches the real app delegate against a stub service and a temporary documents folder, then
// hands each test a controller with its launch work done and no panel showing. Tests set the
// stub's answer, call a handler, let it settle and read the alert or the stored record.
class Helpers : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes before any database call, so that the editable copy is made in the temporary
        // folder.
        files::setDocumentsDirForTests(docs.path());
        RunLoop::main().reset(std::make_shared<ManualClock>());
        Application::shared().resetForTests();
        // The answer has to be in place before the launch below, which may ask for it.
        service.on("/connection_checker.php", "1");
        // Accepted before, so the launch shows no alert of its own.
        Database::createdEditableCopyOfDatabaseIfNeeded("jesto.sqlite");
        auto h = Database::initializedDatabase();
        Database::setUserHasAcceptedTermsTrue(h);
        sqlite3_close(h);
        controller = JestoAppDelegate::create();
        Application::shared().setDelegate(controller);
        controller->applicationDidFinishLaunching(Application::shared());
        settle();
        // Whatever panels the launch did raise are cleared here, so takeAlert() sees only those a
        // test causes.
        while (auto panel = ModalPanel::topPanel())
            panel->dismissWithClickedButtonIndex(0, false);
    }
    // Work is drained before state is taken down: operations and fetches end first, then the run
    // loop and the shared objects are reset. The application gives up its delegate before the test
    // drops its own pointer, so the controller is not left registered there.
    void TearDown() override {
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
    // The order matters: operations on the queue finish first, and the drain then runs what they
    // left for the main run loop. It is a single pass, so an operation queued during the drain is
    // not waited for.
    void settle() {
        controller->queue()->waitUntilAllOperationsAreFinished();
        RunLoop::main().drain();
    }
    // The alert on top as "title / message", or "" when none; dismisses it.
    std::string takeAlert() {
        // A panel that is not an AlertView also gives "" and stays on top. A missing title or
        // message counts as empty text, so the " / " is present whenever there was an alert, and
        // "" can only mean that none was found.
        auto alert = std::dynamic_pointer_cast<AlertView>(ModalPanel::topPanel());
        if (!alert)
            return "";
        std::string text = alert->title().value_or("") + " / " + alert->message().value_or("");
        EXPECT_EQ(alert->numberOfButtons(), 1);
        EXPECT_EQ(alert->buttonTitleAtIndex(0), "OK");
        alert->dismissWithClickedButtonIndex(0, false);
        return text;
    }
    // Counts the web views directly under the window; each successful cast adds 1 and each failed
    // one 0.
    int playerViews() {
        int n = 0;
        for (auto& v : controller->window()->subviews())
            n += std::dynamic_pointer_cast<WebView>(v) != nullptr;
        return n;
    }

    // Declared first and so destroyed last: the folder outlives the service and the controller,
    // which may still use files in it.
    testing::TempDir docs;
    testing::ServiceStub service;
    std::shared_ptr<JestoAppDelegate> controller;
};

// Covers both ways to have nothing to play: no option at all, and an option whose short name is
// empty. Both give the same alert and create no player.
TEST_F(Helpers, PreviewNeedsAnOptionWithAShortName) {
    controller->previewCurrentlySelectedPrank();
    EXPECT_EQ(takeAlert(), "Error / No prank option is selected.");
    auto option = std::make_shared<PrankOption>();
    option->setShortname(std::string());
    controller->setCurrentPrankOption(option);
    controller->previewCurrentlySelectedPrank();
    EXPECT_EQ(takeAlert(), "Error / No prank option is selected.");
    EXPECT_EQ(playerViews(), 0);
    EXPECT_FALSE(controller->playerView());
}

TEST_F(Helpers, EachPreviewStartsANewPlayerOfTheOptionsAudio) {
    auto option = std::make_shared<PrankOption>();
    option->setShortname(std::string("pizza"));
    controller->setCurrentPrankOption(option);
    controller->previewCurrentlySelectedPrank();
    // The pointer keeps the first player alive after it is replaced. Its superview can then be
    // checked, and the second player cannot turn up at the same address and compare equal.
    auto first = controller->playerView();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->frame(), (Rect{0, 0, 1, 1}));
    EXPECT_EQ(first->audioURL(), service.baseUrl() + "/sarchive/pizza.mp3");
    controller->previewCurrentlySelectedPrank();
    auto second = controller->playerView();
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->superview(), controller->window());
    EXPECT_EQ(second->audioURL(), service.baseUrl() + "/sarchive/pizza.mp3");
    EXPECT_EQ(first->superview(), nullptr) << "the earlier preview stops";

    option->setShortname(std::string("two words"));  // no address can be formed
    controller->previewCurrentlySelectedPrank();
    // A preview that cannot form its address leaves the player of the one before in place.
    EXPECT_EQ(controller->playerView(), second);
}

// Shows how finely the answers are told apart. An empty answer and the bare word "Error" count as
// a connection failure, "Error: card declined" as a refused purchase, and "Errors!", which merely
// starts with the same letters, raises no alert.
TEST_F(Helpers, PurchaseAnswers) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "Error / There was an error connecting to the server."},
        {"Error", "Error / There was an error connecting to the server."},
        {"Error: card declined", "Error / There was an error purchasing tokens."},
        {"Success: 25 tokens", "Success / Successfully purchased."},
        {"Sorry!", ""},
        {"Errors!", ""},
        {"Something else entirely", ""},
    };
    for (const auto& [answer, alert] : cases) {
        SCOPED_TRACE(answer);
        service.on("/iPhone/buy-tokens.php", answer);
        controller->buyTokens();
        settle();
        EXPECT_EQ(takeAlert(), alert);
    }
    // One request for each of the seven answers: an error neither repeats the purchase nor blocks
    // the next one.
    auto body = service.targets("/iPhone/buy-tokens.php");
    EXPECT_EQ(body.size(), std::size(cases));
}

// All cases run on one controller in order, and the state is checked once at the end. Only the
// first answer carries a numeric status, 100; the seven after it are errors, text or nothing, so
// finding PIN 100 at the end also shows that they did not overwrite it.
TEST_F(Helpers, VerificationStepOneAnswers) {
    auto screen = VerifyPhoneView::initWithNibName(std::string("VerifyPhoneView"));
    // The controller's own screen, made at launch.
    const std::pair<std::string, std::string> cases[] = {
        {"<r><status>100</status></r>", ""},
        {"<r><error>99</error></r>", "Error / Error sending phone number."},
        {"<r><error>1</error></r>", "Error / Verification error."},
        {"<r><error>2</error></r>", "Error / Missing fields."},
        {"<r><error>10</error></r>", "Error / Invalid verifier key."},
        {"<r><error>20</error></r>", "Error / This number is already verified."},
        {"<r><status>abc</status></r>", "Error / Error sending phone number."},
        {"", "Error / Error sending phone number."},
    };
    for (const auto& [answer, alert] : cases) {
        SCOPED_TRACE(answer);
        service.on("/verify-phone.php", answer);
        controller->verifyPhoneStep1("5551234567");
        settle();
        EXPECT_EQ(takeAlert(), alert);
    }
    auto h = Database::initializedDatabase();
    auto user = Database::getUserDetails(h);
    sqlite3_close(h);
    EXPECT_EQ(user->phone_number(), "5551234567");
    EXPECT_EQ(user->pin(), 100) << "only a PIN above 99 is stored";
    EXPECT_EQ(controller->phone_number(), "5551234567");
    // The record written whole later carries what the store holds.
    EXPECT_EQ(controller->myUserDetails()->phone_number(), "5551234567");
    // Checks the copy in memory as well as the database: if it lagged behind, writing the whole
    // record later would put old values back.
    EXPECT_EQ(controller->myUserDetails()->pin(), 100);
}

// The status is matched as exact text: "01" and " 1" would both read as the number 1, yet neither
// verifies the user. The refused values come first, because nothing in the test clears the
// verified mark once it is set.
TEST_F(Helpers, VerificationStepTwoEndsOnlyOnOneOrTwenty) {
    for (std::string status : {"2", "01", " 1", ""}) {
        SCOPED_TRACE(status);
        service.on("/verify-phone.php", "<r><status>" + status + "</status></r>");
        controller->verifyPhoneStep2("5551234567");
        settle();
        auto h = Database::initializedDatabase();
        EXPECT_FALSE(Database::getUserDetails(h)->verified());
        sqlite3_close(h);
    }
    for (std::string status : {"1", "20"}) {
        SCOPED_TRACE(status);
        // Read anew in each round and held, so the old screen stays alive and the new one cannot
        // reuse its address. In the round for "20" the user is verified already, so it is the
        // changed screen that shows the answer was acted on.
        auto oldScreen = controller->prankViewController();
        service.on("/verify-phone.php", "<r><status>" + status + "</status></r>");
        controller->verifyPhoneStep2("5551234567");
        settle();
        auto h = Database::initializedDatabase();
        EXPECT_TRUE(Database::getUserDetails(h)->verified());
        sqlite3_close(h);
        EXPECT_TRUE(controller->myUserDetails()->verified());
        EXPECT_NE(controller->prankViewController(), oldScreen) << "the screens are built anew";
    }
}

// The word alone is not enough: "Success:" with nothing after it is reported as an error, while
// "Success: shared" is accepted. An empty answer gets the same alert as an explicit failure.
TEST_F(Helpers, ShareAnswers) {
    const std::pair<std::string, std::string> cases[] = {
        {"Success:", "Error / There was an error sharing prank."},
        {"Success: shared", "Prank Shared / Prank has been shared."},
        {"Failure: nope", "Error / There was an error sharing prank."},
        {"", "Error / There was an error sharing prank."},
    };
    for (const auto& [answer, alert] : cases) {
        SCOPED_TRACE(answer);
        service.on("/API/iPhone/", answer);
        controller->sharePrank("share");
        settle();
        EXPECT_EQ(takeAlert(), alert);
    }
}

}  // namespace
}  // namespace jc
