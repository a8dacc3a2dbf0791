// A launched controller (store on a temporary folder, manual clock) against a
// service on 127.0.0.1 that records every request and answers the ones the
// verification and card screens make as each test says. Shared by the tests
// of those screens.
#pragma once

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "app/JestoAppDelegate.h"
#include "clients/BannerAdClient.h"
#include "clients/OfferWallClient.h"
#include "data/Database.h"
#include "platform/core/Files.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "support/LoopbackServer.h"
#include "support/TempDir.h"

namespace jc::formtest {

using RecordedRequest = jc::testing::LoopbackServer::Request;

class FormService {
public:
    std::string baseUrl() const { return m_server.baseUrl(); }

    // The body of the answers to a path; unset paths answer 404.
    void setAnswer(const std::string& path, std::string body) {
        std::lock_guard lock(m_mutex);
        m_answers[path] = std::move(body);
    }
    // Verification answers by step ("1" or "2").
    void setVerifyAnswer(const std::string& step, std::string body) {
        std::lock_guard lock(m_mutex);
        m_verify[step] = std::move(body);
    }
    std::vector<RecordedRequest> requests(const std::string& path) const { return m_server.requests(path); }
    std::vector<RecordedRequest> verifyRequests(const std::string& step) const {
        std::vector<RecordedRequest> out;
        for (auto& r : requests("/verify-phone.php"))
            if (r.param("step") == step)
                out.push_back(r);
        return out;
    }

private:
    void answer(const RecordedRequest& req, jc::testing::LoopbackServer::Reply& res) {
        std::lock_guard lock(m_mutex);
        if (req.path == "/verify-phone.php") {
            auto it = m_verify.find(req.param("step"));
            res.send(it == m_verify.end() ? std::string() : it->second, "text/xml");
            return;
        }
        auto it = m_answers.find(req.path);
        if (it == m_answers.end()) {
            res.status = 404;
            return;
        }
        res.send(it->second, "text/plain");
    }

    mutable std::mutex m_mutex;
    std::map<std::string, std::string> m_answers{
        {"/connection_checker.php", "1"},
        {"/get-free-pranks-num.php", "<response><number>3</number></response>"},
        {"/get-constants-txt.php", "3"},
    };
    std::map<std::string, std::string> m_verify;
    jc::testing::LoopbackServer m_server{[this](const auto& req, auto& res) { answer(req, res); },
                                         jc::testing::LoopbackServer::Methods::GetAndPost,
                                         {"JESTOCALL_ADS_URL", "JESTOCALL_OFFERWALL_URL"}};
};

// The controller launched with the terms accepted and a number in the store.
class LaunchedController : public ::testing::Test {
protected:
    void SetUp() override { launch(std::nullopt); }
    void TearDown() override {
        settle();
        for (const auto& panel : ModalPanel::panelsOnScreen())
            panel->dismissWithClickedButtonIndex(0, false);
        BannerAdClient::waitForFetches();
        OfferWallClient::resetForTests();
        RunLoop::main().reset(std::make_shared<ManualClock>());
        NotificationCenter::defaultCenter().removeAll();
        Application::shared().setDelegate(nullptr);
        Application::shared().resetForTests();
        // The controller keeps the store open for the program's life.
        sqlite3_close(controller->database());
        controller.reset();
        files::setDocumentsDirForTests("");
    }

    void launch(const std::optional<std::string>& storedNumber) {
        files::setDocumentsDirForTests(docs.path());
        RunLoop::main().reset(std::make_shared<ManualClock>());
        Application::shared().resetForTests();
        Database::createdEditableCopyOfDatabaseIfNeeded("jesto.sqlite");
        auto h = Database::initializedDatabase();
        Database::setUserHasAcceptedTermsTrue(h);
        if (storedNumber)
            Database::setPhoneNumber(h, storedNumber);
        sqlite3_close(h);
        controller = JestoAppDelegate::create();
        Application::shared().setDelegate(controller);
        controller->applicationDidFinishLaunching(Application::shared());
        settle();
        RunLoop::main().advance(1.0);  // the launch cover fades out
        settle();
    }

    // Runs the loop until no request is under way and nothing is posted; the
    // clock stays where it is.
    void settle() {
        for (int i = 0; i < 1000; ++i) {
            controller->queue()->waitUntilAllOperationsAreFinished();
            if (RunLoop::main().processPending() == 0 && controller->queue()->operationCount() == 0)
                break;
        }
    }

    std::shared_ptr<UserDetails> storedUser() {
        auto h = Database::initializedDatabase();
        auto user = Database::getUserDetails(h);
        sqlite3_close(h);
        return user;
    }

    static std::string alertShown() {
        auto alert = std::dynamic_pointer_cast<AlertView>(ModalPanel::topPanel());
        return alert ? alert->title().value_or("") + " / " + alert->message().value_or("") : std::string();
    }

    static void closeAlert() {
        if (auto panel = ModalPanel::topPanel())
            panel->dismissWithClickedButtonIndex(0, false);
    }

    jc::testing::TempDir docs;
    FormService service;
    std::shared_ptr<JestoAppDelegate> controller;
};

}  // namespace jc::formtest
