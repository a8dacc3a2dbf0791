/*
 * Runs an HTTP server on its own thread for the lifetime of the object and keeps a copy of each
 * GET or POST request it serves. A request is first recorded under the mutex, then passed to the
 * handler, whose reply is turned into the HTTP response. The constructor returns only when the
 * server is running and the environment variables point to it. The destructor stops the server,
 * waits for its thread and puts the old variables back, so code that reads them must do so while
 * the object lives.
 */
#include "support/LoopbackServer.h"

#include <httplib.h>
#include <strings.h>

#include <cstdlib>

namespace jc::testing {

namespace {
const char* const kAddressVariables[] = {"JESTOCALL_SERVICE_URL", "JESTOCALL_SITE_URL",
                                         "JESTOCALL_SECURE_URL", "JESTOCALL_DEV_URL"};
}

// A missing parameter and an empty one both give an empty string; use params to tell them apart.
std::string LoopbackServer::Request::param(const std::string& key) const {
    auto it = params.find(key);
    return it == params.end() ? std::string() : it->second;
}

std::string LoopbackServer::Request::header(const std::string& name) const {
    // HTTP header names ignore case, so the map's own lookup, which does not, cannot be used.
    for (const auto& [k, v] : headers)
        if (strcasecmp(k.c_str(), name.c_str()) == 0) return v;
    return std::string();
}

LoopbackServer::LoopbackServer(Handler handler, Methods methods,
                               const std::vector<std::string>& moreVariables)
    : m_server(std::make_unique<httplib::Server>()), m_handler(std::move(handler)) {
    auto serve = [this](const httplib::Request& req, httplib::Response& res) {
        // The values follow the order of the fields in Request, so reordering the struct means
        // changing this line. The query is filled in below.
        Request r{req.method, req.path, req.body, {}, req.target, {}, {}};
        for (const auto& [k, v] : req.params) r.params.emplace(k, v);
        for (const auto& [k, v] : req.headers) r.headers.emplace(k, v);
        if (auto q = req.target.find('?'); q != std::string::npos) r.query = req.target.substr(q + 1);
        {
            std::lock_guard lock(m_mutex);
            m_requests.push_back(r);
        }
        Reply reply;
        // The handler runs outside the lock, so it may call requests() itself without a deadlock.
        // Requests can be served in parallel, so state that it shares needs its own protection.
        m_handler(r, reply);
        res.status = reply.status;
        if (!reply.contentType.empty()) res.set_content(reply.body, reply.contentType);
        if (!reply.location.empty()) res.set_redirect(reply.location, reply.status);
    };
    m_server->Get(".*", serve);
    if (methods == Methods::GetAndPost) m_server->Post(".*", serve);
    // One request a connection: the program keeps its connections open, and
    // stopping the server would wait for each idle one to time out.
    m_server->set_keep_alive_max_count(1);
    // Binding before the thread starts makes the port known here, where baseUrl() needs it for the
    // variables.
    m_port = m_server->bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    while (!m_server->is_running()) std::this_thread::yield();

    std::vector<std::string> names(std::begin(kAddressVariables), std::end(kAddressVariables));
    names.insert(names.end(), moreVariables.begin(), moreVariables.end());
    for (const auto& name : names) {
        const char* old = std::getenv(name.c_str());
        // The old value is copied before setenv can invalidate the pointer. An unset variable is
        // stored as nullopt, so that it is later removed and not set to an empty text.
        m_savedVariables.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        setenv(name.c_str(), baseUrl().c_str(), 1);
    }
}

LoopbackServer::~LoopbackServer() {
    m_server->stop();
    // The thread uses m_server, so it must have ended before the members are destroyed.
    m_thread.join();
    for (const auto& [name, old] : m_savedVariables) {
        if (old)
            setenv(name.c_str(), old->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
}

std::vector<LoopbackServer::Request> LoopbackServer::requests() const {
    // Returns a copy made under the lock, because the server may add requests while the caller
    // reads the result.
    std::lock_guard lock(m_mutex);
    return m_requests;
}

std::vector<LoopbackServer::Request> LoopbackServer::requests(const std::string& path) const {
    std::lock_guard lock(m_mutex);
    std::vector<Request> out;
    for (const auto& r : m_requests)
        if (r.path == path) out.push_back(r);
    return out;
}

}  // namespace jc::testing
