#include "LoopbackService.h"

#include <httplib.h>

#include <chrono>
#include <cstdlib>

namespace jc::testing {

LoopbackService::LoopbackService() : m_server(std::make_unique<httplib::Server>()) {
    m_server->Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
        RecordedRequest r;
        r.path = req.path;
        r.target = req.target;
        for (const auto& [k, v] : req.params)
            r.query[k] = v;
        // Answers run under the lock, so a sequence hands out each body once.
        std::lock_guard lock(m_mutex);
        m_requests.push_back(r);
        auto it = m_answers.find(req.path);
        if (it == m_answers.end()) {
            res.status = 404;
            return;
        }
        res.set_content(it->second(r), "text/xml");
    });
    m_port = m_server->bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    while (!m_server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    setenv("JESTOCALL_SERVICE_URL", baseUrl().c_str(), 1);
    setenv("JESTOCALL_SITE_URL", baseUrl().c_str(), 1);
}

LoopbackService::~LoopbackService() {
    m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
    unsetenv("JESTOCALL_SERVICE_URL");
    unsetenv("JESTOCALL_SITE_URL");
}

std::string LoopbackService::baseUrl() const { return "http://127.0.0.1:" + std::to_string(m_port); }

void LoopbackService::on(const std::string& path, Answer answer) {
    std::lock_guard lock(m_mutex);
    m_answers[path] = std::move(answer);
}

void LoopbackService::on(const std::string& path, const std::string& body) {
    on(path, [body](const RecordedRequest&) { return body; });
}

void LoopbackService::onSequence(const std::string& path, std::vector<std::string> bodies) {
    auto state = std::make_shared<std::pair<std::vector<std::string>, size_t>>(std::move(bodies), 0);
    on(path, [state](const RecordedRequest&) {
        auto& [list, next] = *state;
        if (list.empty())
            return std::string();
        const std::string& body = list[std::min(next, list.size() - 1)];
        ++next;
        return body;
    });
}

std::vector<RecordedRequest> LoopbackService::requests(const std::string& path) const {
    std::lock_guard lock(m_mutex);
    std::vector<RecordedRequest> out;
    for (const auto& r : m_requests)
        if (r.path == path)
            out.push_back(r);
    return out;
}

size_t LoopbackService::count(const std::string& path) const { return requests(path).size(); }

}  // namespace jc::testing
