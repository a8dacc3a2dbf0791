// The calling road: connection check, free tokens, catalogue, placing a call
// and its status over time.
#include "SimulatorFixture.h"

#include <cmath>
#include <set>

namespace jc::sim::testing {
namespace {

using CallingRoad = SimulatorTest;

TEST_F(CallingRoad, TextAnswersOfTheConnectionCheckAndTheDailyNumber) {
    // The whole body is compared, so markup around the digit or a trailing newline would fail the
    // check.
    EXPECT_EQ(get("/connection_checker.php").body, "1");
    EXPECT_EQ(get("/get-constants-txt.php").body, "3");
}

TEST_F(CallingRoad, CatalogueListsEveryOptionWithAllItsElements) {
    Answer a = get("/get-prank-options-list-iphone.php?phone=iphone&eid=1&type=plist&cat=");
    ASSERT_TRUE(wellFormed(a.body));
    auto shortnames = tags(a.body, "shortname");
    // A lower bound lets the catalogue grow without a change here. The lines below need at least
    // one entry, since they read shortnames[0].
    EXPECT_GE(shortnames.size(), 30u);
    // An element's total over the whole list has to equal the number of shortnames, so leaving it
    // out of a single entry shows up here.
    for (const char* element : {"imagepath", "link", "title", "catname", "timestamp", "count", "rating"})
        EXPECT_EQ(tags(a.body, element).size(), shortnames.size()) << element;
    auto cats = tags(a.body, "catname");
    // The set folds repeated names together; a category beyond these four fails just as a lacking
    // one does.
    EXPECT_EQ(std::set<std::string>(cats.begin(), cats.end()),
              (std::set<std::string>{"Conversators", "Songs", "TV/Movies", "Annoying/Funny"}));
    // The image address is relative while the preview link carries the full base address. Both are
    // built from the shortname of the first entry.
    EXPECT_EQ(tag(a.body, "imagepath"), "image.php?image=thumbs/" + shortnames[0] + ".gif");
    EXPECT_EQ(tag(a.body, "link"), sim->baseUrl() + "/sarchive/" + shortnames[0] + ".mp3");
}

TEST_F(CallingRoad, CategoryByTitleOrKeyAndTheTwoOrderedLists) {
    auto list = [&](const std::string& cat) {
        return get("/get-prank-options-list-iphone.php?phone=iphone&eid=1&type=plist&cat=" + cat).body;
    };
    // The same category is asked for by its title and by its key, and both must give the same
    // entries in the same order.
    EXPECT_EQ(tags(list("Songs"), "shortname"), tags(list("songs"), "shortname"));
    for (const auto& c : tags(list("TV/Movies"), "catname"))
        EXPECT_EQ(c, "TV/Movies");
    EXPECT_FALSE(tags(list("Annoying/Funny"), "shortname").empty());
    // An unknown category gives an empty list, not the whole catalogue.
    EXPECT_TRUE(tags(list("No%20Such"), "shortname").empty());

    auto newest = tags(list("New%20Pranks"), "timestamp");
    // The exact size is asserted first because the loop below compares neighbours and would pass
    // on an empty list.
    ASSERT_EQ(newest.size(), 10u);
    for (size_t i = 1; i < newest.size(); ++i)
        EXPECT_GE(std::stoll(newest[i - 1]), std::stoll(newest[i]));
    // This list is asked for by its key, the newest one by its title. Equal neighbours are
    // accepted in both, so ties don't fail.
    auto popular = tags(list("pop"), "count");
    ASSERT_EQ(popular.size(), 10u);
    for (size_t i = 1; i < popular.size(); ++i)
        EXPECT_GE(std::stoi(popular[i - 1]), std::stoi(popular[i]));

    Answer cats = get("/get-prank-options-list-iphone.php?phone=iphone&eid=0&type=catlist");
    // A vector is compared here, so order counts: the two ordered lists come before the four
    // categories.
    EXPECT_EQ(tags(cats.body, "dbname"),
              (std::vector<std::string>{"new", "pop", "conversators", "songs", "tvmovies", "annoyingf"}));
}

TEST_F(CallingRoad, FreeTokensOfADeviceCountDownAndThenRefuse) {
    // Midday on the service's clock, so the test never straddles a new day.
    double intoDay = std::fmod(sim->state().now(), 86400.0);
    // The clock only moves forward. At 30000 seconds into the day it advances 13200 to reach
    // midday; at 50000 it advances 79600 to reach midday of the next day.
    advance(intoDay < 43200 ? 43200 - intoDay : 86400 + 43200 - intoDay);
    EXPECT_EQ(tag(get("/get-free-pranks-num.php?deviceid=phone-a").body, "number"), "3");
    // Each answer carries the count before the call: the program shows it less one.
    for (std::string before : {"3", "2", "1"}) {
        Answer a = send("phone-a");
        // Refusals put a code of one or two digits in cid, so a longer value means that a call was
        // really placed.
        EXPECT_GT(tag(a.body, "cid").size(), 2u);
        EXPECT_EQ(tag(a.body, "number"), before);
    }
    // The fourth call of the day is refused with code 10, and the count then stays at 0 instead of
    // going negative.
    EXPECT_EQ(tag(send("phone-a").body, "cid"), "10");
    EXPECT_EQ(tag(get("/get-free-pranks-num.php?deviceid=phone-a").body, "number"), "0");
    // Tokens are counted per device, so the calls of phone-a leave phone-b with all three.
    EXPECT_EQ(tag(get("/get-free-pranks-num.php?deviceid=phone-b").body, "number"), "3");
    // A new day brings new free tokens.
    advance(86400);
    EXPECT_EQ(tag(get("/get-free-pranks-num.php?deviceid=phone-a").body, "number"), "3");
}

TEST_F(CallingRoad, SignedInCallSpendsATokenOfTheAccount) {
    Answer a = send("DEMO123456", "5551234567", "karaoke", false, true);
    // As with free tokens, the answer holds the count before the call, 25, while the account
    // already stands at 24.
    EXPECT_EQ(tag(a.body, "number"), "25");
    EXPECT_EQ(sim->state().tokens("DEMO123456"), 24);
    // An account without tokens gets the same code, 10, as a device that has used up its free
    // ones.
    EXPECT_EQ(tag(send("EMPTY00000", "5551234567", "karaoke", false, true).body, "cid"), "10");
}

TEST_F(CallingRoad, RefusalsOfTheSendRequest) {
    std::string wsid = config().wsid;
    struct Case {
        const char* what;
        std::string target;
        const char* code;
    } cases[] = {
        {"wrong identifier", sendTarget("dev", "5551234567", "karaoke", false, false), "2"},
        {"no identity", sendTarget("", "5551234567", "karaoke", false, false), "3"},
        {"unknown account", sendTarget("NOSUCH0000", "5551234567", "karaoke", false, true), "3"},
        {"wrong verifier", sendTarget("dev", "5551234567", "karaoke", false, false), "50"},
        {"blocked number", sendTarget("dev", "5555550100", "karaoke", false, false), "20"},
        {"unknown option", sendTarget("dev", "5551234567", "nosuchprank", false, false), "1"},
        {"short number", sendTarget("dev", "55512345", "karaoke", false, false), "1"},
        {"letters in the caller id", sendTarget("dev", "5551234567", "karaoke", false, false, "12ab"), "1"},
    };
    // The rows are changed by index, so a new row placed above one of them would shift the change
    // to the wrong case. The identifier must occur in the target, because replace throws when find
    // returns npos.
    cases[0].target.replace(cases[0].target.find(wsid), wsid.size(), "WRONGWRONGWRONGWRONG");
    // The last character becomes '0', or '1' if it was '0' already, so the target is sure to
    // differ from the valid one.
    cases[3].target.back() = cases[3].target.back() == '0' ? '1' : '0';
    for (const auto& c : cases) {
        Answer a = get(c.target);
        // A refusal is still a well-formed answer that carries its code in cid, where a placed
        // call has its identifier.
        EXPECT_EQ(tag(a.body, "cid"), c.code) << c.what;
        EXPECT_TRUE(wellFormed(a.body)) << c.what;
    }
    // A token id under tokennum that differs from tokenid is no identity.
    std::string mixed = sendTarget("DEMO123456", "5551234567", "karaoke", false, true);
    // The count 19 is the length of "tokennum=DEMO123456", 9 characters for the name and equals
    // sign plus 10 for the token id.
    mixed.replace(mixed.find("tokennum=DEMO123456"), 19, "tokennum=EMPTY00000");
    EXPECT_EQ(tag(get(mixed).body, "cid"), "3");
    // Checked after all the requests above, so not one refusal may have spent a token or counted
    // as a call.
    EXPECT_EQ(sim->state().tokens("DEMO123456"), 25);
    EXPECT_EQ(sim->state().totals().callsPlaced, 0);
}

TEST_F(CallingRoad, StatusMovesFromConnectingToConnectedToComplete) {
    std::string cid = tag(send("dev", "15551234567", "gameshow", true).body, "cid");
    Answer first = status(cid);
    ASSERT_TRUE(wellFormed(first.body));
    // An empty status stands for a call that is still connecting.
    EXPECT_EQ(tag(first.body, "status"), "");
    EXPECT_EQ(tag(first.body, "title"), "Game Show Lightning Round");
    // The number was sent as 15551234567; the record shows it without the leading 1.
    EXPECT_EQ(tag(first.body, "phone"), "5551234567");
    EXPECT_EQ(tag(first.body, "mp3path"), "none");
    advance(config().connectAfter);
    EXPECT_EQ(tag(status(cid).body, "status"), "connected");
    // connectAfter has already passed, so only the difference is added to bring the call's age to
    // completeAfter.
    advance(config().completeAfter - config().connectAfter);
    Answer done = status(cid);
    EXPECT_EQ(tag(done.body, "status"), "tcaller");
    std::string mp3 = tag(done.body, "mp3path");
    // Asserted because the request below cuts the base address off by its length, which only works
    // if the address starts with it.
    ASSERT_EQ(mp3, sim->baseUrl() + "/recordings/" + cid + ".mp3");
    EXPECT_EQ(tag(done.body, "shareurl"), sim->baseUrl() + "/p/" + cid);

    Answer audio = get(mp3.substr(sim->baseUrl().size()));
    EXPECT_EQ(audio.status, 200);
    EXPECT_EQ(audio.contentType, "audio/mpeg");
    ASSERT_GT(audio.body.size(), 4u);
    // An MPEG audio frame starts with a byte of all ones. Without the cast, a signed char would
    // read as -1 and never equal 0xFF.
    EXPECT_EQ(static_cast<unsigned char>(audio.body[0]), 0xFF);
    EXPECT_EQ(get("/p/" + cid).status, 200);
}

TEST_F(CallingRoad, UnrecordedCallHasNoRecordingAndUnknownCallNoRecord) {
    // The last argument is false here and true in the test above; it decides whether the completed
    // call gets a recording and a share address.
    std::string cid = tag(send("dev", "5551234567", "gameshow", false).body, "cid");
    advance(config().completeAfter);
    Answer done = status(cid);
    EXPECT_EQ(tag(done.body, "status"), "tcaller");
    EXPECT_EQ(tag(done.body, "mp3path"), "none");
    EXPECT_EQ(tag(done.body, "shareurl"), "");
    EXPECT_EQ(get("/recordings/" + cid + ".mp3").status, 404);

    Answer unknown = status("nosuchcall");
    EXPECT_TRUE(wellFormed(unknown.body));
    // An unknown call is answered with a well-formed document that has no record in it, not with
    // an error page.
    EXPECT_TRUE(tags(unknown.body, "historyprank").empty());
}

TEST_F(CallingRoad, CallTimingsComeFromTheSettings) {
    Config c = testConfig();
    c.connectAfter = 1;
    c.completeAfter = 2;
    start(c);
    std::string cid = tag(send("dev").body, "cid");
    // With the limits at 1 and 2 seconds, 1.5 falls between them and the later total of 2.5 lies
    // past both.
    advance(1.5);
    EXPECT_EQ(tag(status(cid).body, "status"), "connected");
    advance(1);
    EXPECT_EQ(tag(status(cid).body, "status"), "tcaller");
}

TEST_F(CallingRoad, PreviewsAndThumbnails) {
    Answer preview = get("/sarchive/karaoke.mp3");
    EXPECT_EQ(preview.status, 200);
    EXPECT_EQ(preview.contentType, "audio/mpeg");
    EXPECT_EQ(get("/sarchive/nosuch.mp3").status, 404);
    // The encoded slashes decode to ../../etc/passwd.mp3, which must end in the same 404 as an
    // unknown name.
    EXPECT_EQ(get("/sarchive/..%2F..%2Fetc%2Fpasswd.mp3").status, 404);
}

}  // namespace
}  // namespace jc::sim::testing
