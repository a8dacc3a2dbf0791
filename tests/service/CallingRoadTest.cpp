// The requests on the road of a call, against the recording service: what
// each sends, when, and what its handler receives.
#include <gtest/gtest.h>

#include "ServiceFixture.h"
#include "data/service/ConnectionChecker.h"
#include "data/service/GetDefaultNumberOfPranks.h"
#include "data/service/GetNumberOfFreePranks.h"
#include "data/service/GetPrankCategories.h"
#include "data/service/GetPrankOptions.h"
#include "data/service/GetPrankStatus.h"
#include "data/service/SendPrank.h"
#include "platform/core/Settings.h"

namespace jc::testing {
namespace {

class CallingRoad : public ServiceTest {};

// A screen that receives results by target and selector.
struct Receiver {
    // Each handler only appends, so a test can tell that a result has arrived by watching the list
    // grow.
    void prankOptionsLoaded(std::shared_ptr<GetPrankOptions> op) { options.push_back(std::move(op)); }
    void getPrankCategoriesLoaded(std::shared_ptr<GetPrankCategories> op) {
        categories.push_back(std::move(op));
    }
    std::vector<std::shared_ptr<GetPrankOptions>> options;
    std::vector<std::shared_ptr<GetPrankCategories>> categories;
};

TEST_F(CallingRoad, SendPrankBuildsItsAddressFromThePhoneCallerIdAndIdentity) {
    service.on("/send-prank2.php", "<r><cid>abc123</cid><number>5</number></r>");
    controller->details->setTokenid(std::string("TOK42"));
    // Read once here as the identity expected for a caller who is not signed in. The dereference
    // relies on the fixture having set a device id.
    const std::string device = *controller->device;
    // phone and cid are what the user typed; sentPhone and sentCid are how they must look in the
    // address, escaping included.
    struct Case {
        const char* phone;
        std::optional<std::string> cid;
        int rec;
        bool signedIn;
        const char* sentPhone;
        const char* sentCid;
        const char* verifiedPhone = nullptr;  // when it differs from what is sent
    };
    // The first row traced: the leading "1" goes, then the spaces, brackets and hyphen, which
    // turns "1 (555) 123-4567" into 5551234567. An absent caller id and an empty one both send cid
    // with no value.
    const Case cases[] = {
        {"1 (555) 123-4567", std::nullopt, 0, false, "5551234567", ""},
        {"(555) 123-4567", std::string(""), 1, false, "5551234567", ""},
        // Only one leading "1" goes.
        {"11234567890", std::string("(555) 987-6543"), 0, true, "1234567890", "5559876543"},
        // A "1" behind a space or a "+" stays.
        {" 15551234567", std::string("555#1"), 1, true, "15551234567", "555%231"},
        // The number and caller id are sent as values: a "+", "&" or "=" typed
        // into them cannot add a key; the verifier is made from them as typed.
        {"+15551234567", std::nullopt, 0, false, "%2B15551234567", "", "+15551234567"},
        {"555&x=1234", std::string("5=5&rec=1"), 0, false, "555%26x%3D1234", "5%3D5%26rec%3D1", "555&x=1234"},
    };
    for (const auto& c : cases) {
        // Names the phone number in any failure below, since all rows share the same checks.
        SCOPED_TRACE(c.phone);
        service.clear();
        controller->isSignedIn = c.signedIn;
        auto op = SendPrank::initWithShortname("prank1", c.phone, c.cid, c.rec);
        EXPECT_TRUE(service.requests().empty()) << "sent before it was queued";
        run(op);
        // Signed in, the token is the identity and is sent twice, as tokenid and again as
        // tokennum. Otherwise the device id goes as tokenid and tokennum is left out entirely.
        const std::string id = c.signedIn ? "TOK42" : device;
        const std::string phone = c.sentPhone;
        // The verifier uses the cleaned but unescaped number. For "+15551234567" the address has
        // %2B15551234567 while the verified text keeps the "+". Rows that need no escaping leave
        // verifiedPhone null and use the sent form for both.
        const std::string verified = c.verifiedPhone ? c.verifiedPhone : c.sentPhone;
        // The caller id and the rec flag are sent but are not part of the verified text.
        std::string verifier = verifierOf("iphone:" + id + ":" + verified + ":prank1:" + settings::skey());
        std::string expected = "/send-prank2.php?phone=" + phone + "&shortname=prank1&cid=" + c.sentCid +
                               "&rec=" + std::to_string(c.rec) + "&tokenid=" + id +
                               (c.signedIn ? "&tokennum=" + id : std::string()) +
                               "&jcwsid=" + settings::wsid() + "&fromp=iphone&verifier=" + verifier;
        // The next line reads the first element, so the test must stop here if nothing was sent.
        ASSERT_EQ(service.requests().size(), 1u);
        EXPECT_EQ(service.requests()[0].target, expected);
        ASSERT_EQ(controller->handled.back(), "sendPrankLoaded");
        auto done = controller->last<SendPrank>();
        EXPECT_EQ(done, op);
        EXPECT_TRUE(done->success());
        EXPECT_EQ(done->cid(), "abc123");
        EXPECT_EQ(done->freePranks(), 5);
        // When the reply parses as XML its values are read through cid() and freePranks(), and
        // returnString() stays empty.
        EXPECT_EQ(done->returnString(), "");
    }
}

TEST_F(CallingRoad, SendPrankAnswersWithoutANumberOrNotXml) {
    // A cid without a number still counts as success; the free prank count then falls back to 0.
    service.on("/send-prank2.php", "<r><cid>7</cid></r>");
    auto op = SendPrank::initWithShortname("p", "5551234567", std::nullopt, 0);
    run(op);
    EXPECT_TRUE(op->success());
    EXPECT_EQ(op->cid(), "7");
    EXPECT_EQ(op->freePranks(), 0);

    // This replaces the answer above. Text that is not well-formed XML gives no success and an
    // absent cid, not an empty one.
    service.on("/send-prank2.php", "Fatal error: <b>oops");
    op = SendPrank::initWithShortname("p", "5551234567", std::nullopt, 0);
    run(op);
    EXPECT_FALSE(op->success());
    EXPECT_FALSE(op->cid());
}

TEST_F(CallingRoad, SendPrankWithTextOutsideAsciiSendsNothing) {
    // The UTF-8 letter in the short name is enough to leave the operation without an address.
    auto op = SendPrank::initWithShortname("caf\xC3\xA9", "5551234567", std::nullopt, 0);
    EXPECT_FALSE(op->url());
    // run returns even though there is nothing to send, and the operation then reads like a failed
    // call: no success, no cid and a count of 0.
    run(op);
    EXPECT_TRUE(service.requests().empty());
    EXPECT_FALSE(op->success());
    EXPECT_FALSE(op->cid());
    EXPECT_EQ(op->freePranks(), 0);
}

TEST_F(CallingRoad, PrankStatusAsksForTheCallOfItsMomentWhileBeingMade) {
    // The reply says "bad" only if the call id arrived as one escaped value, and "connected"
    // otherwise. The status check below therefore tests the escaping a second time, from the
    // service's side.
    service.on("/get-prank-status.php", [](const SeenRequest& r) {
        return "<s><historyprank><title>T</title><phone>555</phone><timestamp>99</timestamp>"
               "<mp3path>none</mp3path><shareurl>u</shareurl><status>" +
               std::string(r.target.find("cid=A%201%26cid%3D2") != std::string::npos ? "bad" : "connected") +
               "</status></historyprank><historyprank><status>second</status></historyprank></s>";
    });
    // Unescaped, this id would add a second cid key. Sent properly, "A 1&cid=2" becomes
    // A%201%26cid%3D2.
    controller->callId = std::string("A 1&cid=2");
    auto op = GetPrankStatus::init();
    controller->callId = std::string("B2");  // a later change does not reach it
    ASSERT_EQ(service.requests().size(), 1u) << "fetched while being made";
    EXPECT_EQ(service.requests()[0].target, "/get-prank-status.php?cid=A%201%26cid%3D2");
    ASSERT_EQ(op->historyPrankArray().size(), 2u);
    EXPECT_EQ(op->historyPrankArray()[0]->status(), "bad");
    EXPECT_EQ(op->historyPrankArray()[0]->mp3path(), "none");
    EXPECT_EQ(op->historyPrankArray()[0]->timestamp(), 99);
    // The raw reply is kept next to the parsed entries.
    EXPECT_NE(op->returnString().find("<historyprank>"), std::string::npos);
    run(op);
    EXPECT_EQ(controller->handled.back(), "getPrankStatusLoaded");
    EXPECT_EQ(service.requests().size(), 1u) << "main() only hands back";
}

TEST_F(CallingRoad, FreePranksReadsTheDeviceIdWhenItRuns) {
    service.on("/get-free-pranks-num.php", "<r><number>3</number></r>");
    // This value must not be sent. Unlike the prank status request, which fixes its call id while
    // being made, this one looks up the device id when it runs, so the later "dev id" is what goes
    // out, escaped as dev%20id.
    controller->device = std::string("early");
    auto op = GetNumberOfFreePranks::init();
    controller->device = std::string("dev id");
    run(op);
    EXPECT_EQ(service.only("/get-free-pranks-num.php").target, "/get-free-pranks-num.php?deviceid=dev%20id");
    EXPECT_EQ(controller->handled.back(), "getNumberOfFreePranksLoaded");
    EXPECT_TRUE(op->success());
    EXPECT_EQ(op->freePranks(), 3);
}

TEST_F(CallingRoad, TextAnswersAreKeptExactlyAsReceived) {
    // The spaces and the line break are there on purpose: the caller gets " 3 \n" untrimmed and
    // has to allow for that before reading a number from it.
    service.on("/get-constants-txt.php", " 3 \n");
    service.on("/connection_checker.php", "1");
    auto text = GetDefaultNumberOfPranks::init();
    run(text);
    EXPECT_EQ(controller->handled.back(), "getDefaultNumberOfPranksLoaded");
    EXPECT_EQ(text->returnString(), " 3 \n");
    EXPECT_EQ(service.only("/get-constants-txt.php").target, "/get-constants-txt.php");

    // The checker makes its request in init, while the text operation above is read only after it
    // has run.
    auto check = ConnectionChecker::init();
    EXPECT_EQ(check->returnString(), "1") << "fetched while being made";
    run(check);
    EXPECT_EQ(controller->handled.back(), "connectionCheckerLoaded");
    // Still a single request after run, so running the checker does not fetch again.
    EXPECT_EQ(service.requests("/connection_checker.php").size(), 1u);
}

TEST_F(CallingRoad, PrankOptionsSendTheCategoryAsGivenAndReachTheirTarget) {
    service.on("/get-prank-options-list-iphone.php",
               "<list><prankoption><title>A</title><shortname>a</shortname><rating>4.5</rating></prankoption>"
               "<prankoption><title>B</title><shortname>b</shortname></prankoption></list>");
    auto receiver = std::make_shared<Receiver>();
    // sent is the end of the expected address. An absent category still sends the cat key, and a
    // "/" inside a name stays as it is while a space becomes %20.
    struct Case {
        std::optional<std::string> category;
        const char* sent;
    };
    const Case cases[] = {
        {std::nullopt, "cat="},
        {std::string("New Pranks"), "cat=New%20Pranks"},
        {std::string("TV/Movies"), "cat=TV/Movies"},
        {std::string("Annoying/Funny"), "cat=Annoying/Funny"},
    };
    for (const auto& c : cases) {
        service.clear();
        // The two calls cover both overloads: with no category the argument is left out rather
        // than passed as nullopt.
        auto op = c.category
                      ? GetPrankOptions::initWithObj({receiver, &Receiver::prankOptionsLoaded}, 1, c.category)
                      : GetPrankOptions::initWithObj({receiver, &Receiver::prankOptionsLoaded}, 1);
        // The receiver is shared by all rows, so the wait compares against the count before
        // queueing; a plain check for a non-empty list would pass at once from the second row on.
        size_t before = receiver->options.size();
        controller->queue()->addOperation(op);
        waitFor([&] { return receiver->options.size() > before; });
        EXPECT_EQ(service.only("/get-prank-options-list-iphone.php").target,
                  std::string("/get-prank-options-list-iphone.php?phone=iphone&eid=1&type=plist&") + c.sent);
        ASSERT_EQ(receiver->options.back()->prankOptionsArray().size(), 2u);
        EXPECT_FLOAT_EQ(receiver->options.back()->prankOptionsArray()[0]->rating(), 4.5f);
    }
    EXPECT_TRUE(controller->handled.empty()) << "a request with a target does not reach the fallback";
}

TEST_F(CallingRoad, PrankOptionsWithoutTargetGoToTheControllerAndAGoneTargetIsSkipped) {
    service.on("/get-prank-options-list-iphone.php", "<list/>");
    // Made without arguments, the request asks for eid 0 instead of 1 and has the controller as
    // its handler.
    auto op = GetPrankOptions::init();
    run(op);
    EXPECT_EQ(controller->handled.back(), "getPrankOptionsLoaded");
    EXPECT_EQ(service.only("/get-prank-options-list-iphone.php").target,
              "/get-prank-options-list-iphone.php?phone=iphone&eid=0&type=plist&cat=");

    auto receiver = std::make_shared<Receiver>();
    auto orphan =
        GetPrankOptions::initWithObj({receiver, &Receiver::prankOptionsLoaded}, 1, std::string("x"));
    // This drops the test's only reference to the receiver before the operation is queued, so the
    // target has to be gone by the time a result is ready.
    receiver.reset();
    controller->queue()->addOperation(orphan);
    // No result is expected, so there is nothing to wait for by counting. Instead the queue is
    // emptied first and then the main loop, in that order, so that any hand-back the operation
    // posted has run before the checks.
    controller->queue()->waitUntilAllOperationsAreFinished();
    RunLoop::main().drain();
    // The one entry comes from the first operation. A result whose target has gone is dropped, not
    // passed on to the controller.
    EXPECT_EQ(controller->handled.size(), 1u);
    // Only the test's own pointer is left, so neither the queue nor the main loop still holds the
    // operation.
    EXPECT_EQ(orphan.use_count(), 1) << "the hand-back let go of it";
}

TEST_F(CallingRoad, PrankCategoriesReachTheirTarget) {
    service.on(
        "/get-prank-options-list-iphone.php",
        "<cats><cat><title>TV/Movies</title><dbname>tv</dbname></cat><cat><title>Other</title></cat></cats>");
    auto receiver = std::make_shared<Receiver>();
    // Categories come from the same path as the options. The type value, catlist in place of
    // plist, is what tells the two requests apart, and no cat key is sent.
    auto op = GetPrankCategories::initWithObj({receiver, &Receiver::getPrankCategoriesLoaded});
    controller->queue()->addOperation(op);
    waitFor([&] { return !receiver->categories.empty(); });
    EXPECT_EQ(service.only("/get-prank-options-list-iphone.php").target,
              "/get-prank-options-list-iphone.php?phone=iphone&eid=0&type=catlist");
    ASSERT_EQ(op->prankCategoriesArray().size(), 2u);
    EXPECT_EQ(op->prankCategoriesArray()[0]->dbname(), "tv");
    // A category without a dbname element is still listed, with the name absent rather than empty.
    EXPECT_FALSE(op->prankCategoriesArray()[1]->dbname());
}

TEST_F(CallingRoad, AnUnreachableServiceStillHandsEveryRequestBack) {
    // Covers the requests made in an initialiser as well as those made while running: a refused
    // connection must neither throw nor keep the operation from its handler.
    refuseConnections();
    // The status request takes its call id from the controller, so one is set before it is made.
    controller->callId = std::string("c1");
    auto check = ConnectionChecker::init();
    EXPECT_EQ(check->returnString(), "");
    run(check);
    // Its fetch has already failed when init returns, which leaves an empty list that is safe to
    // loop over.
    auto status = GetPrankStatus::init();
    EXPECT_TRUE(status->historyPrankArray().empty());
    run(status);
    auto send = SendPrank::initWithShortname("p", "5551234567", std::nullopt, 1);
    run(send);
    EXPECT_FALSE(send->success());
    EXPECT_FALSE(send->cid());
    auto free = GetNumberOfFreePranks::init();
    run(free);
    EXPECT_FALSE(free->success());
    EXPECT_EQ(free->freePranks(), 0);
    auto text = GetDefaultNumberOfPranks::init();
    run(text);
    EXPECT_EQ(text->returnString(), "");
    auto options = GetPrankOptions::init();
    run(options);
    EXPECT_TRUE(options->prankOptionsArray().empty());
    // Each run waits for its hand-back before the next operation is made, so the names must match
    // in order as well as in number: six requests, six handlers.
    EXPECT_EQ(controller->handled,
              (std::vector<std::string>{"connectionCheckerLoaded", "getPrankStatusLoaded", "sendPrankLoaded",
                                        "getNumberOfFreePranksLoaded", "getDefaultNumberOfPranksLoaded",
                                        "getPrankOptionsLoaded"}));
}

}  // namespace
}  // namespace jc::testing
