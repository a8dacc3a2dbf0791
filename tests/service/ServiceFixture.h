// The world of the service tests: a web service on 127.0.0.1 that answers
// each path with what the test says and records every request as it came
// (target exactly as sent, method, body), a small controller standing in as
// the application delegate, a fresh main run loop, an operation queue and a
// temporary documents folder.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "data/records/UserDetails.h"
#include "data/service/AppContext.h"
#include "platform/core/Log.h"
#include "platform/core/OperationQueue.h"
#include "platform/core/RunLoop.h"
#include "support/TempDir.h"

namespace httplib {
class Server;
}

namespace jc::testing {

struct SeenRequest {
    std::string method;
    std::string path;
    std::string target;  // path and query exactly as sent
    std::string body;
    std::string contentType;
    std::string contentLength;
};

class RecordingService {
public:
    using Answer = std::function<std::string(const SeenRequest&)>;

    RecordingService();
    ~RecordingService();
    RecordingService(const RecordingService&) = delete;
    RecordingService& operator=(const RecordingService&) = delete;

    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    void on(const std::string& path, std::string body);
    void on(const std::string& path, Answer answer);

    void clear();  // forgets the requests seen so far
    std::vector<SeenRequest> requests() const;
    std::vector<SeenRequest> requests(const std::string& path) const;
    // The one request to the path; fails the test when there is not exactly one.
    SeenRequest only(const std::string& path) const;

private:
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
    mutable std::mutex m_mutex;
    std::map<std::string, Answer> m_answers;
    std::vector<SeenRequest> m_requests;
};

// Records each fixed handler it is handed, in order.
class TestController : public AppContext {
public:
    std::shared_ptr<OperationQueue> queue() const override { return m_queue; }
    std::shared_ptr<UserDetails> myUserDetails() const override { return details; }
    bool signedIn() const override { return isSignedIn; }
    std::optional<std::string> deviceID() const override { return device; }
    std::optional<std::string> prankID() const override { return callId; }

    void sendPrankLoaded(std::shared_ptr<SendPrank> op) override { record("sendPrankLoaded", op); }
    void getPrankStatusLoaded(std::shared_ptr<GetPrankStatus> op) override {
        record("getPrankStatusLoaded", op);
    }
    void getNumberOfFreePranksLoaded(std::shared_ptr<GetNumberOfFreePranks> op) override {
        record("getNumberOfFreePranksLoaded", op);
    }
    void getDefaultNumberOfPranksLoaded(std::shared_ptr<GetDefaultNumberOfPranks> op) override {
        record("getDefaultNumberOfPranksLoaded", op);
    }
    void connectionCheckerLoaded(std::shared_ptr<ConnectionChecker> op) override {
        record("connectionCheckerLoaded", op);
    }
    void getPrankOptionsLoaded(std::shared_ptr<GetPrankOptions> op) override {
        record("getPrankOptionsLoaded", op);
    }
    void getHistoryPranksLoaded(std::shared_ptr<GetHistoryPranks> op) override {
        record("getHistoryPranksLoaded", op);
    }
    void buyTokensLoaded(std::shared_ptr<BuyTokens> op) override { record("buyTokensLoaded", op); }
    void sharePrankLoaded(std::shared_ptr<SharePrank> op) override { record("sharePrankLoaded", op); }
    void verifyPhoneStep1Loaded(std::shared_ptr<VerifyPhoneStep1> op) override {
        record("verifyPhoneStep1Loaded", op);
    }
    void verifyPhoneStep2Loaded(std::shared_ptr<VerifyPhoneStep2> op) override {
        record("verifyPhoneStep2Loaded", op);
    }
    void loginLoaded(std::shared_ptr<Login> op) override { record("loginLoaded", op); }

    std::shared_ptr<OperationQueue> m_queue = OperationQueue::create(10);
    std::shared_ptr<UserDetails> details = UserDetails::create();
    bool isSignedIn = false;
    std::optional<std::string> device = std::string("0123456789abcdef0123456789abcdef01234567");
    std::optional<std::string> callId;

    std::vector<std::string> handled;     // handler names in the order they ran
    std::shared_ptr<void> lastOperation;  // what the last handler received

    // The last operation handed to a fixed handler, as its class.
    template <class Op>
    std::shared_ptr<Op> last() const {
        return std::static_pointer_cast<Op>(lastOperation);
    }

private:
    void record(const char* name, std::shared_ptr<void> op) {
        EXPECT_TRUE(RunLoop::main().isMainThread()) << name;
        handled.emplace_back(name);
        lastOperation = std::move(op);
    }
};

class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Queues the operation and runs the main loop until `handled` grew.
    void run(const std::shared_ptr<Operation>& op);
    // Runs the main loop until the predicate holds (fails after 10 s).
    void waitFor(const std::function<bool()>& predicate);
    // Points the service address at a port nobody listens on.
    void refuseConnections();

    // md5 of the text, lower case: what a verifier of that text must be.
    static std::string verifierOf(const std::string& text);

    // Keeps the requests' diagnostics out of the test output; a test may
    // capture the log itself.
    log::Capture quiet;
    TempDir documents;
    RecordingService service;
    std::shared_ptr<TestController> controller = std::make_shared<TestController>();
};

}  // namespace jc::testing
