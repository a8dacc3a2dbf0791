// One run of every request with the log captured: no secret may be in it.
#include <gtest/gtest.h>

#include "ServiceFixture.h"
#include "data/Constants.h"
#include "data/service/AddEmailOperation.h"
#include "data/service/BuyTokens.h"
#include "data/service/ConnectionChecker.h"
#include "data/service/GetCommentsOperation.h"
#include "data/service/GetDefaultNumberOfPranks.h"
#include "data/service/GetHistoryPranks.h"
#include "data/service/GetNumberOfFreePranks.h"
#include "data/service/GetPrankCategories.h"
#include "data/service/GetPrankOptions.h"
#include "data/service/GetPrankStatus.h"
#include "data/service/LoadPranksOperation.h"
#include "data/service/LoadXMLOperation.h"
#include "data/service/Login.h"
#include "data/service/LoginStep1Operation.h"
#include "data/service/LoginStep2Operation.h"
#include "data/service/RateOperation.h"
#include "data/service/SendPrank.h"
#include "data/service/SharePrank.h"
#include "data/service/VerifyPhoneStep1.h"
#include "data/service/VerifyPhoneStep2.h"
#include "platform/core/Settings.h"

namespace jc::testing {
namespace {

// A target for operations that take their own handler. The member is a template so that one object
// can serve every operation class, and only the number of hand-backs is kept.
struct Sink {
    template <class Op>
    void loaded(std::shared_ptr<Op>) {
        ++count;
    }
    int count = 0;
};

class LogSecrets : public ServiceTest {};

TEST_F(LogSecrets, NoRequestLogsAKeySaltIdentifierTokenIdOrCardData) {
    const std::string token = "TOKEN7731SECRET";
    // One answer serves every path: it carries an element for each of several readers, so the
    // operations get past the download and log their parsing as well. A path that is not listed
    // gets a 404.
    for (const char* path :
         {"/send-prank2.php", "/get-prank-status.php", "/get-free-pranks-num.php", "/get-constants-txt.php",
          "/connection_checker.php", "/get-prank-options-list-iphone.php", "/get-prank-history-iphone.php",
          "/auth-login.php", "/iPhone/buy-tokens.php", "/verify-phone.php", "/free-tokens-iphone.php",
          "/listen.php", "/iPhone/login.php", "/API/iPhone/"})
        service.on(path, "<r><cid>c123</cid><number>4</number><status>1</status><result>1</result></r>");
    // Signed in with a token, an e-mail address and a call id, so the requests have real values to
    // put in their addresses and bodies, and the log has something to leak.
    controller->details->setTokenid(token);
    controller->details->setEmail(std::string("ann@example.com"));
    controller->isSignedIn = true;
    controller->callId = std::string("c123");
    auto sink = std::make_shared<Sink>();
    // Makes a handler for any operation class. The argument is a typed null pointer that is not
    // read; it merely lets the compiler deduce Op, which picks the matching Sink::loaded.
    auto to = [&sink]<class Op>(Op*) { return Action<std::shared_ptr<Op>>(sink, &Sink::loaded<Op>); };

    // Starts before the operations are built, so anything logged during their construction is
    // searched too.
    log::Capture capture;
    std::vector<std::shared_ptr<Operation>> ops{
        SendPrank::initWithShortname("prank1", "5551234567", std::string("5559876543"), 1),
        GetPrankStatus::init(),
        GetNumberOfFreePranks::init(),
        GetDefaultNumberOfPranks::init(),
        ConnectionChecker::init(),
        GetPrankOptions::initWithObj(to((GetPrankOptions*)nullptr), 1, std::string("New Pranks")),
        GetPrankCategories::initWithObj(to((GetPrankCategories*)nullptr)),
        GetHistoryPranks::initWithObj(to((GetHistoryPranks*)nullptr), API_URL_GET_PRANK_HISTORY()),
        GetHistoryPranks::initWithUrl(API_URL_GET_PRANK_HISTORY()),
        LoginStep1Operation::initWithObj(to((LoginStep1Operation*)nullptr), token),
        LoginStep2Operation::initWithObj(to((LoginStep2Operation*)nullptr), token, "XY7"),
        BuyTokens::initWithFirstname(std::string("Ann"), std::string("Lee"), std::string("4111111111111111"),
                                     std::string("Visa"), std::string("04"), std::string("2027"),
                                     std::string("987"), std::string("1 Main St"), std::string(""),
                                     std::string("Springfield"), std::string("IL"), std::string("62701"),
                                     std::string("ann@example.com"), 25),
        SharePrank::initWithUrl(service.baseUrl() + "/API/iPhone/", "http://x.test/s/1"),
        VerifyPhoneStep1::initWithPhone("5551234567"),
        VerifyPhoneStep2::initWithPhone("5551234567"),
        AddEmailOperation::initWithObj(to((AddEmailOperation*)nullptr)),
        RateOperation::initWithObj(to((RateOperation*)nullptr), 40, 7),
        GetCommentsOperation::initWithObj(to((GetCommentsOperation*)nullptr),
                                          API_URL_GET_COMMENTS() + "?section=getcomment&contentid=7"),
        LoadPranksOperation::initWithObj(to((LoadPranksOperation*)nullptr),
                                         API_URL_LISTEN() + "?section=new"),
        LoadXMLOperation::initWithObj(to((LoadXMLOperation*)nullptr), API_URL_LISTEN() + "?section=top"),
    };
    auto login = Login::initWithTokenId(token);
    // Run directly on this thread instead of through the queue. Its hand-back goes to the
    // controller and is the eleventh counted below.
    login->main();
    for (const auto& op : ops) controller->queue()->addOperation(op);
    controller->queue()->waitUntilAllOperationsAreFinished();
    // Drained after the queue is done: hand-backs posted to the main loop by the last operations
    // would otherwise be missing from the counts.
    RunLoop::main().drain();
    // Of the 20 queued operations, 10 were given a handler through to(); the other 10 and the
    // login report to the controller, which makes 11.
    EXPECT_EQ(sink->count, 10);
    EXPECT_EQ(controller->handled.size(), 11u);
    // At least one request for each operation, 20 queued and the login, so none of them passed by
    // staying silent.
    EXPECT_GE(service.requests().size(), 21u);

    const std::string log = capture.text();
    // Guards the searches below, which an empty log would pass without proving anything.
    EXPECT_FALSE(log.empty());
    // cvv2Number stands for the card's security code. Searching for the value 987 would not do, as
    // the phone number 5559876543 contains the same digits.
    for (const std::string& secret : {settings::skey(), settings::wsid(), settings::historySalt(), token,
                                      std::string("4111111111111111"), std::string("cvv2Number")})
        EXPECT_EQ(log.find(secret), std::string::npos) << "the log holds " << secret << ":\n" << log;
    // It still says what went where.
    EXPECT_NE(log.find("/get-prank-status.php?cid=c123"), std::string::npos);
    // The parameter stays visible with its value masked. Finding it proves that a request with a
    // token was logged, not that the line was left out.
    EXPECT_NE(log.find("tokenid=(hidden)"), std::string::npos);
    // The history and e-mail requests carry verifiers: hidden like the token id.
    int verifiers = 0;
    // Checks every occurrence, stepping on by one so the same match is not found again. The 17 is
    // the length of the expected text: 9 for the name with its equals sign and 8 for the mask.
    for (size_t at = log.find("verifier="); at != std::string::npos; at = log.find("verifier=", at + 1), ++verifiers)
        EXPECT_EQ(log.compare(at, 17, "verifier=(hidden)"), 0) << log.substr(at, 60);
    // Without a minimum, a log with no verifier in it would pass the loop above.
    EXPECT_GE(verifiers, 2);
}

}  // namespace
}  // namespace jc::testing
