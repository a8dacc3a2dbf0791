#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "data/Constants.h"
#include "data/records/Comment.h"
#include "data/records/CreditCard.h"
#include "data/records/HistoryPrank.h"
#include "data/records/PhoneNumberFormatter.h"
#include "data/records/Prank.h"
#include "data/records/PrankCategory.h"
#include "data/records/PrankOption.h"
#include "data/records/RecordTexts.h"
#include "data/records/SinglePrank.h"
#include "data/records/UserDetails.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"

namespace jc {
namespace {

TEST(Records, PlainCreationHasAbsentTextsAndZeros) {
    auto u = UserDetails::create();
    EXPECT_FALSE(u->tokenid().has_value());  // signed out
    EXPECT_FALSE(u->email().has_value());
    EXPECT_FALSE(u->user_has_accepted_terms());
    EXPECT_EQ(u->pin(), 0);
    EXPECT_EQ(u->num_tokens(), 0);

    auto o = PrankOption::create();
    EXPECT_FALSE(o->title().has_value());
    EXPECT_EQ(o->image(), nullptr);
    EXPECT_EQ(o->rating(), 0.0f);

    auto s = SinglePrank::create();
    EXPECT_FALSE(s->phone2().has_value());
    EXPECT_EQ(s->historyPrankView(), nullptr);

    auto card = CreditCard::create();
    EXPECT_FALSE(card->CVN().has_value());
    EXPECT_FALSE(Comment::create()->comment().has_value());
    EXPECT_FALSE(PrankCategory::create()->dbname().has_value());
}

TEST(Records, EmptyTextIsKeptApartFromAbsent) {
    auto u = UserDetails::create();
    u->setTokenid(std::string());
    ASSERT_TRUE(u->tokenid().has_value());
    EXPECT_EQ(*u->tokenid(), "");
    u->setTokenid(std::nullopt);
    EXPECT_FALSE(u->tokenid().has_value());
}

TEST(Records, PrankKeepsItsTextsEvenWhenEmpty) {
    auto p = Prank::initWithShortname("doctor", "5551234567", "", 1);
    EXPECT_EQ(p->shortname(), "doctor");
    EXPECT_EQ(p->phone(), "5551234567");
    ASSERT_TRUE(p->cid().has_value());
    EXPECT_EQ(*p->cid(), "");
    EXPECT_EQ(p->rec(), 1);
}

TEST(Records, CreationOperationsThatKeepNothing) {
    log::Capture log;
    auto o = PrankOption::initWithTitle("t", "l", "i");
    EXPECT_FALSE(o->title().has_value());
    EXPECT_FALSE(o->link().has_value());
    EXPECT_TRUE(log.contains("init method of Prank Option"));

    auto c = CreditCard::initWithCreditCardNumber("1", "a", "b", "4111", "Visa", "0130", "123", "x", "y", "z",
                                                  "NY", "10001");
    EXPECT_FALSE(c->cardNumber().has_value());
    EXPECT_FALSE(c->zipcode().has_value());
}

TEST(Records, HistoryPrankMakesItsYellowPanel) {
    auto h = HistoryPrank::init();
    ASSERT_NE(h->historyPrankView(), nullptr);
    EXPECT_EQ(h->historyPrankView()->frame(), (Rect{0, 0, 320, 414}));
    EXPECT_EQ(h->historyPrankView()->backgroundColor(), Color::yellow());
    EXPECT_NE(HistoryPrank::init()->historyPrankView(), h->historyPrankView());
}

TEST(Records, HistoryPrankPanelIsOneViewForEveryAskerAndASetOneReplacesIt) {
    // The panel is made when first asked for: askers on several threads at
    // once all get the same view, and a panel set before any ask (even none)
    // is what every later ask returns.
    auto h = HistoryPrank::init();
    std::vector<const View*> seen(8, nullptr);
    {
        std::vector<std::thread> askers;
        for (size_t i = 0; i < seen.size(); ++i)
            askers.emplace_back([&, i] { seen[i] = h->historyPrankView().get(); });
        for (auto& t : askers) t.join();
    }
    ASSERT_NE(seen[0], nullptr);
    for (const View* v : seen) EXPECT_EQ(v, seen[0]);
    EXPECT_EQ(h->historyPrankView().get(), seen[0]);

    auto cleared = HistoryPrank::init();
    cleared->setHistoryPrankView(nullptr);
    EXPECT_EQ(cleared->historyPrankView(), nullptr);
    auto own = View::create();
    auto replaced = HistoryPrank::init();
    replaced->setHistoryPrankView(own);
    EXPECT_EQ(replaced->historyPrankView(), own);
}

TEST(Records, RecordTextsKeepEveryTextThroughReplacementsGrowthAndCopies) {
    // Little inline room, so that the texts soon move to the heap and grow
    // there. After every change each text is checked against a plain string,
    // also when a text is set from a view into the block itself (another
    // field's or its own) and in copies, which must not share the bytes.
    using Texts = RecordTexts<4, 16>;
    Texts texts;
    std::array<std::optional<std::string>, 4> expected;
    std::mt19937 random(14);
    auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
    auto check = [&](const Texts& t, int step) {
        for (size_t f = 0; f < expected.size(); ++f)
            ASSERT_EQ(t.get(f), expected[f]) << "field " << f << " after step " << step;
    };
    for (int step = 0; step < 3000; ++step) {
        const size_t field = pick(4);
        switch (pick(4)) {
        case 0: {
            std::string text(pick(40), '\0');
            for (char& c : text) c = static_cast<char>('a' + pick(26));
            texts.set(field, text);
            expected[field] = text;
            break;
        }
        case 1:
            texts.set(field, std::nullopt);
            expected[field].reset();
            break;
        case 2: {
            const size_t from = pick(4);
            texts.set(field, texts.get(from));
            expected[field] = expected[from];
            break;
        }
        default: {
            Texts copy(texts);
            texts.set(field, std::string("changed after the copy"));
            check(copy, step);
            copy = texts;
            expected[field] = "changed after the copy";
            check(copy, step);
            break;
        }
        }
        check(texts, step);
        if (HasFatalFailure()) return;
    }
}

TEST(Records, CopyFromHistoryKeepsTheLibraryFields) {
    auto h = HistoryPrank::init();
    h->setTitle("Angry neighbour");
    h->setTimestamp(1300000000);
    h->setMp3path("http://host/a.mp3");
    h->setShareUrl("http://host/s");
    h->setStatus("tcaller");
    h->setImagePath("/img/a.png");
    h->setPhone("5551234567");
    h->setPhone2("(null)");

    auto s = SinglePrank::create();
    s->setHits(12);
    s->setRating(3.5f);
    s->setCid("cid");
    s->setShortname("angry");
    s->setPrankid(7);
    s->setUser("bob");
    s->copyDataFromHistoryPrank(h);

    EXPECT_EQ(s->title(), "Angry neighbour");
    EXPECT_EQ(s->timestamp(), 1300000000);
    EXPECT_EQ(s->mp3path(), "http://host/a.mp3");
    EXPECT_EQ(s->shareUrl(), "http://host/s");
    EXPECT_EQ(s->historyPrankView(), h->historyPrankView());
    EXPECT_EQ(s->status(), "tcaller");
    EXPECT_EQ(s->imagePath(), "/img/a.png");
    EXPECT_EQ(s->phone(), "5551234567");
    EXPECT_EQ(s->phone2(), "(null)");
    EXPECT_EQ(s->hits(), 12);
    EXPECT_EQ(s->rating(), 3.5f);
    EXPECT_EQ(s->cid(), "cid");
    EXPECT_EQ(s->shortname(), "angry");
    EXPECT_EQ(s->prankid(), 7);
    EXPECT_EQ(s->user(), "bob");

    // Nothing to copy from empties the nine fields and leaves the rest.
    s->copyDataFromHistoryPrank(nullptr);
    EXPECT_FALSE(s->title().has_value());
    EXPECT_EQ(s->historyPrankView(), nullptr);
    EXPECT_EQ(s->hits(), 12);
}

TEST(Records, PhoneNumberFormatter) {
    auto f = PhoneNumberFormatter::init();
    EXPECT_EQ(f->stringFromPhoneNumber(5551234567), PhoneNumberFormatter::Result(std::string("1(555)123-4567")));
    f->setLocale("en_US");
    EXPECT_EQ(f->stringFromPhoneNumber(5551234567), PhoneNumberFormatter::Result(std::string("1(555)123-4567")));
    EXPECT_EQ(f->stringFromPhoneNumber(1234), PhoneNumberFormatter::Result(int64_t{1234}));
    EXPECT_EQ(f->stringFromPhoneNumber(12345), PhoneNumberFormatter::Result(std::string("1(123)45-")));
    f->setLocale("de_DE");
    EXPECT_EQ(f->stringFromPhoneNumber(5551234567), PhoneNumberFormatter::Result(std::string()));
    EXPECT_EQ(f->stringFromPhoneNumber(1234), PhoneNumberFormatter::Result(int64_t{1234}));
}

TEST(Constants, EndpointsStandOnTheServiceAddress) {
    const std::string base = settings::serviceUrl();
    const std::pair<std::string, const char*> table[] = {
        {SEND_PRANK_API_URL(), "/send-prank2.php"},
        {GET_PRANK_STATUS_API_URL(), "/get-prank-status.php"},
        {GET_PRANK_OPTIONS_API_URL(), "/get-prank-options-list-iphone.php"},
        {GET_NUMBER_OF_FREE_PRANKS_API_URL(), "/get-free-pranks-num.php"},
        {DEFAULT_NUMBER_OF_PRANKS_URL(), "/get-constants-txt.php"},
        {CONNECTION_CHECKER_URL(), "/connection_checker.php"},
        {API_URL_GET_PRANK_HISTORY(), "/get-prank-history-iphone.php"},
        {API_URL_LOGIN(), "/auth-login.php"},
        {API_URL_CAPTCHA_BASE_URL(), "/"},
        {LOGIN_API_URL(), "/iPhone/login.php"},
        {BUY_TOKENS_API_URL(), "/iPhone/buy-tokens.php"},
        {VERIFY_PHONE_STEP1_URL(), "/verify-phone.php"},
        {API_URL_ADD_EMAIL(), "/free-tokens-iphone.php"},
        {API_URL_RATE(), "/listen.php"},
        {API_URL_GET_COMMENTS(), "/listen.php"},
        {API_URL_LISTEN(), "/listen.php"},
        {SHARE_PRANK_PAGE_API_URL(), "/share-page.php"},
        {API_URL_IMAGE_CACHE(), "/image.php"},
        {API_URL_PRANK_IMAGES_BASE_URL(), "/images/thumbs/"},
    };
    for (const auto& [url, path] : table)
        EXPECT_EQ(url, base + path);
}

TEST(Constants, FixedValues) {
    EXPECT_STREQ(APP_TITLE, "JESTOCALL");
    EXPECT_EQ(SCREEN_WIDTH, 320);
    EXPECT_EQ(SKEY().size(), 16u);
    EXPECT_EQ(SKEY().find_first_not_of("0123456789"), std::string::npos);
}

TEST(Constants, EachActivityViewIsANewSpinningGreyIndicator) {
    auto a = Constants::ACTIVITY_VIEW();
    auto b = Constants::ACTIVITY_VIEW();
    EXPECT_NE(a, b);
    EXPECT_EQ(a->frame(), (Rect{140, 160, 40, 40}));
    EXPECT_EQ(a->frame(), Constants::ACTIVITY_VIEW_RECT());
    EXPECT_EQ(a->activityIndicatorViewStyle(), ActivityIndicatorStyle::Gray);
    EXPECT_TRUE(a->isAnimating());
    EXPECT_EQ(a->superview(), nullptr);
}

}  // namespace
}  // namespace jc
