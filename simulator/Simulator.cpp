/*
 * Runs the simulated service on an HTTP server in a background thread and lets tests bend its
 * behaviour while it runs. An ordinary request passes through serve(), which asks decide() which
 * scenarios apply, waits or fakes a failure if told to, and otherwise hands the request to the
 * service; the answer is then logged and kept for tests. Requests under /_control/ skip the
 * scenarios and change or read the simulator itself. Worker threads share the scenario rules under
 * one mutex, and the kept requests and both log outputs under another. start() must succeed before
 * requests are served, and stop() ends the thread.
 */
#include "Simulator.h"

#include <httplib.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <set>
#include <sstream>

namespace jc::sim {

namespace {

// Once more than this many requests are held, record() drops the oldest, so a long run does not
// grow without limit.
constexpr size_t kKeptRequests = 5000;

// Values of these names become *** in the log line. The match is exact, including case, and is
// made on the decoded name.
const std::set<std::string> kSecretKeys = {"verifier", "tokenid",  "tokennum",   "jcwsid",       "wsid",
                                           "sig",      "code",     "order",      "creditCardNumber",
                                           "cvv2Number", "cardNumber", "cvv", "expDateMonth", "expDateYear",
                                           "expMonth", "expYear"};

// addScenario() accepts only these names; "normal" is handled before the lookup. What follows
// "refuse-" is the code passed on to the service.
const std::set<std::string> kScenarioNames = {"never-connect", "no-recording", "refuse-2",  "refuse-3",
                                              "refuse-10",     "refuse-20",    "refuse-30", "refuse-31",
                                              "refuse-50",     "no-fill",      "slow",      "empty",
                                              "malformed",     "down"};

double wallSeconds() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// Cuts off fractions of a second and prints UTC; gmtime_r fills a local struct, so worker threads
// can call this at the same time.
std::string isoTime(double t) {
    std::time_t s = static_cast<std::time_t>(t);
    std::tm utc{};
    gmtime_r(&s, &utc);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return buf;
}

// Card data that tests may see: the last four digits of a card number only.
Query maskCard(const Query& q) {
    Query out;
    // The pairs are copied, so masking a value here leaves the query the service works on
    // untouched.
    for (auto [k, v] : q.items) {
        // A 16-character number becomes twelve stars and its last four characters. One of four
        // characters or fewer becomes empty, because its "last four" would be the whole of it.
        if (k == "creditCardNumber" || k == "cardNumber")
            v = std::string(v.size() > 4 ? v.size() - 4 : 0, '*') + (v.size() > 4 ? v.substr(v.size() - 4) : "");
        else if (k == "cvv2Number" || k == "cvv")
            v = "***";
        out.items.emplace_back(k, v);
    }
    return out;
}

// Builds the text anew from decoded pairs, so the escaping may differ from what the client sent
// even where no value was masked.
std::string joinQuery(const Query& q) {
    std::string out;
    for (const auto& [k, v] : q.items) {
        if (!out.empty())
            out += '&';
        out += percentEncode(k) + "=" + percentEncode(v);
    }
    return out;
}

// Works on the raw text rather than on parsed pairs, so parts that are not masked are logged as
// they were sent. For example, "a=1&code=77" gives "a=1&code=***".
std::string maskedQueryForLog(const std::string& raw) {
    std::string out;
    size_t pos = 0;
    // The comparison includes the end of the string so that a trailing "&" still yields its empty
    // last part. After the last part pos is size + 1, which ends the loop.
    while (pos <= raw.size()) {
        size_t amp = raw.find('&', pos);
        if (amp == std::string::npos)
            amp = raw.size();
        std::string part = raw.substr(pos, amp - pos);
        size_t eq = part.find('=');
        std::string k = percentDecode(eq == std::string::npos ? part : part.substr(0, eq));
        if (pos)
            out += '&';
        out += (eq != std::string::npos && kSecretKeys.contains(k)) ? part.substr(0, eq) + "=***" : part;
        pos = amp + 1;
    }
    return out;
}

// The pairs as [name, value] lists, in the order they came.
nlohmann::ordered_json pairsJson(const Query& q) {
    auto out = nlohmann::ordered_json::array();
    for (const auto& [k, v] : q.items)
        out.push_back({k, v});
    return out;
}

// write() may take only part of the data, so the rest is offered again until all is out. Both
// callers ignore the result: a failed log write does not change the answer to a request.
bool writeAll(int fd, const std::string& s) {
    size_t done = 0;
    while (done < s.size()) {
        ssize_t n = ::write(fd, s.data() + done, s.size() - done);
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

std::string ReceivedRequest::toJson() const {
    // The time is rounded to milliseconds: 1.23456 becomes 1.235.
    return dumpJson({{"time", std::round(time * 1000) / 1000},
                     {"remote", remoteAddr},
                     {"method", method},
                     {"path", path},
                     {"query", rawQuery},
                     {"params", pairsJson(query)},
                     {"contentType", contentType},
                     {"body", body},
                     {"form", pairsJson(form)},
                     {"status", status}});
}

// Members are built in the order the header declares them: the state is built from the stored
// configuration and the service refers to the stored state, so that order must be kept.
Simulator::Simulator(Config config)
    : m_config(std::move(config)), m_state(m_config), m_service(m_state),
      m_server(std::make_unique<httplib::Server>()) {}

Simulator::~Simulator() {
    // The serving thread must have ended before the descriptors are closed, since requests still
    // being answered write to them.
    stop();
    if (m_requestLogFd >= 0)
        ::close(m_requestLogFd);
    // Descriptor 2 is standard error, the default log, and belongs to the process.
    if (m_logFd > 2)
        ::close(m_logFd);
}

std::string Simulator::baseUrl() const {
    std::string host = m_config.bind;
    // The wildcard address is good for binding but not for a client to connect to, so loopback
    // stands in for it.
    if (host == "0.0.0.0" || host.empty())
        host = "127.0.0.1";
    if (host.find(':') != std::string::npos)
        host = "[" + host + "]";
    return "http://" + host + ":" + std::to_string(m_port);
}

bool Simulator::start(std::string& error) {
    // A start-up scenario is written NAME or NAME@PATH. The zeros mean no request limit and the
    // configured delay.
    for (const auto& spec : m_config.scenarios) {
        size_t at = spec.find('@');
        std::string name = spec.substr(0, at);
        std::string path = at == std::string::npos ? "" : spec.substr(at + 1);
        if (!addScenario(name, path, 0, 0, error))
            return false;
    }
    if (!m_config.requestLogFile.empty()) {
        m_requestLogFd = ::open(m_config.requestLogFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (m_requestLogFd < 0) {
            error = "cannot open the request log " + m_config.requestLogFile;
            return false;
        }
    }
    if (!m_config.logFile.empty()) {
        m_logFd = ::open(m_config.logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (m_logFd < 0) {
            // Put back to standard error so that the member never holds -1 as a log descriptor.
            m_logFd = 2;
            error = "cannot open the log " + m_config.logFile;
            return false;
        }
    }

    httplib::Server& svr = *m_server;
    int threads = m_config.threads;
    // The thread count is captured by value because the library calls this later, on the serving
    // thread. The server takes ownership of the pool.
    svr.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    // The limit is 65536 bytes; the library itself turns away larger bodies, so they do not reach
    // serve().
    svr.set_payload_max_length(64 * 1024);
    svr.set_read_timeout(5, 0);
    svr.set_write_timeout(5, 0);
    svr.set_keep_alive_max_count(1000);
    // Answers go out in more than one write; without this a kept-alive
    // connection waits for the delayed acknowledgement of each.
    svr.set_tcp_nodelay(true);
    // The pointers are passed untyped because the header only forward-declares the library's
    // server and does not know its request and response types.
    auto handler = [this](const httplib::Request& req, httplib::Response& res) { serve(&req, &res); };
    svr.Get(".*", handler);
    svr.Post(".*", handler);
    auto refuse = [](const httplib::Request&, httplib::Response& res) {
        res.status = 405;
        res.set_content("Method Not Allowed", "text/plain");
    };
    svr.Put(".*", refuse);
    svr.Delete(".*", refuse);
    svr.Patch(".*", refuse);
    // An exception leaves serve() before its last part, so a request answered here is neither
    // recorded nor logged.
    svr.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        res.status = 500;
        res.set_content("Internal Server Error", "text/plain");
    });

    // The library listens with a queue of 5 pending connections, compiled
    // into it: a burst of fresh connections (a screen of thumbnails, tests
    // in parallel) overflows it, and the system drops the rest, each tried
    // again a second later. A second listen() on the bound socket widens the
    // queue, so the socket is kept when the library makes it.
    int listening = -1;
    svr.set_socket_options([&listening](socket_t sock) {
        httplib::default_socket_options(sock);
        listening = sock;
    });
    // Port 0 lets the system choose a free port; the chosen one is stored so that port() and
    // baseUrl() report it.
    if (m_config.port == 0) {
        m_port = svr.bind_to_any_port(m_config.bind);
        if (m_port < 0) {
            error = "cannot bind " + m_config.bind;
            return false;
        }
    } else {
        if (!svr.bind_to_port(m_config.bind, m_config.port)) {
            error = "cannot bind " + m_config.bind + ":" + std::to_string(m_config.port);
            return false;
        }
        m_port = m_config.port;
    }
    constexpr int kPendingConnections = 256;
    // The system may reduce this number to its own limit.
    if (listening >= 0 && ::listen(listening, kPendingConnections) != 0) {
        error = "cannot listen on " + m_config.bind;
        return false;
    }
    // The earlier callback holds a reference to a local variable of this function, so it must be
    // replaced before the function returns.
    svr.set_socket_options(httplib::default_socket_options);
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // A stop() before the server runs would be lost, so wait until it does.
    while (!m_server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void Simulator::stop() {
    // Set first so that requests waiting in sleepMs() wake early; otherwise the join below could
    // last as long as the longest delay.
    m_stopping = true;
    // Not joinable means never started or already stopped, which makes a second call, such as the
    // destructor's, harmless.
    if (m_thread.joinable()) {
        m_server->stop();
        m_thread.join();
    }
}

bool Simulator::addScenario(const std::string& name, const std::string& path, int count, int delayMs,
                            std::string& error) {
    if (name == "normal") {
        clearScenarios();
        return true;
    }
    if (!kScenarioNames.contains(name)) {
        error = "unknown scenario: " + name;
        return false;
    }
    if (!path.empty() && !m_service.knows(path)) {
        error = "unknown endpoint: " + path;
        return false;
    }
    // A count of 0 or less means no limit, and a delay of 0 or less means the configured one.
    Rule rule{name, path, std::max(0, count), delayMs > 0 ? delayMs : m_config.slowMs};
    // These scenarios affect one endpoint only. Left without a path, a rule would match every
    // known path, and "refuse-2" with a count of 1 could be used up by an unrelated request before
    // the send request came.
    if (rule.path.empty()) {
        if (name.starts_with("refuse-") || name == "never-connect" || name == "no-recording")
            rule.path = "/send-prank2.php";
        else if (name == "no-fill")
            rule.path = "/ads/banner";
    }
    // Locked only here because clearScenarios() above takes the same mutex, which cannot be locked
    // twice by one thread.
    std::lock_guard lock(m_rulesMutex);
    m_rules.push_back(rule);
    return true;
}

void Simulator::clearScenarios() {
    std::lock_guard lock(m_rulesMutex);
    m_rules.clear();
}

// An entry reads, for example, "refuse-2@/send-prank2.php x3" when three matching requests are
// left.
std::vector<std::string> Simulator::scenarios() const {
    std::lock_guard lock(m_rulesMutex);
    std::vector<std::string> out;
    for (const auto& r : m_rules)
        out.push_back(r.name + (r.path.empty() ? "" : "@" + r.path) +
                      (r.remaining ? " x" + std::to_string(r.remaining) : ""));
    return out;
}

// Goes through all rules once and merges those that match, so a delay, a failure and flags can
// apply to the same request. Each matching rule uses up one of its count, even if another rule's
// effect wins.
Simulator::Decision Simulator::decide(const std::string& path) {
    Decision d;
    std::lock_guard lock(m_rulesMutex);
    for (auto it = m_rules.begin(); it != m_rules.end();) {
        bool matches = it->path.empty() ? m_service.knows(path) : it->path == path;
        if (!matches) {
            ++it;
            continue;
        }
        const std::string& n = it->name;
        if (n == "down" || n == "empty" || n == "malformed") {
            // The first failure in the order of adding wins.
            if (d.failure.empty())
                d.failure = n;
        } else if (n == "slow") {
            // Delays do not add up: rules of 200 and 500 ms give 500 ms.
            d.delayMs = std::max(d.delayMs, it->delayMs);
        } else if (n == "never-connect") {
            d.flags.neverConnects = true;
        } else if (n == "no-recording") {
            d.flags.noRecording = true;
        } else if (n == "no-fill") {
            d.flags.noFill = true;
        } else if (n.starts_with("refuse-") && d.flags.refuse.empty()) {
            // Skips the seven characters of "refuse-", so "refuse-31" gives "31". The first
            // refusal wins.
            d.flags.refuse = n.substr(7);
        }
        // Zero means no limit, so only positive counts go down. At 1 this was the last request and
        // the rule is removed; erase() returns the next rule, so the iterator must not be advanced
        // as well. The name reference above is dead from here on.
        if (it->remaining > 0 && --it->remaining == 0)
            it = m_rules.erase(it);
        else
            ++it;
    }
    return d;
}

// Sleeps in slices of at most 20 ms to notice stop() soon. The steady clock keeps the wait right
// if the system time is changed.
void Simulator::sleepMs(int ms) const {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!m_stopping && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, 20)));
}

void Simulator::serve(const void* reqPtr, void* resPtr) {
    const auto& req = *static_cast<const httplib::Request*>(reqPtr);
    auto& res = *static_cast<httplib::Response*>(resPtr);
    auto started = std::chrono::steady_clock::now();

    Request r;
    r.method = req.method;
    r.path = req.path;
    // The query is taken from the raw target because the record and the log need it still encoded.
    size_t q = req.target.find('?');
    r.rawQuery = q == std::string::npos ? "" : req.target.substr(q + 1);
    r.query = parseQuery(r.rawQuery);
    r.body = req.body;
    r.contentType = req.get_header_value("Content-Type");
    r.host = req.get_header_value("Host");
    r.remoteAddr = req.remote_addr;

    Response out;
    bool isControl = r.path.starts_with("/_control/");
    if (isControl) {
        control(r, out);
    } else {
        Decision d = decide(r.path);
        r.flags = d.flags;
        // The rules mutex is already released, so a slow answer holds up its own worker thread but
        // not the decisions for other requests.
        if (d.delayMs > 0)
            sleepMs(d.delayMs);
        if (d.failure == "down") {
            out.status = 503;
            out.body.clear();
            // Ends the kept-alive connection, so the client has to connect again for its next
            // request.
            res.set_header("Connection", "close");
        } else if (d.failure == "empty") {
            // The status stays at the default 200: the client sees success with nothing in it.
            out.body.clear();
        } else if (d.failure == "malformed") {
            out.contentType = "text/xml; charset=utf-8";
            // Broken in two ways: cid is closed while number is still open, and the text stops
            // inside the last closing tag.
            out.body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<response><cid>12<number>3</cid></resp";
        } else if (auto answer = m_service.handle(r)) {
            out = *answer;
        } else {
            out.status = 404;
            out.body = "Not Found";
        }
    }

    res.status = out.status;
    if (!out.location.empty())
        res.set_header("Location", out.location);
    res.set_header("Cache-Control", "no-store");
    // A 204 answer must not carry a body.
    if (out.status != 204)
        res.set_content(out.body, out.contentType);

    ReceivedRequest rec;
    // Taken after the answer is made, so it includes any scenario delay.
    rec.time = wallSeconds();
    rec.remoteAddr = r.remoteAddr;
    rec.method = r.method;
    rec.path = r.path;
    rec.rawQuery = r.rawQuery;
    rec.query = maskCard(r.query);
    rec.contentType = r.contentType;
    // Compared as a prefix because a charset may follow the type, and in lower case because media
    // types ignore case.
    if (toLower(r.contentType).starts_with("application/x-www-form-urlencoded")) {
        rec.form = maskCard(parseQuery(r.body));
        // Rebuilt from the masked pairs; the body as received would still hold the full card
        // number.
        rec.body = joinQuery(rec.form);
    } else {
        rec.body = r.body;
    }
    rec.status = out.status;
    if (rec.query.has("creditCardNumber") || rec.query.has("cardNumber") || rec.query.has("cvv"))
        rec.rawQuery = joinQuery(rec.query);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    logLine(rec, out.body.size(), ms);
    // Control requests appear in the log but are not kept, so a test reading /_control/requests
    // does not find its own reads there.
    if (!isControl)
        record(rec);
}

void Simulator::record(const ReceivedRequest& r) {
    // One lock covers both the list and the file, so the file has the same order as the list and
    // lines from different threads do not mix.
    std::lock_guard lock(m_logMutex);
    m_received.push_back(r);
    if (m_received.size() > kKeptRequests)
        m_received.pop_front();
    if (m_requestLogFd >= 0)
        writeAll(m_requestLogFd, r.toJson() + "\n");
}

// Gives only the size of a request body, not its text, while the number before the time is the
// size of the answer.
void Simulator::logLine(const ReceivedRequest& r, size_t bytes, double ms) {
    if (m_config.quiet)
        return;
    std::string target = logSafe(r.path);
    if (!r.rawQuery.empty())
        target += "?" + logSafe(maskedQueryForLog(r.rawQuery));
    char tail[96];
    std::snprintf(tail, sizeof tail, " %d %zuB %.0fms", r.status, bytes, ms);
    std::string line = isoTime(r.time) + " " + logSafe(r.remoteAddr) + " " + logSafe(r.method) + " " + target +
                       (r.body.empty() ? "" : " body=" + std::to_string(r.body.size()) + "B") + tail + "\n";
    // The line is complete before the lock is taken, so other threads wait only for the write.
    std::lock_guard lock(m_logMutex);
    writeAll(m_logFd, line);
}

// Returns copies, so the caller can use them without the lock while new requests arrive. An empty
// path selects all.
std::vector<ReceivedRequest> Simulator::received(const std::string& path) const {
    std::lock_guard lock(m_logMutex);
    std::vector<ReceivedRequest> out;
    for (const auto& r : m_received)
        if (path.empty() || r.path == path)
            out.push_back(r);
    return out;
}

void Simulator::clearReceived() {
    std::lock_guard lock(m_logMutex);
    m_received.clear();
}

void Simulator::control(const Request& r, Response& out) {
    using Json = nlohmann::ordered_json;
    auto json = [&](int status, const Json& body) {
        out.status = status;
        out.contentType = "application/json";
        out.body = dumpJson(body) + "\n";
    };
    auto fail = [&](int status, const std::string& message) { json(status, {{"ok", false}, {"error", message}}); };
    // Checked before anything else, for reads as well as changes. The address is that of the
    // connection, not one taken from a header.
    if (!m_config.control || !isLoopbackAddress(r.remoteAddr))
        return fail(403, "the control endpoints answer on loopback only");
    std::string what = r.path.substr(std::string("/_control/").size());
    bool post = r.method == "POST";
    auto scenarioList = [&] { return Json(scenarios()); };

    if (what == "scenario" && post) {
        std::string error;
        // A missing or unreadable count becomes 0, which means no limit.
        int count = static_cast<int>(parseInt(r.query.value("count")).value_or(0));
        // Kept between 0 and ten minutes. A missing or unreadable value becomes 0, which selects
        // the configured delay.
        int delay = static_cast<int>(std::clamp(parseInt(r.query.value("delay_ms")).value_or(0), 0LL, 600000LL));
        if (!addScenario(r.query.value("name"), r.query.value("endpoint"), count, delay, error))
            return fail(400, error);
        return json(200, {{"ok", true}, {"scenarios", scenarioList()}});
    }
    // Also forgets the received requests. The three steps lock separately, so a request served
    // meanwhile may see some done and others not.
    if (what == "reset" && post) {
        clearScenarios();
        clearReceived();
        m_state.reset();
        return json(200, {{"ok", true}});
    }
    if (what == "advance" && post) {
        auto s = parseDouble(r.query.value("seconds"));
        // Negative values are refused, so the clock is not turned back.
        if (!s || *s < 0 || *s > 1e9)
            return fail(400, "seconds: a number from 0 on expected");
        m_state.advance(*s);
        return json(200, {{"ok", true}});
    }
    if (what == "account" && post) {
        std::string token = r.query.value("tokenid");
        auto tokens = parseInt(r.query.value("tokens"));
        // The upper limit also keeps the number within an int for the cast below.
        if (token.empty() || token.size() > 64 || !tokens || *tokens < 0 || *tokens > 1000000000)
            return fail(400, "tokenid and tokens expected");
        m_state.setAccount(token, static_cast<int>(*tokens));
        return json(200, {{"ok", true}});
    }
    if (what == "state" && !post)
        return json(200, {{"state", m_state.summary()}, {"scenarios", scenarioList()}});
    if (what == "captcha" && !post) {
        auto code = m_state.captchaFor(r.query.value("tokenid"));
        if (!code)
            return fail(404, "no captcha for this token id");
        return json(200, {{"code", *code}});
    }
    if (what == "requests" && !post) {
        std::string body;
        // Works on the copies from received(), so the lock is not held while the JSON is made.
        for (const auto& rec : received(r.query.value("path")))
            body += rec.toJson() + "\n";
        out.contentType = "application/x-ndjson";
        out.body = body;
        return;
    }
    // Also reached when a known name comes with the wrong method, such as a GET for "reset".
    fail(404, "unknown control request");
}

}  // namespace jc::sim
