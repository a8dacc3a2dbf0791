// The checks every web engine must pass, as GoogleTest tests against a
// loopback HTTP server. Include this only from test code (it needs
// GoogleTest and cpp-httplib), and register once per engine before the
// tests run:
//
//     static bool registered = (jc::registerWebEngineContract("Headless", {}), true);
//
// An empty factory means the headless engine. `waitUntil` runs the main
// loop until the condition holds or the seconds pass (by default
// RunLoop::main().runUntil); an engine with its own event loop passes one
// that turns that loop too.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/web/WebView.h"

namespace jc {

using WaitUntil = std::function<bool(const std::function<bool()>&, double)>;

namespace contract {

// A loopback server with the pages the checks load.
class PageServer {
public:
    PageServer() {
        m_server.Get("/page1", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html><head><title> First  Page </title></head><body>"
                            "<a id=\"A\" href=\"/next?x=1\">next</a><p id=\"p\">Hello &amp; bye</p></body></html>",
                            "text/html");
        });
        m_server.Get("/page2", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html><head><title>Second</title></head><body>two</body></html>", "text/html");
        });
        m_server.Get("/redirect", [](const httplib::Request&, httplib::Response& res) {
            res.status = 302;
            res.set_header("Location", "/landing?done=1");
        });
        m_server.Get("/redirect-own", [](const httplib::Request&, httplib::Response& res) {
            res.status = 302;
            res.set_header("Location", "/landing#theirs");
        });
        m_server.Get("/chain", [](const httplib::Request&, httplib::Response& res) {
            res.status = 301;
            res.set_header("Location", "/redirect");
        });
        m_server.Get("/landing", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html><head><title>Landing</title></head><body></body></html>", "text/html");
        });
        // Pages that come with an HTTP error status, and error statuses that bring no page.
        for (int status : {400, 404, 500}) {
            m_server.Get("/status/" + std::to_string(status), [status](const httplib::Request&, httplib::Response& res) {
                res.status = status;
                res.set_content("<html><head><title>Status " + std::to_string(status) + "</title></head><body>"
                                "<p id=\"why\">Not here</p></body></html>", "text/html");
            });
            m_server.Get("/bare/" + std::to_string(status), [status](const httplib::Request&, httplib::Response& res) {
                res.status = status;
            });
        }
        // One request a connection: a browser keeps idle connections open,
        // and stopping the server would wait for them to time out.
        m_server.set_keep_alive_max_count(1);
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~PageServer() {
        m_server.stop();
        if (m_thread.joinable())
            m_thread.join();
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
    int port() const { return m_port; }

private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
};

struct Recorder : WebViewDelegate {
    std::vector<std::string> events;
    int finished = 0;
    int failed = 0;
    void webViewDidStartLoad(const std::shared_ptr<WebView>&) override { events.push_back("start"); }
    void webViewDidFinishLoad(const std::shared_ptr<WebView>& w) override {
        finished++;
        events.push_back("finish " + (w->request() ? w->request()->url : std::string()));
    }
    void webViewDidFailLoadWithError(const std::shared_ptr<WebView>&, const std::string&) override {
        failed++;
        events.push_back("fail");
    }
};

class ContractTest : public ::testing::Test {
public:
    ContractTest(WebEngine::Factory factory, WaitUntil waitUntil)
        : m_factory(std::move(factory)), m_wait(std::move(waitUntil)) {}

protected:
    void SetUp() override {
        RunLoop::main().reset(std::make_shared<SteadyClock>());
        WebEngine::setFactory(m_factory);
        view = WebView::initWithFrame({0, 0, 320, 372});
        recorder = std::make_shared<Recorder>();
        view->setDelegate(recorder);
    }
    void TearDown() override {
        view.reset();
        WebEngine::setFactory({});
    }
    bool waitFor(const std::function<bool()>& cond, double seconds = 20) {
        if (m_wait)
            return m_wait(cond, seconds);
        return RunLoop::main().runUntil(cond, seconds);
    }
    void loadAndWait(const std::string& url) {
        int before = recorder->finished + recorder->failed;
        view->loadRequest(URLRequest::requestWithURL(url));
        ASSERT_TRUE(waitFor([&] { return recorder->finished + recorder->failed > before; })) << url;
    }

    PageServer server;
    std::shared_ptr<WebView> view;
    std::shared_ptr<Recorder> recorder;

private:
    WebEngine::Factory m_factory;
    WaitUntil m_wait;
};

struct Check {
    const char* name;
    void (*run)(ContractTest&);
};

// Friend access to the fixture's members from the checks.
struct Access : ContractTest {
    using ContractTest::loadAndWait;
    using ContractTest::recorder;
    using ContractTest::server;
    using ContractTest::view;
    using ContractTest::waitFor;
};

inline Access& a(ContractTest& t) { return static_cast<Access&>(t); }

inline void loadsAPage(ContractTest& tt) {
    auto& t = a(tt);
    t.loadAndWait(t.server.url("/page1"));
    EXPECT_EQ(t.recorder->events, (std::vector<std::string>{"start", "finish " + t.server.url("/page1")}));
    EXPECT_EQ(t.view->stringByEvaluatingJavaScriptFromString("document.title"), "First Page");
    EXPECT_EQ(t.view->request()->url, t.server.url("/page1"));
    EXPECT_FALSE(t.view->canGoBack());
}

inline void followsRedirectsKeepingTheFragment(ContractTest& tt) {
    auto& t = a(tt);
    t.loadAndWait(t.server.url("/chain#numTokens=25&tokenid=T1"));
    ASSERT_EQ(t.recorder->finished, 1);
    EXPECT_EQ(t.view->request()->url, t.server.url("/landing?done=1#numTokens=25&tokenid=T1"));
    EXPECT_EQ(t.view->stringByEvaluatingJavaScriptFromString("document.title"), "Landing");
}

inline void aRedirectsOwnFragmentWins(ContractTest& tt) {
    auto& t = a(tt);
    t.loadAndWait(t.server.url("/redirect-own#mine"));
    EXPECT_EQ(t.view->request()->url, t.server.url("/landing#theirs"));
}

inline void answersElementsById(ContractTest& tt) {
    auto& t = a(tt);
    t.loadAndWait(t.server.url("/page1"));
    EXPECT_EQ(t.view->stringByEvaluatingJavaScriptFromString("document.getElementById('A').href;"),
              t.server.url("/next?x=1"));
    EXPECT_EQ(t.view->stringByEvaluatingJavaScriptFromString("document.getElementById('missing').href;"), "");
}

inline void goesBackInItsHistory(ContractTest& tt) {
    auto& t = a(tt);
    t.loadAndWait(t.server.url("/page1"));
    t.loadAndWait(t.server.url("/page2"));
    EXPECT_TRUE(t.view->canGoBack());
    EXPECT_EQ(t.view->stringByEvaluatingJavaScriptFromString("document.title"), "Second");
    int before = t.recorder->finished;
    t.view->goBack();
    ASSERT_TRUE(t.waitFor([&] { return t.recorder->finished > before; }));
    EXPECT_EQ(t.view->request()->url, t.server.url("/page1"));
    EXPECT_EQ(t.view->stringByEvaluatingJavaScriptFromString("document.title"), "First Page");
    EXPECT_FALSE(t.view->canGoBack());
}

inline void reportsAFailedLoad(ContractTest& tt) {
    auto& t = a(tt);
    // A port nothing listens on: take one from a server that has gone.
    int dead;
    {
        PageServer gone;
        dead = gone.port();
    }
    t.view->loadRequest(URLRequest::requestWithURLCachePolicyTimeoutInterval(
        "http://127.0.0.1:" + std::to_string(dead) + "/x", URLRequestCachePolicy::UseProtocolCachePolicy, 5));
    ASSERT_TRUE(t.waitFor([&] { return t.recorder->failed > 0; }));
    EXPECT_EQ(t.recorder->finished, 0);
}

// A page that arrives and is drawn is a finished load, whatever its status.
inline void aPageWithAnErrorStatusIsAFinishedLoad(ContractTest& tt) {
    auto& t = a(tt);
    for (int status : {400, 404, 500}) {
        SCOPED_TRACE(status);
        const std::string url = t.server.url("/status/" + std::to_string(status));
        const int finished = t.recorder->finished;
        t.loadAndWait(url);
        EXPECT_EQ(t.recorder->finished, finished + 1);
        EXPECT_EQ(t.recorder->failed, 0);
        EXPECT_EQ(t.view->request()->url, url);
        EXPECT_EQ(t.view->stringByEvaluatingJavaScriptFromString("document.title"), "Status " + std::to_string(status));
        EXPECT_FALSE(t.view->isLoading());
    }
}

// Only a load that brings no page fails: an error status without a body.
inline void anErrorStatusWithoutAPageFails(ContractTest& tt) {
    auto& t = a(tt);
    for (int status : {404, 500}) {
        SCOPED_TRACE(status);
        const int failed = t.recorder->failed;
        t.loadAndWait(t.server.url("/bare/" + std::to_string(status)));
        EXPECT_EQ(t.recorder->failed, failed + 1);
        EXPECT_EQ(t.recorder->finished, 0);
        EXPECT_FALSE(t.view->isLoading());
    }
}

}  // namespace contract

inline void registerWebEngineContract(const std::string& engineName, WebEngine::Factory factory,
                                      WaitUntil waitUntil = {}) {
    static const contract::Check checks[] = {
        {"LoadsAPageAndReportsStartThenFinish", contract::loadsAPage},
        {"FollowsRedirectsKeepingTheFragment", contract::followsRedirectsKeepingTheFragment},
        {"ARedirectsOwnFragmentWins", contract::aRedirectsOwnFragmentWins},
        {"AnswersElementsById", contract::answersElementsById},
        {"GoesBackInItsHistory", contract::goesBackInItsHistory},
        {"ReportsAFailedLoad", contract::reportsAFailedLoad},
        {"APageWithAnErrorStatusIsAFinishedLoad", contract::aPageWithAnErrorStatusIsAFinishedLoad},
        {"AnErrorStatusWithoutAPageFails", contract::anErrorStatusWithoutAPageFails},
    };
    std::string suite = "WebEngineContract_" + engineName;
    for (auto& c : checks) {
        auto run = c.run;
        ::testing::RegisterTest(suite.c_str(), c.name, nullptr, nullptr, __FILE__, __LINE__,
                                [factory, waitUntil, run]() -> contract::ContractTest* {
                                    struct T : contract::ContractTest {
                                        T(WebEngine::Factory f, WaitUntil w, void (*r)(ContractTest&))
                                            : ContractTest(std::move(f), std::move(w)), m_run(r) {}
                                        void TestBody() override { m_run(*this); }
                                        void (*m_run)(ContractTest&);
                                    };
                                    return new T(factory, waitUntil, run);
                                });
    }
}

}  // namespace jc
