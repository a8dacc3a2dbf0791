/*
 * Answers requests by path from a table the tests fill, and rebuilds the record of requests from
 * the server's own log. The server calls answer, possibly for several requests at once, so the
 * table is read and changed under one mutex; onSequence keeps its place under a lock of its own.
 */
#include "LoopbackService.h"

#include <algorithm>
#include <memory>

namespace jc::testing {

namespace {
RecordedRequest recorded(const LoopbackServer::Request& req) {
    RecordedRequest r;
    r.path = req.path;
    r.target = req.target;
    // A key sent twice keeps its last value.
    for (const auto& [k, v] : req.params)
        r.query[k] = v;
    return r;
}
}  // namespace

// The server is the last member declared, so the table and its mutex exist before it can call in
// and outlive it.
LoopbackService::LoopbackService()
    : m_server([this](const auto& req, auto& res) { answer(req, res); }, LoopbackServer::Methods::Get) {}

LoopbackService::~LoopbackService() = default;

std::string LoopbackService::baseUrl() const { return m_server.baseUrl(); }

void LoopbackService::answer(const LoopbackServer::Request& req, LoopbackServer::Reply& res) {
    // An answer runs outside the lock, so one that waits holds up no other.
    Answer answer;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_answers.find(req.path);
        if (it == m_answers.end()) {
            res.status = 404;
            return;
        }
        // A copy, so that the entry may be replaced while this answer runs.
        answer = it->second;
    }
    res.send(answer(recorded(req)), "text/xml");
}

void LoopbackService::on(const std::string& path, Answer answer) {
    std::lock_guard lock(m_mutex);
    m_answers[path] = std::move(answer);
}

void LoopbackService::on(const std::string& path, const std::string& body) {
    on(path, [body](const RecordedRequest&) { return body; });
}

void LoopbackService::onSequence(const std::string& path, std::vector<std::string> bodies) {
    struct State {
        std::mutex mutex;
        std::vector<std::string> list;
        size_t next = 0;
    };
    // Shared, because the function is copied for each request and the copies must advance one
    // position.
    auto state = std::make_shared<State>();
    state->list = std::move(bodies);
    // Each body is handed out once, whichever threads ask.
    on(path, [state](const RecordedRequest&) {
        std::lock_guard lock(state->mutex);
        auto& list = state->list;
        auto& next = state->next;
        if (list.empty())
            return std::string();
        // With two bodies, calls get index 0, 1, 1 and so on.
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
