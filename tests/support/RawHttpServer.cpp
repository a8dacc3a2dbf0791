/*
 * Takes loopback connections on one thread and gives each accepted one a thread of its own, which
 * cuts the incoming bytes into request heads and passes each to the handler as an Exchange. The
 * handler answers through Exchange::send, and its return value decides whether the loop reads
 * another request from the same connection. All threads watch m_stopping: the destructor sets it,
 * then shuts the sockets down so that blocked calls return, and joins the threads before it closes
 * the connections' descriptors.
 */
#include "support/RawHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

namespace jc::testing {

bool RawHttpServer::Exchange::send(std::string_view bytes) {
    while (!bytes.empty()) {
        if (m_server.m_stopping.load())
            return false;
        // The call may take only part of the bytes, so the loop sends the rest. MSG_NOSIGNAL turns
        // a write to a closed connection into an error return instead of a SIGPIPE that would end
        // the test process.
        ssize_t n = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool RawHttpServer::Exchange::stopping() const { return m_server.m_stopping.load(); }

std::string RawHttpServer::answer(std::string_view body, std::string_view headers) {
    std::string out = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
    out += headers;
    out += "\r\n";
    out += body;
    return out;
}

std::string RawHttpServer::gzip(std::string_view bytes) {
    z_stream z{};
    // Window bits of 15 plus 16 ask zlib for a gzip header and trailer instead of its own wrapper.
    deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    // Sized to the worst case so that one deflate call with Z_FINISH can write the whole stream.
    std::string out(deflateBound(&z, bytes.size()) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

RawHttpServer::RawHttpServer(Handler handler) : m_handler(std::move(handler)) {
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port; getsockname reads the choice back for url().
    addr.sin_port = 0;
    ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(m_listen, 64);
    socklen_t len = sizeof addr;
    ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    m_acceptor = std::thread([this] { acceptLoop(); });
}

RawHttpServer::~RawHttpServer() {
    m_stopping.store(true);
    ::shutdown(m_listen, SHUT_RDWR);
    // Once the acceptor has ended, no thread adds to m_fds or m_connections any more.
    m_acceptor.join();
    ::close(m_listen);
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(m_mutex);
        for (int fd : m_fds)
            ::shutdown(fd, SHUT_RDWR);
        threads.swap(m_connections);
    }
    for (auto& t : threads)
        t.join();
    // Closed after the joins, so no descriptor number can be reused while serve still works with
    // it.
    for (int fd : m_fds)
        ::close(fd);
}

void RawHttpServer::acceptLoop() {
    for (;;) {
        int fd = ::accept(m_listen, nullptr, nullptr);
        if (fd < 0 || m_stopping.load()) {
            if (fd >= 0)
                ::close(fd);
            return;
        }
        ++m_accepted;
        std::lock_guard lock(m_mutex);
        m_fds.push_back(fd);
        m_connections.emplace_back([this, fd] { serve(fd); });
    }
}

void RawHttpServer::serve(int fd) {
    std::string buffer;
    char chunk[4096];
    for (;;) {
        size_t end;
        while ((end = buffer.find("\r\n\r\n")) == std::string::npos) {
            ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0)
                return;
            buffer.append(chunk, static_cast<size_t>(n));
        }
        // Requests with bodies are not needed here: a head is a request.
        std::string head = buffer.substr(0, end);
        // Bytes after the blank line stay in the buffer, as they may begin the next request.
        buffer.erase(0, end + 4);
        size_t sp = head.find(' ');
        size_t sp2 = head.find(' ', sp + 1);
        Exchange exchange(fd, *this);
        // For "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, so six characters from 4 give
        // "/a?b=1".
        exchange.target = head.substr(sp + 1, sp2 - sp - 1);
        ++m_requests;
        if (!m_handler(exchange) || m_stopping.load()) {
            ::shutdown(fd, SHUT_RDWR);
            return;
        }
    }
}

}  // namespace jc::testing
