/*
 * Checks HTML parsing on literal strings, then drives web views through loading, refusal, audio
 * playback and timed refresh. The view tests share one pattern: attach a delegate that counts
 * callbacks, call loadRequest, then turn the main run loop so that queued callbacks arrive before
 * the counts are read. The run loop and the log of played audio are global state, so the fixture
 * resets both before each of its tests. Only the refresh test needs real HTTP, which it gets from
 * a local server on its own thread.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/web/HeadlessAudioEngine.h"
#include "platform/web/HtmlDocument.h"
#include "platform/web/WebEngineContract.h"
#include "platform/web/WebView.h"

using namespace jc;

namespace {

// The comma expression gives the call a value to initialise a constant with, so registration runs
// during static initialisation, before main starts the tests.
const bool registered = (registerWebEngineContract("Headless", {}), true);

TEST(HtmlDocument, ReadsTitlesElementsAndRefreshFromLooseMarkup) {
    // The id "A" appears three times: in a comment, in a script string and on a real link. A
    // parser that looked inside either of the first two would return "/comment" or "/script" for
    // the href checked below.
    auto d = HtmlDocument::parse(
        "<HTML><head><TITLE>Share &amp;\n Prank</TITLE>"
        "<meta http-equiv='Refresh' content='2; URL=/done#x'></head>"
        "<body><!-- <a id=\"A\" href=\"/comment\"> --><script>var s = '<a id=\"A\" href=\"/script\">';</script>"
        "<div id=outer class=box><a ID=\"A\" href='/real?a=1&amp;b=2'>link <b>bold</b></a><br><img id=i src=x.png>"
        "</div><p id=\"open\">never closed");
    EXPECT_EQ(d.title(), "Share & Prank");
    auto a = d.elementById("A");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->attribute("HREF").value_or(""), "/real?a=1&b=2");
    EXPECT_EQ(a->textContent(), "link bold");
    EXPECT_EQ(d.elementById("outer")->attribute("class").value_or(""), "box");
    // innerHTML is written out from the parsed tree, not copied from the source: the input has
    // id=i without quotes and the output has id="i".
    EXPECT_NE(d.elementById("outer")->innerHTML().find("<img id=\"i\" src=\"x.png\">"), std::string::npos);
    EXPECT_EQ(d.elementById("open")->textContent(), "never closed");
    ASSERT_TRUE(d.refresh());
    // The content "2; URL=/done#x" splits into the delay 2 and the address "/done#x", with the
    // fragment kept and the keyword matched in upper case.
    EXPECT_EQ(d.refresh()->first, 2);
    EXPECT_EQ(d.refresh()->second, "/done#x");
    EXPECT_EQ(HtmlDocument::parse("").title(), "");
    EXPECT_EQ(HtmlDocument::parse("<title>unterminated").title(), "unterminated");
}

struct Counter : WebViewDelegate {
    int started = 0, finished = 0;
    bool allow = true;
    bool webViewShouldStartLoadWithRequestNavigationType(const std::shared_ptr<WebView>&, const URLRequest&,
                                                         WebViewNavigationType) override {
        // Tests set this before loading; false turns down every navigation the view asks about.
        return allow;
    }
    void webViewDidStartLoad(const std::shared_ptr<WebView>&) override { started++; }
    void webViewDidFinishLoad(const std::shared_ptr<WebView>&) override { finished++; }
};

class WebViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // With a manual clock, timers depend on explicit advance calls, so a delay of seconds
        // costs no real waiting.
        RunLoop::main().reset(std::make_shared<ManualClock>());
        HeadlessAudioEngine::clearLog();
    }
};

TEST_F(WebViewTest, AudioAddressesArePlayedAndReportedAsALoad) {
    auto counter = std::make_shared<Counter>();
    auto first = WebView::initWithFrame({0, 0, 1, 1});
    first->setDelegate(counter);
    first->loadRequest(URLRequest::requestWithURLCachePolicyTimeoutInterval(
        "http://site.test/sarchive/gotcha.mp3", URLRequestCachePolicy::UseProtocolCachePolicy, 100));
    EXPECT_EQ(counter->started, 0);  // reported on the next turn, as a page would be
    RunLoop::main().drain();
    EXPECT_EQ(counter->started, 1);
    EXPECT_EQ(counter->finished, 1);
    auto second = WebView::initWithFrame({0, 0, 1, 1});
    second->loadRequest(URLRequest::requestWithURL("http://site.test/sarchive/other.MP3?x=1"));
    // There is no drain after the second load, so this also shows that playback begins inside
    // loadRequest, while the delegate callbacks wait for the loop. The second address has an
    // upper-case extension and a query, and still counts as audio.
    auto played = HeadlessAudioEngine::played();
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[0].url, "http://site.test/sarchive/gotcha.mp3");
    EXPECT_EQ(played[0].timeoutSeconds, 100);
    EXPECT_EQ(HeadlessAudioEngine::playingCount(), 2);  // the first keeps playing
    EXPECT_EQ(first->request()->url, "http://site.test/sarchive/gotcha.mp3");
    // Releasing the view ends its own playback, taking the count from 2 to 1 while the first view
    // is still held.
    second.reset();
    EXPECT_EQ(HeadlessAudioEngine::playingCount(), 1);
    // The extension has to end the path: ".mp3" inside a query does not count, nor does a last
    // segment "mp3" with no dot.
    EXPECT_FALSE(AudioEngine::isAudioURL("http://site.test/page.php?f=x.mp3"));
    EXPECT_FALSE(AudioEngine::isAudioURL("http://site.test/mp3"));
}

struct FailCounter : Counter {
    int failed = 0;
    void webViewDidFailLoadWithError(const std::shared_ptr<WebView>&, const std::string&) override { failed++; }
};

// Recording, preview, share and purchase addresses come from the service.
TEST_F(WebViewTest, OnlyHttpAndHttpsAddressesAreLoadedOrPlayed) {
    // The list covers upper-case schemes, addresses ending in .mp3 that would otherwise be played,
    // a path with no scheme, and the empty string.
    for (const char* url : {"file:///etc/passwd", "FILE:///home/user/rec.mp3", "data:text/html,<b>x</b>",
                            "javascript:alert(1)", "about:blank", "/sarchive/local.mp3", ""}) {
        SCOPED_TRACE(url);
        auto counter = std::make_shared<FailCounter>();
        auto view = WebView::initWithFrame({0, 0, 1, 1});
        view->setDelegate(counter);
        log::Capture log;
        view->loadRequest(URLRequest::requestWithURL(url));
        RunLoop::main().drain();
        // The played log is cleared once per test, not per pass, so this covers the earlier
        // addresses as well.
        EXPECT_TRUE(HeadlessAudioEngine::played().empty());
        EXPECT_FALSE(view->hasEngine());
        EXPECT_FALSE(view->request());
        EXPECT_EQ(counter->started, 0);
        // A rejected address gives one failure and no start, so a delegate cannot rely on seeing a
        // start before a failure.
        EXPECT_EQ(counter->failed, 1);
        EXPECT_TRUE(log.contains("Not loaded: an address")) << log.text();
    }
    auto view = WebView::initWithFrame({0, 0, 1, 1});
    // Schemes compare without regard to case. The size of 1 below counts this load alone, as the
    // loop added nothing to the log.
    view->loadRequest(URLRequest::requestWithURL("HTTPS://site.test/sarchive/rec.mp3"));
    EXPECT_EQ(HeadlessAudioEngine::played().size(), 1u);
}

TEST_F(WebViewTest, ADelegateCanRefuseALoad) {
    auto counter = std::make_shared<Counter>();
    counter->allow = false;
    auto view = WebView::create();
    view->setDelegate(counter);
    view->loadRequest(URLRequest::requestWithURL("http://127.0.0.1:9/none"));
    RunLoop::main().drain();
    EXPECT_EQ(counter->started, 0);
    // A refused load leaves no current request behind, and the start callback is not sent.
    EXPECT_FALSE(view->request());
}

TEST_F(WebViewTest, AMetaRefreshIsFollowedAfterItsDelayOnTheClock) {
    httplib::Server server;
    server.Get("/wait", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("<meta http-equiv=\"refresh\" content=\"3; url=/m/done#numTokens=25&tokenid=T9\">",
                        "text/html");
    });
    server.Get("/m/done", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("<title>Done</title>", "text/html");
    });
    // Binding comes before the thread starts, so the port chosen by the system is known here and
    // can go into the base address.
    int port = server.bind_to_any_port("127.0.0.1");
    std::thread t([&] { server.listen_after_bind(); });
    while (!server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    auto counter = std::make_shared<Counter>();
    auto view = WebView::create();
    view->setDelegate(counter);
    std::string base = "http://127.0.0.1:" + std::to_string(port);
    view->loadRequest(URLRequest::requestWithURL(base + "/wait"));
    // The page comes over a real socket, so the loop is run until the callback arrives; a single
    // drain could return before the response does.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return counter->finished == 1; }));
    // The two steps straddle the 3 second delay: at 2.9 the second load must not have started, and
    // at 3.1 it is due.
    RunLoop::main().advance(2.9);
    EXPECT_EQ(counter->started, 1);
    RunLoop::main().advance(0.2);
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return counter->finished == 2; }));
    // The relative target is resolved against the server's base, and the bare "&" in the fragment
    // survives attribute decoding unchanged.
    EXPECT_EQ(view->request()->url, base + "/m/done#numTokens=25&tokenid=T9");
    // Following a refresh adds a history entry, so the waiting page can still be returned to.
    EXPECT_TRUE(view->canGoBack());
    server.stop();
    // The thread uses the local server by reference, so it must finish before the server is
    // destroyed; stop() is what lets its listen call return.
    t.join();
}

}  // namespace
