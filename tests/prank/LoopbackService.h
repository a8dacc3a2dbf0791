// A stand-in for the web service on 127.0.0.1: answers each path with what
// the test says, records every request, and points the program's service and
// web-site addresses at itself while it lives.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "support/LoopbackServer.h"

namespace jc::testing {

struct RecordedRequest {
    std::string path;
    std::map<std::string, std::string> query;  // decoded values
    std::string target;                         // path and query as sent
};

class LoopbackService {
public:
    using Answer = std::function<std::string(const RecordedRequest&)>;

    LoopbackService();
    ~LoopbackService();
    LoopbackService(const LoopbackService&) = delete;
    LoopbackService& operator=(const LoopbackService&) = delete;

    std::string baseUrl() const;
    // The body a path answers with; paths without an answer get 404.
    void on(const std::string& path, Answer answer);
    void on(const std::string& path, const std::string& body);
    // Answers handed out in turn; the last one repeats.
    void onSequence(const std::string& path, std::vector<std::string> bodies);

    std::vector<RecordedRequest> requests(const std::string& path) const;
    size_t count(const std::string& path) const;

private:
    void answer(const LoopbackServer::Request& req, LoopbackServer::Reply& res);

    mutable std::mutex m_mutex;
    std::map<std::string, Answer> m_answers;
    LoopbackServer m_server;
};

}  // namespace jc::testing
