#include "LoopbackService.h"

#include <algorithm>
#include <memory>

namespace jc::testing {

namespace {
RecordedRequest recorded(const LoopbackServer::Request& req) {
    RecordedRequest r;
    r.path = req.path;
    r.target = req.target;
    for (const auto& [k, v] : req.params)
        r.query[k] = v;
    return r;
}
}  // namespace

LoopbackService::LoopbackService()
    : m_server([this](const auto& req, auto& res) { answer(req, res); }, LoopbackServer::Methods::Get) {}

LoopbackService::~LoopbackService() = default;

std::string LoopbackService::baseUrl() const { return m_server.baseUrl(); }

void LoopbackService::answer(const LoopbackServer::Request& req, LoopbackServer::Reply& res) {
    // Answers run under the lock, so a sequence hands out each body once.
    std::lock_guard lock(m_mutex);
    auto it = m_answers.find(req.path);
    if (it == m_answers.end()) {
        res.status = 404;
        return;
    }
    res.send(it->second(recorded(req)), "text/xml");
}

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
    std::vector<RecordedRequest> out;
    for (const auto& r : m_server.requests(path))
        out.push_back(recorded(r));
    return out;
}

size_t LoopbackService::count(const std::string& path) const { return requests(path).size(); }

}  // namespace jc::testing
