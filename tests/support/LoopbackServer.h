// An HTTP server on 127.0.0.1 on a free port that records every request,
// answers through the handler it is given and points the program's service,
// site, secure and development addresses at itself while it lives.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
}

namespace jc::testing {

class LoopbackServer {
public:
    struct Request {
        std::string method, path, body;
        std::multimap<std::string, std::string> params;  // decoded query and form values
        std::string target;                              // path and query as sent
        std::string query;                               // the part of the target after '?'
        std::multimap<std::string, std::string> headers;
        std::string param(const std::string& key) const;
        std::string header(const std::string& name) const;
    };
    // Without a content type the answer has no body (an unset path's 404).
    struct Reply {
        int status = 200;
        std::string body, contentType;
        std::string location;  // a redirect with `status`
        void send(std::string content, std::string type) {
            body = std::move(content);
            contentType = std::move(type);
        }
        void redirect(std::string to, int code) {
            location = std::move(to);
            status = code;
        }
    };
    using Handler = std::function<void(const Request&, Reply&)>;

    enum class Methods { Get, GetAndPost };

    // `moreVariables` names further addresses to point here.
    explicit LoopbackServer(Handler handler, Methods methods = Methods::GetAndPost,
                            const std::vector<std::string>& moreVariables = {});
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    int port() const { return m_port; }

    // Copies of the requests so far, in arrival order.
    std::vector<Request> requests() const;
    std::vector<Request> requests(const std::string& path) const;

private:
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
    Handler m_handler;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_savedVariables;
    mutable std::mutex m_mutex;
    std::vector<Request> m_requests;
};

}  // namespace jc::testing
