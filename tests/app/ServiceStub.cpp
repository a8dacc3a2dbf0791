/*
 * Answers loopback requests from a table of callbacks keyed by path, while the whole target with
 * its query is handed to the callback. Tests fill the table through on() as requests arrive
 * through answer(), so m_mutex guards it. The counting methods read the server's own record
 * instead.
 */
#include "ServiceStub.h"

namespace jc::testing {

// The server is the last member, so the table and its mutex exist before the first request and
// outlive the server.
ServiceStub::ServiceStub()
    : m_server([this](const auto& req, auto& res) { answer(req, res); },
               LoopbackServer::Methods::GetAndPost, {"JESTOCALL_ADS_URL", "JESTOCALL_OFFERWALL_URL"}) {}

ServiceStub::~ServiceStub() = default;

std::string ServiceStub::baseUrl() const { return m_server.baseUrl(); }

void ServiceStub::answer(const LoopbackServer::Request& req, LoopbackServer::Reply& res) {
    std::function<std::string(const std::string&)> answer;
    {
        // The callback is copied under the lock and run after its release, so it may itself call
        // on() without a deadlock.
        std::lock_guard lock(m_mutex);
        auto it = m_answers.find(req.path);
        if (it != m_answers.end())
            answer = it->second;
    }
    if (answer)
        res.send(answer(req.target), "text/plain");
    else
        res.status = 404;
}

void ServiceStub::on(const std::string& path, std::string body) {
    on(path, [body = std::move(body)](const std::string&) { return body; });
}

void ServiceStub::on(const std::string& path, std::function<std::string(const std::string&)> answer) {
    std::lock_guard lock(m_mutex);
    // Assignment replaces an earlier answer, so a test can change a path between requests.
    m_answers[path] = std::move(answer);
}

std::vector<std::string> ServiceStub::servicePaths() const {
    std::vector<std::string> paths;
    for (const auto& r : m_server.requests())
        if (!r.path.starts_with("/ads/") && !r.path.starts_with("/offerwall/"))
            paths.push_back(r.path);
    return paths;
}

std::vector<std::string> ServiceStub::targets(const std::string& path) const {
    std::vector<std::string> out;
    for (const auto& r : m_server.requests(path))
        out.push_back(r.target);
    return out;
}

size_t ServiceStub::count(const std::string& path) const { return targets(path).size(); }

}  // namespace jc::testing
