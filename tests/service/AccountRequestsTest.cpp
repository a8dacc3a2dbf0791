// The requests off the calling road, against the recording service.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>

#include "ServiceFixture.h"
#include "data/Constants.h"
#include "data/service/AddEmailOperation.h"
#include "data/service/BuyTokens.h"
#include "data/service/GetCommentsOperation.h"
#include "data/service/GetHistoryPranks.h"
#include "data/service/LoadPranksOperation.h"
#include "data/service/LoadXMLOperation.h"
#include "data/service/Login.h"
#include "data/service/LoginStep1Operation.h"
#include "data/service/LoginStep2Operation.h"
#include "data/service/RateOperation.h"
#include "data/service/SharePrank.h"
#include "data/service/VerifyPhoneStep1.h"
#include "data/service/VerifyPhoneStep2.h"
#include "platform/core/Settings.h"

namespace jc::testing {
namespace {

// A screen that receives results by target and selector.
struct Screen {
    // A template gives each operation type its own selector while one screen keeps all the
    // results. The thread check matters because got has no lock: results must arrive on the main
    // thread, the one the tests read it from.
    template <class Op>
    void loaded(std::shared_ptr<Op> op) {
        EXPECT_TRUE(RunLoop::main().isMainThread());
        got.push_back(std::move(op));
    }
    // Results of different types share one list. A shared_ptr<void> still destroys its object
    // through the original type, and it keeps each operation alive after the queue has let go of
    // it.
    std::vector<std::shared_ptr<void>> got;
    // The cast is unchecked, so Op must be the type of the newest result, and got must not be
    // empty.
    template <class Op>
    std::shared_ptr<Op> last() const {
        return std::static_pointer_cast<Op>(got.back());
    }
};

// Operations finish here in one of two ways. Those made with an Action from to() land in
// screen->got and are awaited with runFor; those made without a target are run with run and show
// up as a name in controller->handled.
class AccountRequests : public ServiceTest {
protected:
    // Queues an operation made with the screen as target and waits for it.
    void runFor(const std::shared_ptr<Operation>& op) {
        // The count is taken before queueing, so the wait ends only on a new result and not on one
        // left from an earlier operation in the same test.
        size_t before = screen->got.size();
        controller->queue()->addOperation(op);
        waitFor([&] { return screen->got.size() > before; });
    }
    // The operation type picks the matching instance of Screen::loaded, so a caller writes
    // to<RateOperation>() and cannot pair a target with the wrong selector.
    template <class Op>
    Action<std::shared_ptr<Op>> to() {
        return Action<std::shared_ptr<Op>>(screen, &Screen::loaded<Op>);
    }

    // GoogleTest builds a new fixture for each test, so got starts empty every time.
    std::shared_ptr<Screen> screen = std::make_shared<Screen>();
};

// The token travels escaped in the address, but the verifier is computed from the unescaped token.
// For "T 1" the address carries T%201 while the hashed text begins "T 1:", followed by the salt
// and the key.
TEST_F(AccountRequests, HistoryCarriesTheTokenIdAndItsSaltedVerifier) {
    // The second entry has only a title, which shows that an entry with missing fields is still
    // listed.
    service.on("/get-prank-history-iphone.php",
               "<h><entry><title>A</title><phone2>(null)</phone2><timestamp>77</timestamp></entry>"
               "<entry><title>B</title></entry></h>");
    struct Case {
        std::optional<std::string> tokenid;
        const char* sent;
    };
    // An empty token and an absent one must look the same on the wire: tokennum is sent with no
    // value in both cases, never left out.
    const Case cases[] = {{std::string("T 1"), "T%201"}, {std::string(""), ""}, {std::nullopt, ""}};
    for (const auto& c : cases) {
        // Clearing forgets the requests seen so far, so only() finds just this round's. The canned
        // answer survives it, which is why on() is called once, before the loop.
        service.clear();
        controller->details->setTokenid(c.tokenid);
        auto op = GetHistoryPranks::initWithObj(to<GetHistoryPranks>(), API_URL_GET_PRANK_HISTORY());
        runFor(op);
        std::string verifier =
            verifierOf(c.tokenid.value_or("") + ":" + settings::historySalt() + ":" + settings::skey());
        EXPECT_EQ(service.only("/get-prank-history-iphone.php").target,
                  std::string("/get-prank-history-iphone.php?tokennum=") + c.sent + "&verifier=" + verifier);
        // This has to be an ASSERT: the lines below index into the array and must not run if it is
        // short.
        ASSERT_EQ(op->historyPrankArray().size(), 2u);
        EXPECT_EQ(op->historyPrankArray()[0]->timestamp(), 77);
        // "(null)" is ordinary text in the answer and is passed through unchanged, not turned into
        // an absent value.
        EXPECT_EQ(op->historyPrankArray()[0]->phone2(), "(null)");
        EXPECT_EQ(op->historyPrankArray()[1]->title(), "B");
    }

    service.clear();
    controller->details->setTokenid(std::string("TOK"));
    // Made from a bare address, the same operation sends a different query: the token goes as
    // tokenid rather than tokennum, and there is no verifier. With no target, the result goes to
    // the controller's handler.
    auto bare = GetHistoryPranks::initWithUrl(API_URL_GET_PRANK_HISTORY());
    run(bare);
    EXPECT_EQ(controller->handled.back(), "getHistoryPranksLoaded");
    EXPECT_EQ(service.only("/get-prank-history-iphone.php").target,
              "/get-prank-history-iphone.php?tokenid=TOK");
}

TEST_F(AccountRequests, SignInStepsHandTheirAnswerToTheHandlerAsAKeyReader) {
    // Both steps call the same path, so the answer is chosen by looking for "s=1" in the target.
    // An escaped "s%3D1" inside a value does not match, so the typed token further down still gets
    // the second step's answer.
    service.on("/auth-login.php", [](const SeenRequest& r) -> std::string {
        if (r.target.find("s=1") != std::string::npos)
            return "<r><login>Hello</login><captchasrc>captcha/img.php?id=5</captchasrc></r>";
        return "<r><result>1</result><tokens>12</tokens></r>";
    });
    auto step1 = LoginStep1Operation::initWithObj(to<LoginStep1Operation>(), "abc");
    runFor(step1);
    EXPECT_EQ(service.only("/auth-login.php").target, "/auth-login.php?s=1&tokenid=abc");
    // The handler receives the very operation that was queued, not a copy, so the test can go on
    // reading its parser through step1.
    EXPECT_EQ(screen->last<LoginStep1Operation>(), step1);
    EXPECT_EQ(step1->myXmlParser()->getValueForKey("login"), "Hello");
    EXPECT_EQ(step1->myXmlParser()->getValueForKey("captchasrc"), "captcha/img.php?id=5");

    service.clear();
    auto step2 = LoginStep2Operation::initWithObj(to<LoginStep2Operation>(), "abc", "XY7");
    runFor(step2);
    EXPECT_EQ(service.only("/auth-login.php").target, "/auth-login.php?s=2&code=XY7&tokenid=abc");
    EXPECT_EQ(step2->myXmlParser()->getValueForKey("result"), "1");
    EXPECT_EQ(step2->myXmlParser()->getValueForKey("tokens"), "12");

    // The typed values are escaped here, each once: what was typed stays one
    // value. Text outside ASCII forms no address, sends nothing and still
    // reaches the handler, whose lookups come back empty.
    service.clear();
    // The token tries to smuggle in a second s key. Escaped, "a&s=1" becomes a%26s%3D1 and stays a
    // single value. The percent sign in "X Y%" becomes %25; escaping twice would give %2525.
    auto typed = LoginStep2Operation::initWithObj(to<LoginStep2Operation>(), "a&s=1", "X Y%");
    runFor(typed);
    EXPECT_EQ(service.only("/auth-login.php").target, "/auth-login.php?s=2&code=X%20Y%25&tokenid=a%26s%3D1");
    service.clear();
    // A bare "+" could be read as a space, and "#" would cut the address off at a fragment, so
    // they must arrive as %2B and %23.
    auto typed1 = LoginStep1Operation::initWithObj(to<LoginStep1Operation>(), "T+1 #2");
    runFor(typed1);
    EXPECT_EQ(service.only("/auth-login.php").target, "/auth-login.php?s=1&tokenid=T%2B1%20%232");
    // The first pair has the bad text in the code, the second in the token, so either value alone
    // is enough to stop the request. The euro literal is split before "1" because a hex escape
    // takes in every hex digit that follows it.
    for (auto [token, code] : {std::pair{"abc", "caf\xC3\xA9"}, std::pair{"\xE2\x82\xAC" "1", "XY7"}}) {
        service.clear();
        auto unformed = LoginStep2Operation::initWithObj(to<LoginStep2Operation>(), token, code);
        EXPECT_FALSE(unformed->urlGetString());
        runFor(unformed);
        // runFor has returned by now, so the hand-back happened although nothing was sent. A
        // screen waiting for this result is not left hanging.
        EXPECT_TRUE(service.requests().empty());
        EXPECT_EQ(unformed->myXmlParser()->getValueForKey("result"), "");
    }
    // The first step has only a token to spoil. The operation is not queued, since the missing
    // address can already be seen after construction.
    EXPECT_FALSE(LoginStep1Operation::initWithObj(to<LoginStep1Operation>(), "\xC3\xA9")->urlGetString());
}

TEST_F(AccountRequests, VerificationStepsFetchWhileBeingMadeAndReadStatusOrError) {
    // The first answer splits its status into plain text and a CDATA section. The reader must join
    // the pieces, "12" and "34", into "1234" rather than keep only the last one. The second answer
    // carries an error in place of a status.
    service.on("/verify-phone.php", [](const SeenRequest& r) -> std::string {
        if (r.target.find("step=1") != std::string::npos) return "<r><status>12<![CDATA[34]]></status></r>";
        return "<r><error>20</error></r>";
    });
    auto step1 = VerifyPhoneStep1::initWithPhone("5551234567");
    EXPECT_EQ(step1->pin(), "1234") << "read before the initialiser returned";
    // The step number opens the verified text, "1:5551234567:" here and "2:5551234567:" below, so
    // a verifier made for one step does not fit the other.
    EXPECT_EQ(service.only("/verify-phone.php").target,
              "/verify-phone.php?phone=5551234567&step=1&verifier=" +
                  verifierOf("1:5551234567:" + settings::skey()));
    // The pin was already there before this. Running the operation is what brings it to the
    // controller's handler.
    run(step1);
    EXPECT_EQ(controller->handled.back(), "verifyPhoneStep1Loaded");

    service.clear();
    auto step2 = VerifyPhoneStep2::initWithPhone("5551234567");
    EXPECT_EQ(service.only("/verify-phone.php").target,
              "/verify-phone.php?phone=5551234567&step=2&verifier=" +
                  verifierOf("2:5551234567:" + settings::skey()));
    // status() also reports the content of an error element, so the caller reads 20 from the same
    // place as a normal status.
    EXPECT_EQ(step2->status(), "20");
    run(step2);
    EXPECT_EQ(controller->handled.back(), "verifyPhoneStep2Loaded");

    // Calling on() again for a path replaces its earlier answer. With neither status nor error in
    // the reply, pin() is absent rather than empty, and the operation is still handed back.
    service.on("/verify-phone.php", "<r><other>1</other></r>");
    auto neither = VerifyPhoneStep1::initWithPhone("5551234567");
    EXPECT_FALSE(neither->pin());
    run(neither);
    EXPECT_EQ(controller->handled.back(), "verifyPhoneStep1Loaded");
}

TEST_F(AccountRequests, EmailRegistrationTakesItsValuesFromTheController) {
    service.on("/free-tokens-iphone.php", "<r><success>1</success></r>");
    controller->details->setTokenid(std::string("TOK"));
    controller->details->setEmail(std::string("ann+jokes@example.com"));
    controller->device = std::string("dev1");
    auto op = AddEmailOperation::initWithObj(to<AddEmailOperation>());
    // The address was settled when the operation was made, so this later change must not show up
    // in the request. The expected target below still has the first email.
    controller->details->setEmail(std::string("later@example.com"));
    runFor(op);
    // In the email "+" is escaped to %2B while "@" is left alone. The verifier covers the token
    // and the device id, joined by colons, but not the email.
    EXPECT_EQ(service.only("/free-tokens-iphone.php").target,
              "/free-tokens-iphone.php?verifier=" + verifierOf("TOK:dev1:" + settings::skey()) +
                  "&tokenid=TOK&email=ann%2Bjokes@example.com&deviceid=dev1");
    EXPECT_EQ(op->myXmlParser()->getValueForKey("success"), "1");
}

TEST_F(AccountRequests, RatingPutsThePrankIdFirstInItsVerifierOnly) {
    service.on("/listen.php", "<r><success>1</success></r>");
    controller->device = std::string("dev1");
    // The rating comes first in the arguments and the prank id second: 40 is the rating, 7 the
    // prank.
    auto op = RateOperation::initWithObj(to<RateOperation>(), 40, 7);
    runFor(op);
    // The verified text is the id followed directly by the rating, with no separator: 7 and 40
    // give "740", then the key. The query keeps the opposite order, rating before contentid, and
    // the device id travels under the key ip.
    EXPECT_EQ(service.only("/listen.php").target,
              "/listen.php?section=rate&verifier=" + verifierOf("740" + settings::skey()) +
                  "&rating=40&contentid=7&ip=dev1");
    EXPECT_EQ(op->myXmlParser()->getValueForKey("success"), "1");
}

TEST_F(AccountRequests, LibraryListsReadTheAddressTheyAreGiven) {
    // Comments and pranks come from one path and differ only in the section asked for, so the
    // answer depends on the query.
    service.on("/listen.php", [](const SeenRequest& r) -> std::string {
        if (r.target.find("getcomment") != std::string::npos)
            return "<c><entry><comment>ha</comment><timestamp>5</timestamp><name>zed</name></entry></c>";
        return "<l><entry><title>P</title><contentid>9</contentid><hits>3</hits></entry></l>";
    });
    // The caller writes the whole query. The operation must send it as it stands, adding neither a
    // token nor a verifier.
    auto comments = GetCommentsOperation::initWithObj(
        to<GetCommentsOperation>(), API_URL_GET_COMMENTS() + "?section=getcomment&contentid=9");
    runFor(comments);
    EXPECT_EQ(service.only("/listen.php").target, "/listen.php?section=getcomment&contentid=9");
    ASSERT_EQ(comments->commentsXMLParser()->commentsArray().size(), 1u);
    // The XML element is called name, but the parsed comment exposes it as user().
    EXPECT_EQ(comments->commentsXMLParser()->commentsArray()[0]->user(), "zed");

    service.clear();
    auto pranks =
        LoadPranksOperation::initWithObj(to<LoadPranksOperation>(), API_URL_LISTEN() + "?section=new");
    runFor(pranks);
    EXPECT_EQ(service.only("/listen.php").target, "/listen.php?section=new");
    ASSERT_EQ(pranks->pranksXMLParser()->singlePranksArray().size(), 1u);
    // contentid becomes the numeric prankid().
    EXPECT_EQ(pranks->pranksXMLParser()->singlePranksArray()[0]->prankid(), 9);
    EXPECT_EQ(pranks->pranksXMLParser()->singlePranksArray()[0]->hits(), 3);
}

TEST_F(AccountRequests, ShareOlderSignInAndTheGenericReader) {
    service.on("/API/iPhone/", "Success: shared");
    // The share request is made inside the initialiser, so its answer can be read before the
    // operation runs. The shared link is appended with its ":" and "/" unescaped.
    auto share = SharePrank::initWithUrl(service.baseUrl() + "/API/iPhone/", "http://x.test/s/abc");
    EXPECT_EQ(share->returnString(), "Success: shared");
    EXPECT_EQ(service.only("/API/iPhone/").target, "/API/iPhone/?shareurl=http://x.test/s/abc");
    run(share);
    EXPECT_EQ(controller->handled.back(), "sharePrankLoaded");

    service.on("/iPhone/login.php", "OK");
    auto login = Login::initWithTokenId("abc");
    EXPECT_EQ(service.only("/iPhone/login.php").target, "/iPhone/login.php?tokenid=abc");
    EXPECT_EQ(login->returnString(), "OK");
    // main() is called directly here instead of through the queue, so the test waits for the
    // handler itself. The wait reads handled.back(), which needs a non-empty list; the share above
    // has already put an entry there.
    login->main();
    waitFor([&] { return controller->handled.back() == "loginLoaded"; });

    service.on("/any.xml", "<a><b>c</b></a>");
    auto generic = LoadXMLOperation::initWithObj(to<LoadXMLOperation>(), service.baseUrl() + "/any.xml");
    runFor(generic);
    EXPECT_EQ(generic->myXMLParser()->getValueForKey("b"), "c");
    // One request in total: the document is fetched once, not both while being made and again
    // while running.
    EXPECT_EQ(service.requests("/any.xml").size(), 1u);
}

// One exchange on a raw socket, so the header fields are seen in the order sent.
class RawServer {
public:
    // The thread is started last, when the socket is listening and every member exists. m_mutex
    // and m_request are declared after m_thread, so starting it in the initialiser list would let
    // it use them before they are constructed.
    explicit RawServer(std::string answer) : m_answer(std::move(answer)) {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // The zeroed address leaves the port at 0, which asks the system for any free one.
        // getsockname then tells which port was given, so parallel test runs do not collide.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(m_fd, 4);
        socklen_t len = sizeof addr;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        m_thread = std::thread([this] { serveOne(); });
    }
    // If no client ever connected, the thread is still blocked in accept. On Linux, shutting the
    // listening socket down makes accept fail, so the join can finish. The join is required:
    // destroying a joinable std::thread ends the program.
    ~RawServer() {
        ::shutdown(m_fd, SHUT_RDWR);
        ::close(m_fd);
        m_thread.join();
    }
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    std::string request() const {
        std::lock_guard lock(m_mutex);
        return m_request;
    }

private:
    // Runs on m_thread, takes a single connection and then ends. A second request to the same
    // server would get no answer.
    void serveOne() {
        int c = ::accept(m_fd, nullptr, nullptr);
        if (c < 0) return;
        std::string in;
        char buf[4096];
        // npos means the full length is not known yet. No real size reaches it, so the loop keeps
        // reading until the header has been seen whole.
        size_t want = std::string::npos;
        while (true) {
            ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) break;
            in.append(buf, size_t(n));
            // A read may end anywhere, even inside the blank line, so the search covers everything
            // gathered so far and not just the newest piece.
            size_t end = in.find("\r\n\r\n");
            if (end != std::string::npos && want == std::string::npos) {
                // The 16 skips "Content-Length: " itself, and stoul stops at the line end. A
                // request without that field counts as having no body.
                size_t cl = in.find("Content-Length: ");
                size_t length = cl == std::string::npos ? 0 : std::stoul(in.substr(cl + 16));
                // The 4 is the blank line's own "\r\n\r\n". With the header ending at 200 and a
                // body of 50 bytes, the request is complete at 254.
                want = end + 4 + length;
            }
            // Stopping by length is necessary: the client keeps the connection open while it waits
            // for the answer, so another recv would block both sides.
            if (in.size() >= want) break;
        }
        {
            // The request is stored before the answer goes out, so a client that has its answer
            // can rely on request() returning the whole text.
            std::lock_guard lock(m_mutex);
            m_request = in;
        }
        std::string out = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(m_answer.size()) +
                          "\r\nConnection: close\r\n\r\n" + m_answer;
        ::send(c, out.data(), out.size(), 0);
        ::close(c);
    }

    std::string m_answer;
    int m_fd = -1;
    int m_port = 0;
    std::thread m_thread;
    // Mutable so that the const request() can lock it.
    mutable std::mutex m_mutex;
    std::string m_request;
};

TEST_F(AccountRequests, CardPurchasePostsTheFormWithLengthThenType) {
    // Field order is what this test is about, so the purchase goes to the raw server instead of
    // the recording one.
    RawServer raw("Success: 25 tokens");
    // This must come before BuyTokens is made, because the purchase is posted inside the
    // initialiser. The last argument lets the value replace one already set.
    setenv("JESTOCALL_SERVICE_URL", raw.baseUrl().c_str(), 1);
    auto op = BuyTokens::initWithFirstname(
        std::string("Ann"), std::string("Lee & Co+"), std::string("4111111111111111"), std::string("Visa"),
        std::string("04"), std::string("2027"), std::string("123"), std::string("1 Main St"), std::nullopt,
        std::string("Springfield"), std::string("IL"), std::string("62701"), std::string("ann@example.com"),
        25);
    EXPECT_EQ(op->returnString(), "Success: 25 tokens") << "answered before the initialiser returned";
    // The absent second address line is still sent, as an empty address2. In the last name "&" and
    // "+" are escaped, since either would otherwise change how the form is split or read.
    const std::string body =
        "email=ann@example.com&tokens=25&firstname=Ann&lastname=Lee%20%26%20Co%2B&creditCardType=Visa"
        "&creditCardNumber=4111111111111111&expDateMonth=04&expDateYear=2027&cvv2Number=123"
        "&address1=1%20Main%20St&address2=&city=Springfield&state=IL&zip=62701";
    std::string request = raw.request();
    EXPECT_EQ(request.rfind("POST /iPhone/buy-tokens.php HTTP/1.1\r\n", 0), 0u) << request;
    // Searching with the line breaks on both sides matches a complete header line, and also proves
    // that the announced length equals the size of the expected body.
    size_t length = request.find("\r\nContent-Length: " + std::to_string(body.size()) + "\r\n");
    size_t type = request.find("\r\nContent-Type: application/x-www-form-urlencoded\r\n");
    // Both fields must be found first, since comparing positions means nothing when one of them is
    // npos.
    ASSERT_NE(length, std::string::npos) << request;
    ASSERT_NE(type, std::string::npos) << request;
    EXPECT_LT(length, type);
    EXPECT_EQ(request.substr(request.find("\r\n\r\n") + 4), body);
    run(op);
    EXPECT_EQ(controller->handled.back(), "buyTokensLoaded");
}

TEST_F(AccountRequests, CardPurchaseWithoutAServiceAnswersEmpty) {
    // With no connection the answer is an empty string, and the operation still reaches its
    // handler, so a purchase screen hears back either way.
    refuseConnections();
    auto op = BuyTokens::init();
    EXPECT_EQ(op->returnString(), "");
    run(op);
    EXPECT_EQ(controller->handled.back(), "buyTokensLoaded");
}

}  // namespace
}  // namespace jc::testing
