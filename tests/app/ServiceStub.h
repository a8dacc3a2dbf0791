// The web service on 127.0.0.1 for the controller's tests: answers each path
// with what the test set, records every request in order, and points the
// program's addresses (service, site, development host, ads, offer wall) at
// itself while it lives.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "support/LoopbackServer.h"

namespace jc::testing {

class ServiceStub {
public:
    ServiceStub();
    ~ServiceStub();
    ServiceStub(const ServiceStub&) = delete;
    ServiceStub& operator=(const ServiceStub&) = delete;

    std::string baseUrl() const;
    // A path answers with the body; unknown paths get an empty 404.
    void on(const std::string& path, std::string body);
    void on(const std::string& path, std::function<std::string(const std::string& target)> answer);

    // Paths (without the query) of the service's own requests, in arrival
    // order; the ad and offer-wall hosts' requests are left out.
    std::vector<std::string> servicePaths() const;
    // Every request target (path and query) to a path.
    std::vector<std::string> targets(const std::string& path) const;
    size_t count(const std::string& path) const;

private:
    void answer(const LoopbackServer::Request& req, LoopbackServer::Reply& res);

    mutable std::mutex m_mutex;
    std::map<std::string, std::function<std::string(const std::string&)>> m_answers;
    LoopbackServer m_server;
};

}  // namespace jc::testing
