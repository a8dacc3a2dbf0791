// Accounts: sign-in with a captcha, history, card purchase, own-number
// verification, e-mail registration and the secure purchase pages.
#include "SimulatorFixture.h"

namespace jc::sim::testing {
namespace {

using Accounts = SimulatorTest;

// Drops the 8 characters of "captcha/" and the 4 of ".png": a src of 15 characters gives a key of
// 3. The src must have that form, as a shorter one breaks the arithmetic.
std::string captchaKey(const std::string& src) {
    // "captcha/KEY.png"
    return src.substr(8, src.size() - 12);
}

// Sign-in takes two requests: s=1 hands out the address of a captcha image, s=2 brings the code
// back. The test cannot read the image, so it takes the code from the simulator's state.
TEST_F(Accounts, SignInNeedsTheCaptchaShownToThisTokenId) {
    Answer step1 = get("/auth-login.php?s=1&tokenid=DEMO123456");
    ASSERT_TRUE(wellFormed(step1.body));
    EXPECT_EQ(tag(step1.body, "login"), "1");
    std::string src = tag(step1.body, "captchasrc");
    ASSERT_TRUE(src.starts_with("captcha/") && src.ends_with(".png")) << src;
    Answer image = get("/" + src);
    EXPECT_EQ(image.contentType, "image/png");
    // A PNG file starts with one non-text byte and then these three letters.
    EXPECT_EQ(image.body.substr(1, 3), "PNG");

    // The look-up result is dereferenced unchecked, so the captcha must still be waiting under
    // this key. The code has to be fetched before the wrong attempt, which uses the captcha up.
    std::string code = *sim->state().captchaByKey(captchaKey(src));
    EXPECT_EQ(code.size(), 5u);
    // A wrong code uses the captcha up: the right one no longer works after it.
    Answer wrong = get("/auth-login.php?s=2&code=" + std::string(code == "00000" ? "11111" : "00000") +
                       "&tokenid=DEMO123456");
    EXPECT_EQ(tag(wrong.body, "result"), "3");
    EXPECT_EQ(tag(get("/auth-login.php?s=2&code=" + code + "&tokenid=DEMO123456").body, "result"), "3");
    // The image goes away together with its code.
    EXPECT_EQ(get("/" + src).status, 404);

    // A new first step gives a new captcha, so both address and code must be read again.
    src = tag(get("/auth-login.php?s=1&tokenid=DEMO123456").body, "captchasrc");
    code = *sim->state().captchaByKey(captchaKey(src));
    Answer right = get("/auth-login.php?s=2&code=" + code + "&tokenid=DEMO123456");
    EXPECT_EQ(tag(right.body, "result"), "1");
    EXPECT_EQ(tag(right.body, "tokens"), "25");
}

// The first step answers an unknown id just like a known one. Only the right code brings result 2;
// another code gets 3, the same as for a real account.
TEST_F(Accounts, UnknownTokenIdIsToldOnlyAfterTheCaptcha) {
    Answer step1 = get("/auth-login.php?s=1&tokenid=NOSUCH0000");
    EXPECT_EQ(tag(step1.body, "login"), "1");
    std::string code = *sim->state().captchaFor("NOSUCH0000");
    EXPECT_EQ(tag(get("/auth-login.php?s=2&code=" + code + "&tokenid=NOSUCH0000").body, "result"), "2");
    EXPECT_EQ(tag(get("/auth-login.php?s=2&code=1&tokenid=NOSUCH0000").body, "result"), "3");
    // Without a step number the answer has an error element in place of a result.
    EXPECT_EQ(tag(get("/auth-login.php?tokenid=NOSUCH0000").body, "error"), "2");
}

TEST_F(Accounts, FixedCaptchaCodeAndTheControlLookUp) {
    Config c = testConfig();
    c.captchaCode = "4242";
    // The fixed code is part of the configuration, so the simulator is started again with it
    // before any captcha is asked for.
    start(c);
    get("/auth-login.php?s=1&tokenid=EMPTY00000");
    Answer control = get("/_control/captcha?tokenid=EMPTY00000");
    EXPECT_NE(control.body.find("\"code\":\"4242\""), std::string::npos) << control.body;
    Answer right = get("/auth-login.php?s=2&code=4242&tokenid=EMPTY00000");
    EXPECT_EQ(tag(right.body, "result"), "1");
    // An account with no tokens still signs in; zero is a valid balance, not a failure.
    EXPECT_EQ(tag(right.body, "tokens"), "0");
}

TEST_F(Accounts, HistoryNeedsTheSaltedVerifier) {
    auto historyOf = [&](const std::string& token, const std::string& verifier) {
        return get("/get-prank-history-iphone.php?tokennum=" + token + "&verifier=" + verifier).body;
    };
    auto verifier = [&](const std::string& token) {
        // The digest covers token id, salt and key, joined by colons. As the id is part of it, one
        // account's verifier does not open another's history, which the swapped pair further down
        // checks.
        return md5Lower(token + ":" + config().historySalt + ":" + config().skey);
    };
    std::string seeded = historyOf("DEMO123456", verifier("DEMO123456"));
    ASSERT_TRUE(wellFormed(seeded));
    auto titles = tags(seeded, "title");
    ASSERT_EQ(titles.size(), 3u);
    // Each entry must carry each element, even where it has no value to give, or the lists would
    // no longer match by index.
    for (const char* element : {"phone", "timestamp", "mp3path", "shareurl", "imagepath", "phone2"})
        EXPECT_EQ(tags(seeded, element).size(), 3u) << element;
    auto stamps = tags(seeded, "timestamp");
    // Index 0 is the newest entry and 2 the oldest; the checks by index below rest on this order.
    EXPECT_GT(std::stoll(stamps[0]), std::stoll(stamps[2]));  // newest first
    EXPECT_EQ(tags(seeded, "mp3path")[0], "none");           // the unrecorded call
    EXPECT_EQ(tags(seeded, "phone2")[2], "5554445555");

    send("DEMO123456", "5550001111", "lullaby", true, true);
    // The clock is moved on by the completion time before reading, since the new entry is expected
    // to have its recording.
    advance(config().completeAfter);
    std::string after = historyOf("DEMO123456", verifier("DEMO123456"));
    ASSERT_EQ(tags(after, "title").size(), 4u);
    // The new call comes first and shows its title, not the id "lullaby" it was sent with.
    EXPECT_EQ(tags(after, "title")[0], "Midnight Lullaby");
    EXPECT_EQ(tags(after, "phone")[0], "5550001111");
    EXPECT_TRUE(tags(after, "mp3path")[0].ends_with(".mp3"));
    EXPECT_EQ(tags(after, "imagepath")[0], "thumbs/lullaby.gif");

    EXPECT_EQ(tag(historyOf("DEMO123456", verifier("EMPTY00000")), "error"), "50");
    EXPECT_TRUE(tags(historyOf("DEMO123456", verifier("EMPTY00000")), "entry").empty());
    // An empty id with a verifier that matches it gives a well-formed answer without entries.
    std::string empty = historyOf("", verifier(""));
    EXPECT_TRUE(wellFormed(empty));
    EXPECT_TRUE(tags(empty, "entry").empty());
}

// Builds a complete purchase form that passes by default, so a case can spoil just the number, the
// year or the CVV and be sure which check refused it.
std::string cardBody(const std::string& number, const std::string& year = "2099", const std::string& cvv = "123") {
    return "email=buyer@example.com&tokens=25&firstname=Ann&lastname=Lee&creditCardType=Visa&creditCardNumber=" +
           number + "&expDateMonth=12&expDateYear=" + year + "&cvv2Number=" + cvv +
           "&address1=1%20Main%20St&address2=&city=Springfield&state=IL&zip=62701";
}

TEST_F(Accounts, CardPurchaseAnswersWithItsPrefixes) {
    const std::string form = "application/x-www-form-urlencoded";
    // By the card checksum (Luhn), the number ending in 1111 sums to 30 and passes, while ending
    // in 1112 makes it 31 and invalid. The one ending in 0002 sums to 10, so it is well formed and
    // gets as far as being declined. "nobody" also lacks the other fields but is told about its
    // e-mail, so that check comes first.
    struct Case {
        std::string body, type, method, prefix;
    } cases[] = {
        {cardBody("4111111111111111"), form, "POST", "Success:"},
        {cardBody("4111111111111112"), form, "POST", "Error: Invalid card number"},
        {cardBody("4000000000000002"), form, "POST", "Error: Card declined"},
        {cardBody("4111111111111111", "2001"), form, "POST", "Error: Card expired"},
        {cardBody("4111111111111111", "2099", "12"), form, "POST", "Error: Invalid card verification"},
        {"email=buyer@example.com&tokens=25", form, "POST", "Error: Missing fields"},
        {"email=nobody&tokens=25", form, "POST", "Error: Invalid email"},
        {cardBody("4111111111111111"), "text/plain", "POST", "Error: Bad request"},
        {"", "", "GET", "Error:"},
    };
    for (const auto& c : cases) {
        Answer a = c.method == "POST" ? post("/iPhone/buy-tokens.php", c.body, c.type) : get("/iPhone/buy-tokens.php");
        EXPECT_TRUE(a.body.starts_with(c.prefix)) << c.body << " -> " << a.body;
    }
    // Of all the cases only the first one succeeds, so the total is its 25 tokens alone.
    EXPECT_EQ(sim->state().totals().tokensBought, 25);
    // What tests may read of the purchase keeps no card number and no CVV.
    auto received = sim->received("/iPhone/buy-tokens.php");
    ASSERT_FALSE(received.empty());
    // Entry 0 is the first request sent, the successful purchase. Its full number must be gone
    // while the last four digits stay, and the CVV is replaced by stars.
    EXPECT_EQ(received[0].body.find("4111111111111111"), std::string::npos);
    EXPECT_NE(received[0].body.find("1111"), std::string::npos);
    EXPECT_EQ(received[0].form.value("cvv2Number"), "***");
    EXPECT_EQ(received[0].form.value("firstname"), "Ann");
}

TEST_F(Accounts, OwnNumberVerificationGivesAPinThenVerifiesAfterAWhile) {
    auto verify = [&](const std::string& step, const std::string& phone, std::string verifier = "") {
        // An empty verifier means "work out the right one", so a caller who wants a wrong one must
        // pass some other text.
        if (verifier.empty())
            verifier = md5Lower(step + ":" + phone + ":" + config().skey);
        return get("/verify-phone.php?phone=" + phone + "&step=" + step + "&verifier=" + verifier).body;
    };
    // The status element has two uses: step 1 returns the PIN in it, step 2 returns 0 while
    // waiting and 1 once verified.
    std::string pin = tag(verify("1", "5557654321"), "status");
    EXPECT_GT(std::stoi(pin), 99);
    EXPECT_EQ(tag(verify("2", "5557654321"), "status"), "0");
    advance(config().verifyAfter);
    EXPECT_EQ(tag(verify("2", "5557654321"), "status"), "1");
    // Asking for a PIN again for a number already verified gives error 20.
    EXPECT_EQ(tag(verify("1", "5557654321"), "error"), "20");

    // The verifier has the length of an MD5 digest but the wrong value, so it is its content that
    // is refused.
    EXPECT_EQ(tag(verify("1", "5557654321", std::string(32, 'a')), "error"), "10");
    EXPECT_EQ(tag(get("/verify-phone.php?step=1").body, "error"), "2");
    // The verifier is right for this text, so error 1 is about the number itself.
    EXPECT_EQ(tag(verify("1", "12ab"), "error"), "1");
    // Step 2 for a number that never ran step 1: an error that does not read as verified.
    std::string none = verify("2", "5550009999");
    // tag() gives this marker text when the element is not in the answer.
    EXPECT_EQ(tag(none, "status"), "<absent>");
    EXPECT_NE(tag(none, "error"), "1");
    // 20 is what a verified number got above, so it must not appear here either.
    EXPECT_NE(tag(none, "error"), "20");
}

TEST_F(Accounts, EmailRegistrationChecksItsVerifier) {
    auto add = [&](const std::string& token, const std::string& device, const std::string& email, bool good = true) {
        // The e-mail address is not part of the digest, so the bad addresses below are sent with a
        // correct verifier and fail for their own sake.
        std::string v = md5Lower(token + ":" + device + ":" + (good ? config().skey : "0000"));
        return get("/free-tokens-iphone.php?verifier=" + v + "&tokenid=" + token + "&email=" + email +
                   "&deviceid=" + device)
            .body;
    };
    EXPECT_EQ(tag(add("DEMO123456", "dev1", "a+b@example.com"), "success"), "1");
    // The plus sign goes out unescaped in the query and must be stored as a plus, not turned into
    // a space.
    EXPECT_EQ(sim->state().tokenIdForEmail("a+b@example.com"), "DEMO123456");
    EXPECT_EQ(tag(add("DEMO123456", "dev1", "c@example.com", false), "success"), "0");
    EXPECT_EQ(tag(add("DEMO123456", "dev1", "not-an-address"), "success"), "0");
    EXPECT_EQ(tag(add("DEMO123456", "dev1", ""), "success"), "0");
}

TEST_F(Accounts, SecurePurchasePagesEndOnTheAddressWithCountAndTokenId) {
    Answer page = get("/m/?tokenid=DEMO123456&onlyCredit=1&deviceID=dev1&cameFrom=iphone&hideBar=1");
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("id=\"cardNumber\""), std::string::npos);
    // With onlyCredit=1 the page has the card field but no PayPal choice.
    EXPECT_EQ(page.body.find("id=\"paypal-25\""), std::string::npos);

    Answer paid = post("/m/pay", "tokenid=DEMO123456&pack=25&name=Ann%20Lee&cardNumber=4111111111111111&expMonth=12"
                                 "&expYear=2099&cvv=123",
                       "application/x-www-form-urlencoded");
    EXPECT_EQ(paid.status, 303);
    // The count in the address is the new balance, not the number bought: 25 held plus 25 makes
    // 50.
    EXPECT_TRUE(paid.location.ends_with("/m/done#numTokens=50&tokenid=DEMO123456")) << paid.location;
    EXPECT_EQ(sim->state().tokens("DEMO123456"), 50);

    Answer refused = post("/m/pay", "tokenid=DEMO123456&pack=25&name=Ann&cardNumber=4111111111111112&expMonth=12"
                                    "&expYear=2099&cvv=123",
                          "application/x-www-form-urlencoded");
    // A refused card answers with a page and no redirect, so the address never takes the form that
    // reports a purchase.
    EXPECT_EQ(refused.status, 200);
    EXPECT_EQ(refused.location, "");

    // PayPal for a user without a token id: a new account.
    Answer paypal = get("/m/?tokenid=&onlyPayPal=1&deviceID=dev1&cameFrom=iphone&hideBar=1");
    // The ampersand is escaped inside the HTML attribute; the request below uses the plain one.
    size_t at = paypal.body.find("href=\"/m/paypal?tokenid=&amp;pack=5\"");
    ASSERT_NE(at, std::string::npos) << paypal.body;
    Answer order = get("/m/paypal?tokenid=&pack=5");
    size_t link = order.body.find("/m/paypal/approve?order=");
    ASSERT_NE(link, std::string::npos);
    // Cuts the approval address out of the page, from its start up to the closing quote of the
    // attribute.
    std::string approve = order.body.substr(link, order.body.find('"', link) - link);
    Answer done = get(approve);
    ASSERT_EQ(done.status, 303);
    std::string tail = done.location.substr(done.location.find('#'));
    ASSERT_TRUE(tail.starts_with("#numTokens=5&tokenid=")) << tail;
    // 9 is the length of "&tokenid="; what follows to the end is the id of the account just made.
    std::string newId = tail.substr(tail.find("&tokenid=") + 9);
    EXPECT_EQ(sim->state().tokens(newId), 5);
    EXPECT_NE(get(approve).status, 303);  // an order is paid once
    // A fragment is not sent to a server, so the final page has to answer without knowing count or
    // id.
    EXPECT_EQ(get("/m/done").status, 200);
}

}  // namespace
}  // namespace jc::sim::testing
