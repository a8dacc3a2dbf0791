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

// Pages where a parser and a scanner of markup read different things.
inline const std::vector<std::pair<std::string, std::string>>& parsingPages() {
    static const std::vector<std::pair<std::string, std::string>> pages = {
        {"/parsed-title",
         "<!DOCTYPE html><HTML><HEAD>\n"
         "<!-- <title>In a comment</title> -->\n"
         "<script>var t = '<title>In a script</title>';</script>\n"
         "<style>/* <title>In a style</title> */</style>\n"
         "</HEAD><BODY>\n"
         "<textarea><title>In a text area</title></textarea>\n"
         "<svg><title>An icon</title></svg>\n"
         "<TITLE> Caf&eacute; &amp;\n Bar &copy 2024 &#x41;&#66;  </TITLE>\n"
         "</BODY></HTML>"},
        {"/parsed-ids",
         "<html><head><title>Ids</title></head><body>\n"
         "<!-- <a id=\"A\" href=\"/in-comment\">x</a> -->\n"
         "<script>var s = '<a id=\"A\" href=\"/in-script\">';</script>\n"
         "<template><a id=\"A\" href=\"/in-template\">t</a></template>\n"
         "<textarea><a id=\"A\" href=\"/in-text-area\"></textarea>\n"
         "<A ID=A HREF=/real?a=1&amp;b=2 data-x='single \"quoted\"' TITLE=\"double 'quoted'\" data-y=bare>"
         "Real &lt;link&gt;</A>\n"
         "<a id=\"A\" href=\"/second\">second</a>\n"
         "<a id=spaced href=\"\n  /spaced?q=1  \">spaced</a>\n"
         "<div id=plain name=n href=/h value=v>plain</div><input id=box type=CHECKBOX>"
         "<textarea id=area>a &amp; b</textarea>\n"
         "</body></html>"},
        {"/parsed-tree",
         "<html><head><title>Tree</title></head><body>\n"
         "<p id=first>one<p id=second>two\n"
         "<div id=bold><b><i>x</b>y</i></div>\n"
         "<ul id=list><li>a<li>b</ul>\n"
         "<table id=t><tr><td>cell</td></tr><div id=fostered>out</div></table>\n"
         "<div id=text>Hello &amp;\n   bye<script>var hidden = 1;</script></div>\n"
         "<div id=wrap><P ID=esc Title='say \"hi\"'>a &lt; b&nbsp;&amp; c<BR/></P></div>\n"
         "</body></html>"},
        {"/dir/parsed-base",
         "<html><head><base href=\"/sub/dir/\"><title>Base</title></head><body>"
         "<a id=A href=\"page?x=1\">p</a><img id=img src=\"../pic.png\"></body></html>"},
    };
    return pages;
}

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
        for (const auto& [path, html] : parsingPages())
            m_server.Get(path, [html](const httplib::Request&, httplib::Response& res) {
                res.set_content(html, "text/html; charset=utf-8");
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

// ---- where a parser and a scanner of markup differ

inline std::string eval(ContractTest& tt, const std::string& script) {
    return a(tt).view->stringByEvaluatingJavaScriptFromString(script);
}

inline void readsTheTitleAsAParserDoes(ContractTest& tt) {
    auto& t = a(tt);
    t.loadAndWait(t.server.url("/parsed-title"));
    // Comments, scripts, styles, a text area and an SVG title hold no page title;
    // every named entity is known, a few even without their semicolon.
    EXPECT_EQ(eval(tt, "document.title"), "Caf\u00e9 & Bar \u00a9 2024 AB");
}

inline void findsElementsByIdAsAParserDoes(ContractTest& tt) {
    auto& t = a(tt);
    t.loadAndWait(t.server.url("/parsed-ids"));
    // The first real element with the id: not one in a comment, a script, a
    // template or a text area; tags and attribute names in any case.
    EXPECT_EQ(eval(tt, "document.getElementById('A').href"), t.server.url("/real?a=1&b=2"));
    EXPECT_EQ(eval(tt, "document.getElementById('A').tagName"), "A");
    EXPECT_EQ(eval(tt, "document.getElementById('A').textContent"), "Real <link>");
    EXPECT_EQ(eval(tt, "document.getElementById('A').getAttribute('data-x')"), "single \"quoted\"");
    EXPECT_EQ(eval(tt, "document.getElementById('A').getAttribute('title')"), "double 'quoted'");
    EXPECT_EQ(eval(tt, "document.getElementById('A').getAttribute('DATA-Y')"), "bare");
    EXPECT_EQ(eval(tt, "document.getElementById('a').href"), "");
    // Properties stand only on the elements that have them.
    EXPECT_EQ(eval(tt, "document.getElementById('plain').href"), "");
    EXPECT_EQ(eval(tt, "document.getElementById('plain').name"), "");
    EXPECT_EQ(eval(tt, "document.getElementById('plain').value"), "");
    EXPECT_EQ(eval(tt, "document.getElementById('plain').getAttribute('value')"), "v");
    EXPECT_EQ(eval(tt, "document.getElementById('box').value"), "on");
    EXPECT_EQ(eval(tt, "document.getElementById('area').value"), "a & b");
    // Blanks and line breaks around an address are not part of it.
    EXPECT_EQ(eval(tt, "document.getElementById('spaced').href"), t.server.url("/spaced?q=1"));
}

inline void mendsElementsAsAParserDoes(ContractTest& tt) {
    auto& t = a(tt);
    t.loadAndWait(t.server.url("/parsed-tree"));
    // A new paragraph closes the one before; misnested tags are mended;
    // list items close each other; a table gains its body and puts out what
    // cannot stand in it.
    EXPECT_EQ(eval(tt, "document.getElementById('first').textContent"), "one");
    EXPECT_EQ(eval(tt, "document.getElementById('bold').innerHTML"), "<b><i>x</i></b><i>y</i>");
    EXPECT_EQ(eval(tt, "document.getElementById('list').innerHTML"), "<li>a</li><li>b</li>");
    EXPECT_EQ(eval(tt, "document.getElementById('t').innerHTML"), "<tbody><tr><td>cell</td></tr></tbody>");
    EXPECT_EQ(eval(tt, "document.getElementById('fostered').textContent"), "out");
    // Written back out as a browser writes markup: lower case, attributes
    // double-quoted, the characters that need it escaped.
    EXPECT_EQ(eval(tt, "document.getElementById('wrap').innerHTML"),
              "<p id=\"esc\" title=\"say &quot;hi&quot;\">a &lt; b&nbsp;&amp; c<br></p>");
    // textContent keeps every text, a script's too; innerText what a reader sees.
    EXPECT_EQ(eval(tt, "document.getElementById('text').textContent"), "Hello &\n   byevar hidden = 1;");
    EXPECT_EQ(eval(tt, "document.getElementById('text').innerText"), "Hello & bye");
}

inline void resolvesLinksAgainstTheBaseAddress(ContractTest& tt) {
    auto& t = a(tt);
    t.loadAndWait(t.server.url("/dir/parsed-base"));
    EXPECT_EQ(eval(tt, "document.getElementById('A').href"), t.server.url("/sub/dir/page?x=1"));
    EXPECT_EQ(eval(tt, "document.getElementById('img').src"), t.server.url("/sub/pic.png"));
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
    static const contract::Check parsingChecks[] = {
        {"ReadsTheTitleAsAParserDoes", contract::readsTheTitleAsAParserDoes},
        {"FindsElementsByIdAsAParserDoes", contract::findsElementsByIdAsAParserDoes},
        {"MendsElementsAsAParserDoes", contract::mendsElementsAsAParserDoes},
        {"ResolvesLinksAgainstTheBaseAddress", contract::resolvesLinksAgainstTheBaseAddress},
    };
    std::vector<contract::Check> all(std::begin(checks), std::end(checks));
    all.insert(all.end(), std::begin(parsingChecks), std::end(parsingChecks));
    std::string suite = "WebEngineContract_" + engineName;
    for (auto& c : all) {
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
