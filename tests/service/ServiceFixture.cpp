/*
 * Runs a local HTTP server on its own thread and sets up and tears down the surroundings of each
 * service test. Requests are recorded and matched to an answer on the server's threads while the
 * test registers answers and reads the record from its own, so one mutex guards both collections.
 * SetUp points the program at the server through environment variables and installs the controller
 * as delegate. Tests then queue operations and turn the main loop until the hand-back arrives, and
 * TearDown lets everything finish before the delegate goes.
 */
#include "ServiceFixture.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/core/Files.h"
#include "platform/core/Md5.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Application.h"

namespace jc::testing {

RecordingService::RecordingService() : m_server(std::make_unique<httplib::Server>()) {
    auto handle = [this](const httplib::Request& req, httplib::Response& res) {
        SeenRequest seen{req.method,
                         req.path,
                         req.target,
                         req.body,
                         req.get_header_value("Content-Type"),
                         req.get_header_value("Content-Length")};
        Answer answer;
        {
            // Held for the record and the lookup only. The answer is copied out and called
            // unlocked, so one that blocks does not stop other requests or a test reading the
            // record.
            std::lock_guard lock(m_mutex);
            m_requests.push_back(seen);
            auto it = m_answers.find(req.path);
            if (it != m_answers.end()) answer = it->second;
        }
        // No answer was registered for the path. The request has been recorded all the same.
        if (!answer) {
            res.status = 404;
            res.set_content("<html>not here</html>", "text/html");
            return;
        }
        res.set_content(answer(seen), "text/xml");
    };
    m_server->Get(R"(.*)", handle);
    m_server->Post(R"(.*)", handle);
    // One request a connection: the program keeps its connections open, and
    // stopping the server would wait for each idle one to time out.
    m_server->set_keep_alive_max_count(1);
    // The system picks a free port. Binding before the thread starts means the port is known, and
    // baseUrl() valid, when the constructor returns.
    m_port = m_server->bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    while (!m_server->is_running()) std::this_thread::yield();
}

RecordingService::~RecordingService() {
    // Stopping comes first: it makes the listening call return, and the join would otherwise wait
    // forever.
    m_server->stop();
    m_thread.join();
}

void RecordingService::on(const std::string& path, std::string body) {
    on(path, [body = std::move(body)](const SeenRequest&) { return body; });
}

void RecordingService::on(const std::string& path, Answer answer) {
    std::lock_guard lock(m_mutex);
    m_answers[path] = std::move(answer);
}

void RecordingService::clear() {
    std::lock_guard lock(m_mutex);
    m_requests.clear();
}

std::vector<SeenRequest> RecordingService::requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

std::vector<SeenRequest> RecordingService::requests(const std::string& path) const {
    std::lock_guard lock(m_mutex);
    std::vector<SeenRequest> out;
    for (const auto& r : m_requests)
        if (r.path == path) out.push_back(r);
    return out;
}

SeenRequest RecordingService::only(const std::string& path) const {
    auto all = requests(path);
    EXPECT_EQ(all.size(), 1u) << path;
    // With no request, an empty one is returned so the test goes on after the recorded failure.
    return all.empty() ? SeenRequest{} : all.front();
}

void ServiceTest::SetUp() {
    RunLoop::main().reset(std::make_shared<ManualClock>());
    files::setDocumentsDirForTests(documents.path());
    setenv("JESTOCALL_SERVICE_URL", service.baseUrl().c_str(), 1);
    setenv("JESTOCALL_DEV_URL", service.baseUrl().c_str(), 1);
    setenv("JESTOCALL_HTTP_TIMEOUT", "10", 1);
    Application::shared().setDelegate(nullptr);
    // The controller is both the delegate the operations reach and the owner of
    // the queue; the test keeps it alive.
    struct Delegate : ApplicationDelegate, TestController {};
    auto both = std::make_shared<Delegate>();
    controller = both;
    Application::shared().setDelegate(both);
}

void ServiceTest::TearDown() {
    // Order matters: finished operations may have posted hand-backs, and draining runs them while
    // the delegate is still installed.
    controller->queue()->waitUntilAllOperationsAreFinished();
    RunLoop::main().drain();
    Application::shared().setDelegate(nullptr);
    files::setDocumentsDirForTests("");
    unsetenv("JESTOCALL_SERVICE_URL");
    unsetenv("JESTOCALL_DEV_URL");
    unsetenv("JESTOCALL_HTTP_TIMEOUT");
}

void ServiceTest::run(const std::shared_ptr<Operation>& op) {
    // Grows only for handlers of the controller; an operation given its own handler needs waitFor
    // instead.
    size_t before = controller->handled.size();
    controller->queue()->addOperation(op);
    waitFor([&] { return controller->handled.size() > before; });
}

void ServiceTest::waitFor(const std::function<bool()>& predicate) {
    // A failed assertion leaves just this function, so the calling test carries on.
    ASSERT_TRUE(RunLoop::main().runUntil(predicate, 10.0)) << "no hand-back within 10 s";
}

void ServiceTest::refuseConnections() {
    // Bind a port and close it again: nothing listens there afterwards.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still zero here, so the system chooses one, which getsockname then reads back.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    int port = ntohs(addr.sin_port);
    ::close(fd);
    std::string url = "http://127.0.0.1:" + std::to_string(port);
    setenv("JESTOCALL_SERVICE_URL", url.c_str(), 1);
    setenv("JESTOCALL_DEV_URL", url.c_str(), 1);
}

std::string ServiceTest::verifierOf(const std::string& text) {
    std::string hex = md5Hex(text);
    std::transform(hex.begin(), hex.end(), hex.begin(), [](unsigned char c) { return std::tolower(c); });
    return hex;
}

}  // namespace jc::testing
