#include "ServiceStub.h"

#include <httplib.h>

#include <cstdlib>

namespace jc::testing {

namespace {
const char* kAddressVariables[] = {"JESTOCALL_SERVICE_URL", "JESTOCALL_SITE_URL", "JESTOCALL_DEV_URL",
                                   "JESTOCALL_SECURE_URL", "JESTOCALL_ADS_URL", "JESTOCALL_OFFERWALL_URL"};
}

ServiceStub::ServiceStub() : m_server(std::make_unique<httplib::Server>()) {
    auto handler = [this](const httplib::Request& req, httplib::Response& res) {
        std::function<std::string(const std::string&)> answer;
        {
            std::lock_guard lock(m_mutex);
            m_requests.emplace_back(req.path, req.target);
            auto it = m_answers.find(req.path);
            if (it != m_answers.end())
                answer = it->second;
        }
        if (answer)
            res.set_content(answer(req.target), "text/plain");
        else
            res.status = 404;
    };
    m_server->Get(".*", handler);
    m_server->Post(".*", handler);
    m_port = m_server->bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    while (!m_server->is_running())
        std::this_thread::yield();
    for (const char* name : kAddressVariables)
        setenv(name, baseUrl().c_str(), 1);
}

ServiceStub::~ServiceStub() {
    m_server->stop();
    m_thread.join();
    for (const char* name : kAddressVariables)
        unsetenv(name);
}

std::string ServiceStub::baseUrl() const { return "http://127.0.0.1:" + std::to_string(m_port); }

void ServiceStub::on(const std::string& path, std::string body) {
    on(path, [body = std::move(body)](const std::string&) { return body; });
}

void ServiceStub::on(const std::string& path, std::function<std::string(const std::string&)> answer) {
    std::lock_guard lock(m_mutex);
    m_answers[path] = std::move(answer);
}

std::vector<std::string> ServiceStub::servicePaths() const {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> paths;
    for (const auto& [path, target] : m_requests)
        if (!path.starts_with("/ads/") && !path.starts_with("/offerwall/"))
            paths.push_back(path);
    return paths;
}

std::vector<std::string> ServiceStub::targets(const std::string& path) const {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> out;
    for (const auto& [p, target] : m_requests)
        if (p == path)
            out.push_back(target);
    return out;
}

size_t ServiceStub::count(const std::string& path) const { return targets(path).size(); }

}  // namespace jc::testing
