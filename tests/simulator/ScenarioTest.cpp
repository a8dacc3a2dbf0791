// Scenarios, the control endpoints and the request logs.
#include "SimulatorFixture.h"

#include "support/TempDir.h"

#include <chrono>
#include <fstream>
#include <sstream>

namespace jc::sim::testing {
namespace {

using Scenarios = SimulatorTest;

// Control requests are POSTs without a body. The status stays 0 when no response came, as in
// answerOf(), while the content type and location are not filled in.
Answer control(httplib::Client& c, const std::string& target) {
    auto r = c.Post(target.c_str());
    Answer a;
    if (r) {
        a.status = r->status;
        a.body = r->body;
    }
    return a;
}

TEST_F(Scenarios, EachRefusalCodeComesBackFromTheSendRequest) {
    for (const char* code : {"2", "3", "10", "20", "30", "31", "50"}) {
        // A count of 1 uses the scenario up on the send that follows, so each code is seen once
        // and does not leak into the next round.
        ASSERT_EQ(control(*client, "/_control/scenario?name=refuse-" + std::string(code) + "&count=1").status, 200);
        EXPECT_EQ(tag(send("dev").body, "cid"), code);
    }
    // Counted scenarios end by themselves, and refusals spend nothing.
    EXPECT_GT(tag(send("dev").body, "cid").size(), 2u);
    // The seven refused sends are not counted as calls; only the eighth, sent after the last
    // scenario ran out, is.
    EXPECT_EQ(sim->state().totals().callsPlaced, 1);
}

// The scenario in force at the send decides the fate of that call for good. The three calls are
// placed under different scenarios and looked at later, when none of them is active any more.
TEST_F(Scenarios, CallThatNeverConnectsAndCallWithoutRecording) {
    control(*client, "/_control/scenario?name=never-connect&count=1");
    std::string stuck = tag(send("dev").body, "cid");
    control(*client, "/_control/scenario?name=no-recording&count=1");
    std::string unrecorded = tag(send("dev").body, "cid");
    std::string normal = tag(send("dev").body, "cid");
    // The clock of the control endpoint, as a test of the real binary would move it.
    control(*client, "/_control/advance?seconds=3600");
    // An empty text means the status element is there without a value. A missing element would
    // give "<absent>" and fail.
    EXPECT_EQ(tag(status(stuck).body, "status"), "");
    EXPECT_EQ(tag(status(unrecorded).body, "status"), "tcaller");
    EXPECT_EQ(tag(status(unrecorded).body, "mp3path"), "none");
    EXPECT_NE(tag(status(normal).body, "mp3path"), "none");
}

// The token is taken when the call is placed and given back once the call has failed to connect,
// so the balance goes from 25 to 24 and back to 25.
TEST_F(Scenarios, TokenCallThatNeverConnectsIsNotCharged) {
    control(*client, "/_control/scenario?name=never-connect&count=1");
    // The last argument adds the tokennum parameter, which makes this a call paid from the
    // account.
    std::string cid = tag(send("DEMO123456", "5551234567", "karaoke", false, true).body, "cid");
    EXPECT_EQ(sim->state().tokens("DEMO123456"), 24);
    // Asking for the status before the completion time must not return the token yet.
    status(cid);
    EXPECT_EQ(sim->state().tokens("DEMO123456"), 24);
    advance(config().completeAfter);
    status(cid);
    // The second status request checks that the token is returned once; a repeated refund would
    // show as 26.
    status(cid);
    EXPECT_EQ(sim->state().tokens("DEMO123456"), 25);
}

TEST_F(Scenarios, BrokenAnswersOnOneEndpointOrOnAll) {
    // Without a count the scenario stays until it is cleared, and the endpoint parameter limits it
    // to one path, so the connection check still answers normally.
    control(*client, "/_control/scenario?name=empty&endpoint=/get-free-pranks-num.php");
    Answer empty = get("/get-free-pranks-num.php?deviceid=dev");
    EXPECT_EQ(empty.status, 200);
    EXPECT_EQ(empty.body, "");
    EXPECT_EQ(get("/connection_checker.php").body, "1");

    // Clears the previous scenario, so that the next answer is shaped by the new one alone.
    control(*client, "/_control/scenario?name=normal");
    control(*client, "/_control/scenario?name=malformed&endpoint=/send-prank2.php");
    Answer broken = send("dev");
    EXPECT_FALSE(broken.body.empty());
    // The body has content that the XML parser rejects, unlike the empty answer above.
    EXPECT_FALSE(wellFormed(broken.body));

    control(*client, "/_control/scenario?name=normal");
    // No endpoint is given, so the scenario applies to the different paths tried below.
    control(*client, "/_control/scenario?name=down");
    for (const char* path : {"/connection_checker.php", "/get-prank-status.php?cid=x", "/listen.php"}) {
        Answer down = get(path);
        EXPECT_EQ(down.status, 503) << path;
        EXPECT_EQ(down.body, "") << path;
    }
    // The control endpoints stay up.
    EXPECT_EQ(control(*client, "/_control/scenario?name=normal").status, 200);
    EXPECT_EQ(get("/connection_checker.php").body, "1");
}

TEST_F(Scenarios, SlowAnswerComesAfterTheDelay) {
    control(*client, "/_control/scenario?name=slow&endpoint=/connection_checker.php&delay_ms=300&count=1");
    // The clock starts after the control request has returned, so only the delayed answer is
    // measured. A steady clock is not moved by changes of the system time.
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(get("/connection_checker.php").body, "1");
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(300));
}

TEST_F(Scenarios, NoFillGivesNoBannerAd) {
    control(*client, "/_control/scenario?name=no-fill");
    // 204 means success without content: there is no ad to show, which is not an error.
    EXPECT_EQ(get("/ads/banner?pub=" + config().bannerPublisherId).status, 204);
}

TEST_F(Scenarios, BadControlRequestsAndStartUpScenarios) {
    EXPECT_EQ(control(*client, "/_control/scenario?name=nosuch").status, 400);
    EXPECT_EQ(control(*client, "/_control/scenario?name=down&endpoint=/nosuch.php").status, 400);
    // The simulated clock cannot be turned back.
    EXPECT_EQ(control(*client, "/_control/advance?seconds=-5").status, 400);
    EXPECT_EQ(get("/_control/scenario?name=down").status, 404);  // changes need POST
    EXPECT_EQ(control(*client, "/_control/account?tokenid=NEW0000001&tokens=7").status, 200);
    EXPECT_EQ(sim->state().tokens("NEW0000001"), 7);
    EXPECT_NE(get("/_control/state").body.find("\"tokenid\":\"NEW0000001\",\"tokens\":7"), std::string::npos);
    // Spends one of the account's 25 tokens, so the reset below has something to restore.
    send("DEMO123456", "5551234567", "karaoke", false, true);
    EXPECT_EQ(control(*client, "/_control/reset").status, 200);
    EXPECT_EQ(sim->state().tokens("DEMO123456"), 25);
    // An unknown account yields no value at all, which differs from an account with 0 tokens. The
    // reset has removed the one added above.
    EXPECT_FALSE(sim->state().tokens("NEW0000001"));

    Config c = testConfig();
    // Start-up scenarios are written as a name, with '@' and a path when they concern one endpoint
    // only.
    c.scenarios = {"refuse-20", "empty@/connection_checker.php"};
    start(c);
    EXPECT_EQ(tag(send("dev").body, "cid"), "20");
    EXPECT_EQ(get("/connection_checker.php").body, "");

    c.scenarios = {"nosuch"};
    // The name is checked in start(), not in the constructor. A separate simulator is used because
    // the fixture's start() treats a failure as a test failure.
    Simulator bad(c);
    std::string error;
    EXPECT_FALSE(bad.start(error));
    EXPECT_NE(error.find("nosuch"), std::string::npos);

    Config off = testConfig();
    off.control = false;
    start(off);
    // With control switched off the path is still recognised but forbidden, hence 403 and not 404.
    EXPECT_EQ(control(*client, "/_control/reset").status, 403);
}

TEST(LoopbackCheck, OnlyLoopbackAddressesMayControl) {
    // The whole 127 network counts as loopback, and so does an IPv4 loopback address written in
    // its IPv6-mapped form.
    for (const char* a : {"127.0.0.1", "127.3.4.5", "::1", "::ffff:127.0.0.1"})
        EXPECT_TRUE(isLoopbackAddress(a)) << a;
    // Comparing only the first characters with "127" would accept 1270.0.0.1, and searching
    // anywhere in the text would accept 192.168.1.127.
    for (const char* a : {"10.0.0.1", "192.168.1.127", "::ffff:10.0.0.1", "", "1270.0.0.1"})
        EXPECT_FALSE(isLoopbackAddress(a)) << a;
}

// A file that cannot be opened reads as empty text, so the checks for missing secrets mean
// something only together with the line counts.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(Scenarios, RequestsAreLoggedMaskedAndRecordedWhole) {
    jc::testing::TempDir dir;
    Config c = testConfig();
    c.quiet = false;
    c.logFile = dir.file("log.txt");
    c.requestLogFile = dir.file("requests.jsonl");
    start(c);
    std::string target = sendTarget("DEMO123456", "5551234567", "karaoke", true, true);
    get(target);
    post("/iPhone/buy-tokens.php",
         "email=a@b.co&tokens=25&firstname=A&lastname=B&creditCardType=Visa&creditCardNumber=4111111111111111"
         "&expDateMonth=12&expDateYear=2099&cvv2Number=987&address1=x&address2=&city=c&state=s&zip=1",
         "application/x-www-form-urlencoded");
    get("/get-free-pranks-num.php?deviceid=dev%20%0Aforged");
    // The files are read after the server has stopped. The object itself stays alive, and
    // received() is still asked below.
    sim->stop();

    std::string log = readFile(c.logFile);
    // The verifier is the last parameter of the target, so everything after the 9 characters of
    // "verifier=" belongs to it.
    std::string verifier = target.substr(target.find("verifier=") + 9);
    // Of the card's security code not even the parameter name may appear in this log.
    for (const std::string& secret : {verifier, std::string("DEMO123456"), config().wsid,
                                      std::string("4111111111111111"), std::string("cvv2Number")})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
    EXPECT_NE(log.find("/send-prank2.php?phone=5551234567&shortname=karaoke"), std::string::npos);
    EXPECT_NE(log.find("tokenid=***"), std::string::npos);
    // One line per request, whatever the request held.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 3);

    std::string jsonl = readFile(c.requestLogFile);
    EXPECT_EQ(std::count(jsonl.begin(), jsonl.end(), '\n'), 3);
    // Unlike the readable log, this record keeps verifier and account as sent, in pairs of name
    // and value.
    EXPECT_NE(jsonl.find("[\"verifier\",\"" + verifier + "\"]"), std::string::npos);
    EXPECT_NE(jsonl.find("[\"tokennum\",\"DEMO123456\"]"), std::string::npos);
    // Card data is masked here too: the 16 digits become 12 asterisks and the last four.
    EXPECT_NE(jsonl.find("[\"creditCardNumber\",\"************1111\"]"), std::string::npos);
    EXPECT_EQ(jsonl.find("4111111111111111"), std::string::npos);
    // Looks for the form as it was sent, since a raw copy of the body beside the masked pairs
    // would reveal the code.
    EXPECT_EQ(jsonl.find("cvv2Number=987"), std::string::npos);
    EXPECT_NE(jsonl.find("[\"cvv2Number\",\"***\"]"), std::string::npos);

    auto sent = sim->received("/send-prank2.php");
    // The test must stop unless there is exactly one request, because the loop reads the first
    // element.
    ASSERT_EQ(sent.size(), 1u);
    std::vector<std::string> keys;
    for (const auto& [k, v] : sent[0].query.items)
        keys.push_back(k);
    // Parameters keep the order in which they were sent, and cid is listed although its value is
    // empty.
    EXPECT_EQ(keys, (std::vector<std::string>{"phone", "shortname", "cid", "rec", "tokenid", "tokennum", "jcwsid",
                                              "fromp", "verifier"}));
}

}  // namespace
}  // namespace jc::sim::testing
