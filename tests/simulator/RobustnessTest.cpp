// Bad queries get an answer, never a crash; many clients at once lose nothing.
#include "SimulatorFixture.h"

#include <jc/BuildSettings.h>

#include <atomic>
#include <thread>

namespace jc::sim::testing {
namespace {

using Robustness = SimulatorTest;

// Each path is joined to each query by plain concatenation, so an entry carries no '?' of its own.
// The 20 paths and 8 queries make 160 GET requests.
const char* const kEndpoints[] = {
    "/send-prank2.php", "/get-prank-status.php", "/get-free-pranks-num.php", "/get-prank-options-list-iphone.php",
    "/get-prank-history-iphone.php", "/auth-login.php", "/verify-phone.php", "/free-tokens-iphone.php",
    "/listen.php", "/image.php", "/share-page.php", "/m/", "/m/paypal", "/m/paypal/approve", "/API/iPhone/",
    "/iPhone/login.php", "/ads/banner", "/ads/click", "/offerwall/wall", "/twitter-share.php",
};

TEST_F(Robustness, MissingHugeAndNonAsciiValuesGetAnAnswer) {
    // Four copies in one query make a request line of about 6000 characters. The loop accepts a
    // 414, so a much longer value could be refused for its length and still pass without reaching
    // an endpoint.
    const std::string huge(1500, '9');
    // These cover no query at all, separators without keys, long values, bytes that are not UTF-8
    // (%FF, or %C3 followed by an ordinary character), encoded zero bytes and line breaks, broken
    // escapes such as %zz, and numbers out of range. For instance, 99999999999999999999 does not
    // fit in 64 bits.
    const std::string queries[] = {
        "",
        "?",
        "?&&==&",
        "?phone=" + huge + "&shortname=" + huge + "&tokenid=" + huge + "&cid=" + huge + "&s=1&step=1&section=rate",
        "?cid=%FF%FE%00%01&deviceid=%C3%28&tokenid=caf%C3%A9&section=getcomment&contentid=%E2%82%AC",
        "?phone=%&shortname=%zz&rec=99999999999999999999&contentid=-1&rating=1e308&width=-5&height=99999",
        "?tokennum=&verifier=&s=2&code=&step=2&section=addcomment&comment=%3Cscript%3E&name=" + huge,
        "?url=" + huge + "&title=%00%0D%0A&image=" + huge + "&pub=" + huge + "&user=" + huge,
    };
    for (const char* endpoint : kEndpoints) {
        for (const auto& q : queries) {
            std::string target = endpoint + q;
            Answer a = get(target);
            // Status 0 is what answerOf() leaves when no response came. The test stops there,
            // since the remaining requests would tell nothing new once the server is gone.
            ASSERT_NE(a.status, 0) << "no answer: " << endpoint << q.substr(0, 60);
            // Refusals in the 400 range are good answers here; only a server error counts as a
            // failure.
            EXPECT_LT(a.status, 500) << endpoint << q.substr(0, 60);
            // The prefix test also matches a type followed by a charset. Empty bodies are left out
            // because the parser rejects a document without a root element.
            if (a.contentType.starts_with("text/xml") && !a.body.empty()) {
                EXPECT_TRUE(wellFormed(a.body)) << endpoint << q.substr(0, 60) << "\n" << a.body.substr(0, 200);
            }
        }
    }
    // Raw bytes outside ASCII in the request line itself.
    Answer raw = get("/get-free-pranks-num.php?deviceid=\xC3\xA9\xFF");
    // The byte FF cannot occur in UTF-8, so copying it unchanged into a UTF-8 answer would make
    // the parse below fail.
    EXPECT_EQ(raw.status, 200);
    EXPECT_TRUE(wellFormed(raw.body));
    // A request line beyond the server's limit is refused, and the server goes on.
    EXPECT_EQ(get("/get-free-pranks-num.php?deviceid=" + std::string(20000, 'x')).status, 414);
    // The body limit is separate from the request line limit: 200000 bytes of form data give 413,
    // not 414.
    EXPECT_EQ(post("/iPhone/buy-tokens.php", std::string(200000, 'x'), "application/x-www-form-urlencoded").status,
              413);
    // An ordinary request after the two refusals shows that the server still serves.
    EXPECT_EQ(get("/connection_checker.php").body, "1");
    EXPECT_EQ(get("/nosuch.php").status, 404);
    // A known path with an unsupported method gives 405, which keeps it apart from the 404 of an
    // unknown path.
    EXPECT_EQ(answerOf(client->Put("/send-prank2.php", "", "text/plain")).status, 405);
}

TEST_F(Robustness, TenClientsAtOnceLoseNothing) {
    constexpr int kClients = 10, kEach = 1000;
    // One token for each request is more than the calls can use: 4000 of the 10000 requests place
    // a call, so the account cannot run dry and cause refusals.
    const int startTokens = kClients * kEach;
    sim->state().setAccount("LOAD000001", startTokens);
    const Config& c = config();
    // All workers add to these counters at the same time, so they have to be atomic for the exact
    // comparisons at the end to hold.
    std::atomic<int> placed{0}, rated{0}, commented{0}, failures{0};

    // Each worker has a client of its own, so the requests really overlap instead of queueing on
    // one connection. It captures the locals by reference, which is valid only because the threads
    // are joined before the test ends.
    auto worker = [&](int n) {
        httplib::Client cl("127.0.0.1", sim->port());
        cl.set_keep_alive(true);
        cl.set_read_timeout(30, 0);
        // The verifier is computed over the identity, phone and shortname that also stand in the
        // query. Changing one of them means changing both places.
        const std::string sendTarget = "/send-prank2.php?phone=5551234567&shortname=karaoke&cid=&rec=1"
                                       "&tokenid=LOAD000001&tokennum=LOAD000001&jcwsid=" +
                                       c.wsid + "&fromp=iphone&verifier=" +
                                       md5Lower("iphone:LOAD000001:5551234567:karaoke:" + c.skey);
        for (int i = 0; i < kEach; ++i) {
            std::string target;
            // In every five requests two place a call, one rates, one comments and one only reads.
            // With 1000 requests a client that is 400, 200, 200 and 200.
            switch (i % 5) {
            case 0:
            case 1: target = sendTarget; break;
            case 2:
                // The digest input starts with the content id followed directly by the rating: 101
                // and 60 give "10160". The ip value differs in each request, such as c3-17 for
                // client 3 at i = 17.
                target = "/listen.php?section=rate&verifier=" + md5Lower("10160" + c.skey) +
                         "&rating=60&contentid=101&ip=c" + std::to_string(n) + "-" + std::to_string(i);
                break;
            case 3:
                target = "/listen.php?section=addcomment&contentid=102&name=c" + std::to_string(n) + "&comment=n" +
                         std::to_string(i);
                break;
            default:
                // Only i = 4, 9, 14 and so on arrive here, alternately even and odd, so the two
                // reading requests take turns.
                target = i % 2 ? "/get-free-pranks-num.php?deviceid=load" : "/listen.php?section=listen&type=new";
            }
            auto r = cl.Get(target.c_str());
            // A missing result must be caught before the body is read below. The continue also
            // keeps a failed request out of the other tallies.
            if (!r || r->status != 200) {
                ++failures;
                continue;
            }
            // The refusal codes used in ScenarioTest.cpp have one or two characters, so a longer
            // cid is counted as a placed call.
            if (i % 5 < 2 && tag(r->body, "cid").size() > 2)
                ++placed;
            if (i % 5 == 2 && tag(r->body, "success") == "1")
                ++rated;
            if (i % 5 == 3 && tag(r->body, "success") == "1")
                ++commented;
        }
    };
    std::vector<std::thread> threads;
    for (int n = 0; n < kClients; ++n)
        threads.emplace_back(worker, n);
    // Joining makes the counters final before they are compared, and a thread destroyed while
    // still joinable would end the process.
    for (auto& t : threads)
        t.join();

    EXPECT_EQ(failures, 0);
    // 10 * 1000 * 2 / 5 gives 4000 calls, and the ratings below come to 2000.
    EXPECT_EQ(placed, kClients * kEach * 2 / 5);
    EXPECT_EQ(rated, kClients * kEach / 5);
    // Each placed call costs one token, so 10000 - 4000 leaves 6000. A lost update between two
    // clients would leave more.
    EXPECT_EQ(sim->state().tokens("LOAD000001"), startTokens - placed);
    Totals t = sim->state().totals();
    EXPECT_EQ(t.callsPlaced, placed);
    EXPECT_EQ(t.ratings, rated);
    // Comments have no fixed number to reach; the server's total only has to agree with the
    // successes the clients saw.
    EXPECT_EQ(t.comments, commented);
    // The history request has its own digest: account, history salt and key, joined by colons.
    std::string v = md5Lower("LOAD000001:" + c.historySalt + ":" + c.skey);
    std::string history = get("/get-prank-history-iphone.php?tokennum=LOAD000001&verifier=" + v).body;
    EXPECT_EQ(static_cast<int>(tags(history, "entry").size()), placed.load());
    // The workers alone have sent 10000 requests by now, twice what is kept.
    EXPECT_EQ(sim->received().size(), 5000u);  // only the most recent are kept
}

TEST(Settings, DefaultsEqualTheBuildSettings) {
    Config c;
    EXPECT_EQ(c.bind, "127.0.0.1");
    EXPECT_EQ(c.port, jc::build::kSimulatorPort);
    EXPECT_EQ(c.skey, jc::build::kSkey);
    EXPECT_EQ(c.wsid, jc::build::kWsid);
    EXPECT_EQ(c.historySalt, jc::build::kHistorySalt);
    EXPECT_EQ(c.offerWallAppId, jc::build::kOfferWallAppId);
    EXPECT_EQ(c.offerWallPassword, jc::build::kOfferWallPassword);
    EXPECT_EQ(c.bannerPublisherId, jc::build::kBannerPublisherId);
    // The program's built-in service address must lead to the simulator's default port, so that
    // both work together without any settings.
    EXPECT_EQ(std::string(jc::build::kServiceUrl), "http://127.0.0.1:" + std::to_string(c.port));
}

TEST(Settings, FlagsOfTheCommandLine) {
    std::string error;
    bool help = false;
    // Values are accepted both as a separate argument and after an equals sign. The first element
    // is the program name, as in main().
    const char* argv[] = {"sim", "--port", "0", "--bind=0.0.0.0", "--skey", "1111222233334444", "--connect-after",
                          "1.5", "--complete-after", "3", "--scenario", "down@/listen.php", "--block", "5550001234",
                          "--block", "5550004321", "--quiet-hours", "9-21", "--captcha-code", "777", "--quiet"};
    auto c = parseArguments(static_cast<int>(std::size(argv)), argv, error, help);
    // The checks below dereference the result, so the test must stop here when parsing failed.
    ASSERT_TRUE(c) << error;
    EXPECT_EQ(c->port, 0);
    EXPECT_EQ(c->bind, "0.0.0.0");
    EXPECT_EQ(c->skey, "1111222233334444");
    EXPECT_DOUBLE_EQ(c->connectAfter, 1.5);
    EXPECT_DOUBLE_EQ(c->completeAfter, 3);
    EXPECT_EQ(c->scenarios, std::vector<std::string>{"down@/listen.php"});
    // A repeated flag adds to the list, in the order given, instead of replacing the earlier
    // value.
    EXPECT_EQ(c->blockedNumbers, (std::vector<std::string>{"5550001234", "5550004321"}));
    EXPECT_EQ(c->quietStart, 9);
    EXPECT_EQ(c->quietEnd, 21);
    EXPECT_EQ(c->captchaCode, "777");
    EXPECT_TRUE(c->quiet);

    // Besides unknown flags and unreadable values, combinations are refused: quiet hours that end
    // before they start, and a call that would complete after 5 seconds but connect only after 10.
    const std::vector<std::vector<const char*>> bad = {
        {"sim", "--port", "70000"},     {"sim", "--port"},
        {"sim", "--nosuch"},            {"sim", "--connect-after", "x"},
        {"sim", "--quiet-hours", "21-9"}, {"sim", "--connect-after", "10", "--complete-after", "5"},
        {"sim", "--captcha-code", "ab"},
    };
    for (const auto& args : bad) {
        EXPECT_FALSE(parseArguments(static_cast<int>(args.size()), args.data(), error, help)) << args[1];
        EXPECT_FALSE(error.empty());
        // Both a mistake and --help return no settings; the help flag is what tells them apart.
        EXPECT_FALSE(help);
    }
    // The usage text comes back through the error string, so a caller prints the same string in
    // either case.
    const char* helpArgs[] = {"sim", "--help"};
    EXPECT_FALSE(parseArguments(2, helpArgs, error, help));
    EXPECT_TRUE(help);
    EXPECT_NE(error.find("--scenario"), std::string::npos);
}

}  // namespace
}  // namespace jc::sim::testing
