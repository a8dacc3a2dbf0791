// A controller with a calling screen, a window and a store on a temporary
// folder, a service on loopback and the manual clock: the world of one prank.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "LoopbackService.h"
#include "app/JestoAppDelegate.h"
#include "app/PrankViewController.h"
#include "platform/core/Files.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Switch.h"
#include "platform/ui/Window.h"
#include "support/TempDir.h"

namespace jc::testing {

inline std::string sendAnswer(const std::string& cid, int number) {
    return "<response><cid>" + cid + "</cid><number>" + std::to_string(number) + "</number></response>";
}

inline std::string statusAnswer(const std::string& status, const std::string& mp3 = "none",
                                const std::string& share = "") {
    return "<response><historyprank><title>Service title</title><phone>5551234567</phone>"
           "<timestamp>1700000000</timestamp><mp3path>" +
           mp3 + "</mp3path><shareurl>" + share + "</shareurl><status>" + status +
           "</status></historyprank></response>";
}

inline const char kNoRecord[] = "<response></response>";

// The alert on top of the screen, if an alert is on top.
inline std::shared_ptr<AlertView> topAlert() { return std::dynamic_pointer_cast<AlertView>(ModalPanel::topPanel()); }

// Closes every alert on screen without choosing a button.
inline void dismissAlerts() {
    for (const auto& panel : ModalPanel::panelsOnScreen())
        if (std::dynamic_pointer_cast<AlertView>(panel))
            panel->dismissWithClickedButtonIndex(panel->cancelButtonIndex(), false);
}

class PrankRoad : public ::testing::Test {
protected:
    void SetUp() override {
        files::setDocumentsDirForTests(docs.path());
        RunLoop::main().reset(std::make_shared<ManualClock>());
        app = JestoAppDelegate::create();
        Application::shared().setDelegate(app);
        app->setQueue(OperationQueue::create(10));
        window = Window::create();
        app->setWindow(window);
        Database::createdEditableCopyOfDatabaseIfNeeded("jesto.sqlite");
        app->setDatabase(Database::initializedDatabase());
        app->setMyUserDetails(Database::getUserDetails(app->database()));
        app->setDeviceID(std::string("0123456789abcdef0123456789abcdef01234567"));
        app->setConnected(true);
        calling = PrankViewController::initWithNibName(std::nullopt);
        calling->setRecord(Switch::create());
        calling->setNumberOfFreeTokensLabel(Label::create());
        app->setPrankViewController(calling);
        nav = NavigationController::initWithRootViewController(calling);
        app->setPrankNavigationController(nav);
        app->setActivityView(ActivityIndicatorView::initWithActivityIndicatorStyle(ActivityIndicatorStyle::Gray));
        window->addSubview(nav->view());
        window->makeKeyAndVisible();
        auto option = PrankOption::create();
        option->setTitle(std::string("Pizza Guy"));
        option->setShortname(std::string("pizzaguy"));
        option->setImagePath(std::string("image.php?image=thumbs/pizzaguy.gif"));
        app->setCurrentPrankOption(option);
    }

    void TearDown() override {
        settle();
        app->queue()->waitUntilAllOperationsAreFinished();
        // Panels live in the application's overlay window: none may reach the next test.
        for (const auto& panel : ModalPanel::panelsOnScreen())
            panel->dismissWithClickedButtonIndex(0, false);
        Application::shared().setDelegate(nullptr);
        sqlite3_close(app->database());
        app->setDatabase(nullptr);
        RunLoop::main().reset(std::make_shared<ManualClock>());
        files::setDocumentsDirForTests("");
    }

    // Runs the loop until no request is under way and nothing is posted.
    void settle() {
        // A hand-back is posted before its operation counts as finished, so
        // once the queue is idle one more turn with nothing to do settles it.
        for (int i = 0; i < 1000; ++i) {
            app->queue()->waitUntilAllOperationsAreFinished();
            if (RunLoop::main().processPending() == 0 && app->queue()->operationCount() == 0)
                return;
        }
    }

    // Sends and follows the road until the send answer has been judged.
    void send(int rec = 0, const std::string& phone = "(555) 123-4567") {
        app->sendPrank("pizzaguy", phone, std::string(), rec);
        settle();
    }

    // The next poll tick and its answer.
    void poll() {
        RunLoop::main().advance(2.0);
        settle();
    }

    std::string sheetTitle() const {
        auto sheet = app->prankingActionSheet();
        return sheet && sheet->isVisible() ? sheet->title().value_or("") : std::string();
    }

    // The alert on top, "title / message", or empty.
    std::string alertShown() const {
        auto alert = topAlert();
        if (!alert)
            return {};
        return alert->title().value_or("") + " / " + alert->message().value_or("");
    }

    void expectIdle() const {
        EXPECT_FALSE(app->isSendingPrank());
        EXPECT_FALSE(app->bufferTimer() && app->bufferTimer()->isValid());
        EXPECT_FALSE(app->prankStatusTimer() && app->prankStatusTimer()->isValid());
        EXPECT_EQ(sheetTitle(), "");
        EXPECT_FALSE(app->activityView()->superview());
    }

    TempDir docs;
    LoopbackService service;
    std::shared_ptr<JestoAppDelegate> app;
    std::shared_ptr<Window> window;
    std::shared_ptr<PrankViewController> calling;
    std::shared_ptr<NavigationController> nav;
};

}  // namespace jc::testing
