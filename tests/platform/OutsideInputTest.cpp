// The HTTP loader and the XML parser against input that would hold the
// program: answers too large (also once inflated), trickling or stalled, many
// requests in a row; documents that expand or nest without end.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/core/Http.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/core/XmlParser.h"
#include "support/RawHttpServer.h"
#include "support/ScopedEnv.h"

using namespace jc;
using jc::testing::RawHttpServer;
using jc::testing::ScopedEnv;

namespace {

class HttpBounds : public ::testing::Test {
protected:
    // This thread is the main thread; requests made here get its time-outs.
    void SetUp() override { RunLoop::main().reset(std::make_shared<SteadyClock>()); }
};

std::string onAnotherThread(const std::string& url) {
    std::string got;
    std::thread([&] { got = http::get(url); }).join();
    return got;
}

TEST_F(HttpBounds, SequentialRequestsToOneHostShareAConnection) {
    RawHttpServer server([](RawHttpServer::Exchange& e) { return e.send(RawHttpServer::answer("ok")); });
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(http::get(server.url("/n" + std::to_string(i))), "ok");
    // From the queue's threads too, one after the other.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(onAnotherThread(server.url("/t")), "ok");
    EXPECT_EQ(server.requestCount(), 8);
    EXPECT_EQ(server.acceptedConnections(), 1);
}

TEST_F(HttpBounds, AKeptConnectionTheServerClosedIsReplaced) {
    RawHttpServer server([](RawHttpServer::Exchange& e) {
        e.send(RawHttpServer::answer("once", "Connection: close\r\n"));
        return false;
    });
    EXPECT_EQ(http::get(server.url("/a")), "once");
    EXPECT_EQ(http::get(server.url("/b")), "once");
    EXPECT_EQ(server.acceptedConnections(), 2);
}

TEST_F(HttpBounds, AnswersPastTheirLimitGiveNoBytesCountedAfterInflating) {
    ScopedEnv text("JESTOCALL_HTTP_TEXT_LIMIT", "65536");
    ScopedEnv image("JESTOCALL_HTTP_IMAGE_LIMIT", "16384");
    const std::string small(20000, 'x');
    const std::string bomb = RawHttpServer::gzip(std::string(4 << 20, '\0'));  // 4 MB in about 4 KB
    ASSERT_LT(bomb.size(), 65536u);
    RawHttpServer server([&](RawHttpServer::Exchange& e) {
        if (e.target == "/bomb")
            return e.send(RawHttpServer::answer(bomb, "Content-Encoding: gzip\r\n"));
        if (e.target.rfind("/endless", 0) == 0) {  // chunked, never ends
            e.send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
            const std::string chunk = "4000\r\n" + std::string(0x4000, 'y') + "\r\n";
            while (e.send(chunk)) {
            }
            return false;
        }
        return e.send(RawHttpServer::answer(small));
    });
    EXPECT_EQ(http::get(server.url("/small")), small);
    log::Capture log;
    EXPECT_TRUE(http::get(server.url("/small"), http::Answer::Image).empty());
    EXPECT_TRUE(log.contains("longer than 16384 bytes")) << log.text();
    EXPECT_TRUE(http::get(server.url("/bomb")).empty());
    EXPECT_TRUE(http::get(server.url("/endless?tokenid=SECRET1")).empty());
    EXPECT_TRUE(log.contains("HTTP answer from " + server.url("/endless") + " dropped: longer than 65536 bytes"))
        << log.text();
    EXPECT_FALSE(log.contains("SECRET1"));
    // The connection cut off is not reused; the next request still works.
    EXPECT_EQ(http::get(server.url("/small")), small);
}

// A service that stops sending, or sends a byte now and then, holds a
// request on the main thread only briefly; one on a queue thread waits.
TEST_F(HttpBounds, MainThreadRequestsEndSoonOnASlowService) {
    ScopedEnv whole("JESTOCALL_HTTP_MAIN_TIMEOUT", "1.2");
    ScopedEnv stall("JESTOCALL_HTTP_MAIN_STALL", "0.4");
    RawHttpServer server([](RawHttpServer::Exchange& e) {
        if (e.target == "/pause") {  // the head, then two seconds of silence
            e.send("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n");
            for (int i = 0; i < 40 && !e.stopping(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            return e.send("late");
        }
        // A byte every 100 ms for ten seconds.
        e.send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n");
        for (int i = 0; i < 100; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (!e.send("z"))
                break;
        }
        return false;
    });
    log::Capture log;
    EXPECT_EQ(http::get(server.url("/pause")), "");  // the stall is seen within about a second
    EXPECT_TRUE(log.contains("given up: no byte for 0.4 s")) << log.text();
    EXPECT_EQ(http::get(server.url("/trickle")), "");
    EXPECT_TRUE(log.contains("given up: no whole answer within 1.2 s")) << log.text();
    EXPECT_EQ(onAnotherThread(server.url("/pause")), "late");
}

}  // namespace

namespace {

bool parses(const std::string& document, std::string* error = nullptr) {
    auto parser = XmlParser::initWithData(document);
    bool ok = parser->parse();
    if (error)
        *error = parser->errorMessage();
    return ok;
}

TEST(XmlBounds, EntityExpansionAndDeepNestingAreRefused) {
    // Ten levels of ten: a billion "lol"s from under a kilobyte.
    std::string laughs = "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol0 \"lol\">";
    for (int i = 1; i <= 9; ++i) {
        laughs += "<!ENTITY lol" + std::to_string(i) + " \"";
        for (int j = 0; j < 10; ++j)
            laughs += "&lol" + std::to_string(i - 1) + ";";
        laughs += "\">";
    }
    laughs += "]><lolz>&lol9;</lolz>";
    std::string error;
    EXPECT_FALSE(parses(laughs, &error));
    EXPECT_NE(error.find("amplification"), std::string::npos) << error;

    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    for (int i = 0; i < 100000; ++i)
        deep += "</a>";
    EXPECT_FALSE(parses(deep, &error));
    EXPECT_NE(error.find("nested more than 256 deep"), std::string::npos) << error;

    // What answers do hold still reads: a few levels, a few small entities.
    std::string fine = "<!DOCTYPE r [<!ENTITY co \"Jestocall &amp; co\">]><r><a><b>&co; &lt;3</b></a></r>";
    EXPECT_TRUE(parses(fine, &error)) << error;
    std::string nested;
    for (int i = 0; i < 200; ++i)
        nested += "<a>";
    for (int i = 0; i < 200; ++i)
        nested += "</a>";
    EXPECT_TRUE(parses(nested, &error)) << error;
}

}  // namespace
