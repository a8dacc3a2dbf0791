#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/core/Device.h"
#include "platform/core/Files.h"
#include "platform/core/Http.h"
#include "platform/core/LazyLibrary.h"
#include "platform/core/Log.h"
#include "platform/core/Md5.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Regex.h"
#include "platform/core/Settings.h"
#include "platform/core/Url.h"
#include "platform/core/XmlParser.h"
#include "support/TempDir.h"

using namespace jc;

namespace {

TEST(Md5, UpperCaseHexOfUtf8Bytes) {
    EXPECT_EQ(md5Hex(""), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(md5Hex("The quick brown fox jumps over the lazy dog"), "9E107D9D372BB6826BD81D3542A419D6");
    EXPECT_EQ(md5Hex("\xc3\xa9"), md5Hex(std::string("\xc3\xa9")));
}

TEST(LazyLibrary, OpensTheFirstUsableFileAndSaysWhatIsMissing) {
    void* found = nullptr;
    std::string error;
    log::Capture log;
    // A file that is not there is passed over for the next one.
    EXPECT_TRUE(lazy::open("libc", {"libjc-not-there.so.1", "libc.so.6"}, {{&found, "strlen"}}, error)) << error;
    EXPECT_NE(found, nullptr);
    EXPECT_EQ(error, "");

    void* missing = nullptr;
    EXPECT_FALSE(lazy::open("libc", {"libc.so.6"}, {{&found, "strlen"}, {&missing, "jc_not_a_function"}}, error));
    EXPECT_NE(error.find("has no jc_not_a_function"), std::string::npos) << error;
    EXPECT_FALSE(lazy::open("Nothing", {"libjc-not-there.so.1"}, {{&found, "strlen"}}, error));
    EXPECT_EQ(error.rfind("Nothing cannot be loaded", 0), 0u) << error;
    EXPECT_TRUE(log.contains("Nothing cannot be loaded"));
}

TEST(Regex, MatchesWholeTextsOnly) {
    auto re = Regex::compile("[a-z]+@[a-z]+\\.[a-z]{2,}");
    ASSERT_TRUE(re);
    EXPECT_TRUE(re->matchesWhole("me@example.com"));
    EXPECT_FALSE(re->matchesWhole(" me@example.com"));
    EXPECT_FALSE(re->matchesWhole("me@example.com and more"));
    EXPECT_FALSE(Regex::compile("(unclosed"));
    // A long input must not exhaust the stack.
    std::string huge(2'000'000, 'a');
    EXPECT_FALSE(re->matchesWhole(huge));
}

TEST(Files, AtomicWriteReplacesWholeAndLeavesNoTemporaryFiles) {
    jc::testing::TempDir dir;
    std::string path = dir.file("x.bin");
    std::string bytes("a\0b", 3);
    ASSERT_TRUE(files::writeFileAtomically(path, bytes));
    EXPECT_EQ(files::readFile(path), bytes);
    ASSERT_TRUE(files::writeFileAtomically(path, "second"));
    EXPECT_EQ(files::readFile(path), "second");
    int count = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path())) {
        (void)e;
        ++count;
    }
    EXPECT_EQ(count, 1);
    EXPECT_FALSE(files::writeFileAtomically(dir.file("missing/x"), "x"));
    EXPECT_FALSE(files::readFile(dir.file("nothing")));
}

TEST(Files, DocumentsFolderFollowsXdgDataHome) {
    jc::testing::TempDir dir;
    files::setDocumentsDirForTests("");
    std::string old = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
    EXPECT_EQ(files::documentsDir(), dir.path() + "/jestocall");
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() + "/jestocall"));
    if (old.empty())
        unsetenv("XDG_DATA_HOME");
    else
        setenv("XDG_DATA_HOME", old.c_str(), 1);
}

TEST(Device, IdentifierIsStableHexAndNotTheMachineId) {
    std::string id = device::uniqueIdentifier();
    ASSERT_EQ(id.size(), 40u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(id, device::uniqueIdentifier());
    if (auto mid = files::readFile("/etc/machine-id")) {
        EXPECT_EQ(id.find(mid->substr(0, 16)), std::string::npos);
    }
    EXPECT_NE(device::model(), "iPhone");
}

TEST(Random, SeedMakesTheSequenceRepeatable) {
    random::seed(42);
    uint32_t a = random::next32(), b = random::next32();
    random::seed(42);
    EXPECT_EQ(random::next32(), a);
    EXPECT_EQ(random::next32(), b);
}

TEST(Settings, AddressesComeFromTheEnvironmentWithoutTrailingSlash) {
    setenv("JESTOCALL_SITE_URL", "http://127.0.0.1:9/", 1);
    EXPECT_EQ(settings::siteUrl(), "http://127.0.0.1:9");
    unsetenv("JESTOCALL_SITE_URL");
    EXPECT_EQ(settings::skey().size(), 16u);
    EXPECT_EQ(settings::wsid().size(), 20u);
    EXPECT_EQ(settings::historySalt().size(), 6u);
}

TEST(Url, OriginsCompareEqualHoweverTheSiteIsWritten) {
    struct Case {
        const char* address;
        const char* origin;
    } cases[] = {
        {"HTTPS://Secure.Example/pay?x=1#numTokens=2", "https://secure.example:443"},
        {"https://secure.example:443", "https://secure.example:443"},
        {"http://127.0.0.1:8765/m/done", "http://127.0.0.1:8765"},
        {"http://127.0.0.1:8765@evil.example/m/done", "http://evil.example:80"},
        {"http://user:pw@secure.example/", "http://secure.example:80"},
        {"/m/done", ""},
        {"secure.example/pay", ""},
        {"", ""},
    };
    for (auto& c : cases)
        EXPECT_EQ(url::origin(c.address), c.origin) << c.address;
    EXPECT_EQ(url::resolve("http://a.example/x/y?q#f", "../z?w=1"), "http://a.example/z?w=1");
    EXPECT_EQ(url::resolve("not an address", "/z"), "");
}

TEST(NotificationCenter, ObserversGetPostsOfTheirNameUntilTheyStop) {
    NotificationCenter center;
    int got = 0;
    std::shared_ptr<void> seen;
    auto token = center.addObserver("Points", [&](const Notification& n) {
        ++got;
        seen = n.object;
    });
    center.addObserver("Other", [&](const Notification&) { got += 100; });
    auto obj = std::make_shared<int>(5);
    center.post("Points", obj);
    EXPECT_EQ(got, 1);
    EXPECT_EQ(seen, obj);
    center.removeObserver(token);
    center.post("Points");
    EXPECT_EQ(got, 1);
}

TEST(Log, CaptureCollectsLinesAndRestoresTheSink) {
    std::string outer;
    log::setSink([&](std::string_view l) { outer.append(l); });
    {
        log::Capture cap;
        log::debug("inside");
        EXPECT_EQ(cap.text(), "inside\n");
    }
    log::debug("after");
    EXPECT_EQ(outer, "after");
    log::setSink({});
}

class HttpTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.Get("/text", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content("hello " + req.get_param_value("q"), "text/plain");
        });
        server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("not here", "text/plain");
        });
        server.Get("/redirect", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/text?q=moved");
        });
        server.Post("/form", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard l(mutex);
            postedBody = req.body;
            postedType = req.get_header_value("Content-Type");
            postedLength = req.get_header_value("Content-Length");
            res.set_content("Success: ok", "text/plain");
        });
        server.set_keep_alive_max_count(1);  // the program keeps connections open
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running())
            std::this_thread::yield();
    }
    void TearDown() override {
        server.stop();
        thread.join();
    }
    std::string url(const std::string& path) { return "http://127.0.0.1:" + std::to_string(port) + path; }

    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::mutex mutex;
    std::string postedBody, postedType, postedLength;
};

TEST_F(HttpTest, GetReturnsTheBodyWhateverTheStatus) {
    EXPECT_EQ(http::get(url("/text?q=there")), "hello there");
    EXPECT_EQ(http::get(url("/missing")), "not here");
    EXPECT_EQ(http::get(url("/redirect")), "hello moved");
}

TEST_F(HttpTest, PostSendsTheHeadersAndBody) {
    std::string body = "a=1&b=two";
    EXPECT_EQ(http::post(url("/form"),
                         {{"Content-Length", std::to_string(body.size())},
                          {"Content-Type", "application/x-www-form-urlencoded"}},
                         body),
              "Success: ok");
    std::lock_guard l(mutex);
    EXPECT_EQ(postedBody, body);
    EXPECT_EQ(postedType, "application/x-www-form-urlencoded");
    EXPECT_EQ(postedLength, "9");
}

TEST(Http, UnreachableOrMalformedAddressesGiveNoBytes) {
    EXPECT_EQ(http::get("http://127.0.0.1:1/nothing"), "");
    EXPECT_EQ(http::get("not an address"), "");
    EXPECT_EQ(http::get("file:///etc/hostname"), "");  // only http and https
    EXPECT_EQ(http::get(""), "");
}

struct Recorder : XmlParserDelegate {
    std::vector<std::string> events;
    void parserDidStartElement(XmlParser&, const std::string& n, const std::map<std::string, std::string>&) override {
        events.push_back("<" + n);
    }
    void parserFoundCharacters(XmlParser&, std::string_view s) override { events.push_back("'" + std::string(s)); }
    void parserDidEndElement(XmlParser&, const std::string& n) override { events.push_back(">" + n); }
    void parserParseErrorOccurred(XmlParser&, const std::string&) override { events.push_back("error"); }
};

TEST(XmlParser, ReportsEventsWithCharacterDataInPieces) {
    auto p = XmlParser::initWithData("<a><b>x &amp; <![CDATA[y]]></b></a>");
    Recorder r;
    p->setDelegate(&r);
    EXPECT_TRUE(p->parse());
    std::string joined;
    for (auto& e : r.events)
        if (e[0] == '\'')
            joined += e.substr(1);
    EXPECT_EQ(joined, "x & y");
    EXPECT_EQ(r.events.front(), "<a");
    EXPECT_EQ(r.events.back(), ">a");
    // It may be parsed again from the start.
    r.events.clear();
    EXPECT_TRUE(p->parse());
    EXPECT_EQ(r.events.front(), "<a");
}

// A delegate may leave some events to the defaults, which the parser then
// stops calling, or turn character data off between the elements it reads:
// every event it does take still comes, to the end and on a second parse.
TEST(XmlParser, DelegatesGetEveryEventTheyTake) {
    struct TextOnly : XmlParserDelegate {
        std::string text;
        void parserFoundCharacters(XmlParser&, std::string_view s) override { text += s; }
    };
    struct StartsOnly : XmlParserDelegate {
        std::string names;
        void parserDidStartElement(XmlParser&, const std::string& n, const std::map<std::string, std::string>&) override {
            names += n;
        }
    };
    struct TextOfB : XmlParserDelegate {
        std::string text;
        void parserDidStartElementNamed(XmlParser&, std::string_view n, const char**) override {
            setWantsCharacters(n == "b");
        }
        void parserDidEndElementNamed(XmlParser&, std::string_view) override { setWantsCharacters(false); }
        void parserFoundCharacters(XmlParser&, std::string_view s) override { text += s; }
    };
    auto p = XmlParser::initWithData("<a>1<b>x &amp; y</b>2<c>z</c><b>w</b></a>");
    for (int pass = 0; pass < 2; ++pass) {
        TextOnly t;
        StartsOnly s;
        TextOfB b;
        p->setDelegate(&t);
        EXPECT_TRUE(p->parse());
        p->setDelegate(&s);
        EXPECT_TRUE(p->parse());
        p->setDelegate(&b);
        EXPECT_TRUE(p->parse());
        EXPECT_EQ(t.text, "1x & y2zw");
        EXPECT_EQ(s.names, "abcb");
        EXPECT_EQ(b.text, "x & yw");
    }
}

TEST(XmlParser, MalformedOrEmptyInputEndsWithAnError) {
    for (const char* doc : {"<a><b>text</a>", "", "not xml"}) {
        auto p = XmlParser::initWithData(doc);
        Recorder r;
        p->setDelegate(&r);
        EXPECT_FALSE(p->parse()) << doc;
        EXPECT_EQ(r.events.back(), "error") << doc;
    }
}

}  // namespace

namespace {

TEST(Http, AbortAllEndsARequestInFlightAtOnce) {
    httplib::Server server;
    server.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(std::chrono::seconds(3));
        res.set_content("late", "text/plain");
    });
    int port = server.bind_to_any_port("127.0.0.1");
    std::thread t([&] { server.listen_after_bind(); });
    while (!server.is_running())
        std::this_thread::yield();
    std::string got = "unset";
    std::thread client([&] { got = http::get("http://127.0.0.1:" + std::to_string(port) + "/slow"); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    http::abortAll();
    client.join();
    EXPECT_EQ(got, "");  // not "late": the transfer gave up
    EXPECT_EQ(http::get("http://127.0.0.1:" + std::to_string(port) + "/slow"), "");
    http::resumeAll();
    server.stop();
    t.join();
}

}  // namespace
