// How the simulator takes connections: many fresh ones at once, each served
// on its first try, and several requests on one kept-alive connection.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <optional>
#include <thread>

#include "SimulatorFixture.h"

namespace jc::sim::testing {
namespace {

int connectTo(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval limit{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool sendAll(int fd, const std::string& s) {
    size_t done = 0;
    while (done < s.size()) {
        ssize_t n = ::send(fd, s.data() + done, s.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// One answer read off the connection (head and a body of Content-Length bytes);
// its status line, or none when the connection ended first.
std::optional<std::string> readAnswer(int fd, std::string& pending) {
    char buf[4096];
    auto fill = [&] {
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            return false;
        pending.append(buf, size_t(n));
        return true;
    };
    size_t headEnd;
    while ((headEnd = pending.find("\r\n\r\n")) == std::string::npos)
        if (!fill())
            return std::nullopt;
    std::string head = pending.substr(0, headEnd);
    size_t length = 0;
    if (auto at = head.find("Content-Length: "); at != std::string::npos)
        length = std::stoul(head.substr(at + 16));
    while (pending.size() < headEnd + 4 + length)
        if (!fill())
            return std::nullopt;
    pending.erase(0, headEnd + 4 + length);
    return head.substr(0, head.find("\r\n"));
}

const std::string kRequest = "GET /connection_checker.php HTTP/1.1\r\nHost: 127.0.0.1\r\n";

TEST_F(SimulatorTest, ManyFreshConnectionsAtOnceAreEachServedOnTheirFirstTry) {
    // A connection the listening queue had no room for is dropped by the
    // system and tried again a second later: its sender counts a retransmission.
    for (int count : {10, 64}) {
        std::atomic<bool> go{false};
        std::vector<std::string> statuses(static_cast<size_t>(count));
        std::vector<unsigned> retransmits(static_cast<size_t>(count), 0);
        std::vector<std::thread> clients;
        for (int i = 0; i < count; ++i) {
            clients.emplace_back([&, i] {
                while (!go.load())
                    std::this_thread::yield();
                int fd = connectTo(sim->port());
                if (fd < 0)
                    return;
                std::string pending;
                if (sendAll(fd, kRequest + "Connection: close\r\n\r\n"))
                    statuses[size_t(i)] = readAnswer(fd, pending).value_or("");
                tcp_info info{};
                socklen_t len = sizeof info;
                if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &len) == 0)
                    retransmits[size_t(i)] = info.tcpi_total_retrans;
                ::close(fd);
            });
        }
        go = true;
        for (auto& t : clients)
            t.join();
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(statuses[size_t(i)], "HTTP/1.1 200 OK") << count << " at once, client " << i;
            EXPECT_EQ(retransmits[size_t(i)], 0u) << count << " at once, client " << i;
        }
    }
}

TEST_F(SimulatorTest, AKeptAliveConnectionCarriesOneRequestAfterAnother) {
    int fd = connectTo(sim->port());
    ASSERT_GE(fd, 0);
    std::string pending;
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(sendAll(fd, kRequest + "\r\n")) << "request " << i;
        EXPECT_EQ(readAnswer(fd, pending), "HTTP/1.1 200 OK") << "request " << i;
    }
    ::close(fd);
}

}  // namespace
}  // namespace jc::sim::testing
