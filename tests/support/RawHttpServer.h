// A bare HTTP/1.1 server on 127.0.0.1 on a free port for tests that need an
// answer no well-behaved server gives: a body that trickles, never ends or
// inflates, or a count of the connections clients opened. The handler writes
// the raw answer bytes itself and says whether the connection stays open for
// the next request.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace jc::testing {

class RawHttpServer {
public:
    class Exchange {
    public:
        std::string target;  // path and query as sent
        // False once the client went or the server stops.
        bool send(std::string_view bytes);
        bool stopping() const;

    private:
        friend class RawHttpServer;
        Exchange(int fd, const RawHttpServer& server) : m_fd(fd), m_server(server) {}
        int m_fd;
        const RawHttpServer& m_server;
    };
    using Handler = std::function<bool(Exchange&)>;

    explicit RawHttpServer(Handler handler);
    ~RawHttpServer();
    RawHttpServer(const RawHttpServer&) = delete;
    RawHttpServer& operator=(const RawHttpServer&) = delete;

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
    int acceptedConnections() const { return m_accepted.load(); }
    int requestCount() const { return m_requests.load(); }

    // A whole 200 answer with a length; `headers` are further lines, each ending in "\r\n".
    static std::string answer(std::string_view body, std::string_view headers = "");
    // The bytes in the gzip format.
    static std::string gzip(std::string_view bytes);

private:
    void acceptLoop();
    void serve(int fd);

    Handler m_handler;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_accepted{0};
    std::atomic<int> m_requests{0};
    std::thread m_acceptor;
    std::mutex m_mutex;
    std::vector<int> m_fds;
    std::vector<std::thread> m_connections;
};

}  // namespace jc::testing
