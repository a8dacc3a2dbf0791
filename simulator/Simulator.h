// jestocall-simulator: the simulated service on cpp-httplib, with its
// scenarios, its request log and the control endpoints, which answer only on
// loopback:
//   POST /_control/scenario?name=NAME[&endpoint=PATH][&count=N][&delay_ms=MS]
//        adds a scenario (name "normal" clears them all); count limits it to
//        the next N matching requests
//   POST /_control/reset                    the seeded state, no scenarios
//   POST /_control/advance?seconds=S        moves the service's clock on
//   POST /_control/account?tokenid=T&tokens=N  makes or sets an account
//   GET  /_control/state                    accounts, counters, scenarios (JSON)
//   GET  /_control/captcha?tokenid=T        the code of the token id's captcha
//   GET  /_control/requests[?path=PATH]     the received requests (JSON lines)
//
// Scenarios: never-connect and no-recording (calls placed from then on),
// refuse-2, refuse-3, refuse-10, refuse-20, refuse-30, refuse-31, refuse-50
// (the send request), no-fill (the banner ad), and for any endpoint (all of
// them when none is named): slow (answers after delay_ms, default --slow-ms),
// empty (an empty answer), malformed (broken XML), down (503, no body).
#pragma once

#include "Config.h"
#include "Service.h"
#include "State.h"

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace jc::sim {

// One request as it came, kept for tests. Card numbers keep their last four
// digits and verification numbers are masked; everything else stands as sent.
struct ReceivedRequest {
    double time = 0;
    std::string remoteAddr, method, path, rawQuery, contentType, body;
    Query query;
    Query form;  // the body's pairs when it is a form
    int status = 0;

    std::string toJson() const;
};

class Simulator {
public:
    explicit Simulator(Config config);
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Binds and serves on a thread of its own; false with the reason when the
    // address cannot be bound or a start-up scenario is unknown.
    bool start(std::string& error);
    void stop();

    int port() const { return m_port; }
    std::string baseUrl() const;
    State& state() { return m_state; }

    bool addScenario(const std::string& name, const std::string& path, int count, int delayMs, std::string& error);
    void clearScenarios();
    std::vector<std::string> scenarios() const;

    std::vector<ReceivedRequest> received(const std::string& path = "") const;
    void clearReceived();

private:
    struct Rule {
        std::string name, path;
        int remaining = 0;  // 0: no limit
        int delayMs = 0;
    };
    struct Decision {
        std::string failure;  // "", "down", "empty" or "malformed"
        int delayMs = 0;
        ScenarioFlags flags;
    };

    Decision decide(const std::string& path);
    void serve(const void* req, void* res);
    void control(const Request& request, Response& response);
    void record(const ReceivedRequest& r);
    void logLine(const ReceivedRequest& r, size_t bytes, double ms);
    void sleepMs(int ms) const;

    Config m_config;
    State m_state;
    Service m_service;
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    std::atomic<bool> m_stopping{false};
    int m_port = 0;

    mutable std::mutex m_rulesMutex;
    std::vector<Rule> m_rules;

    mutable std::mutex m_logMutex;
    std::deque<ReceivedRequest> m_received;
    int m_requestLogFd = -1;
    int m_logFd = 2;
};

}  // namespace jc::sim
