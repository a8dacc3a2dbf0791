/*
 * Checks the screen of a single prank: a details row with age, numbers and thumbnail, a "Listen"
 * row that creates an audio player, and a "Share" row that pushes a web page and reads a link from
 * it. Text and address building is tested directly on static functions; the other tests adjust a
 * record from record(), pass it to open(), which pushes the screen, and then tap rows by their
 * text. The loopback service counts the image and page requests, so a test can also prove that
 * none was made.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "PrankRoadFixture.h"
#include "data/Constants.h"
#include "data/Functions.h"
#include "data/records/SinglePrank.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TestDriver.h"
#include "platform/web/HeadlessAudioEngine.h"
#include "platform/web/WebView.h"
#include "support/Usability.h"
#include "screens/SharePrankViewController.h"
#include "screens/SinglePrankViewController.h"

namespace jc::testing {
namespace {

// Wall-clock seconds since the epoch with their fraction, the scale on which the record's
// timestamp is set.
double now() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// A complete record that tests change before opening it. The second number is absent by default,
// which gives the one-victim layout. The recording address points at the local machine, and the
// timestamp lies 90 seconds back.
std::shared_ptr<SinglePrank> record(std::optional<std::string> phone2 = std::nullopt) {
    auto p = SinglePrank::create();
    p->setTitle(std::string("Pizza Guy"));
    p->setPhone(std::string("5551234567"));
    p->setPhone2(std::move(phone2));
    p->setImagePath(std::string("image.php?image=thumbs/x.gif"));
    p->setMp3path(std::string("http://127.0.0.1:1/rec/abc.mp3"));
    p->setShareUrl(std::string("http://example.com/s?id=7&k=9"));
    p->setTimestamp(static_cast<int64_t>(now()) - 90);
    return p;
}

// Absent, empty and the literal text "(null)" all count as no second number. With two numbers the
// labels change and the last line has no line break. An 11-digit number keeps its leading 1 apart:
// "15557654321" becomes "1 (555) 765-4321".
TEST(SinglePrankDetails, NumberLinesAndAge) {
    struct Case {
        std::optional<std::string> phone2;
        std::string lines;
    };
    const Case cases[] = {
        {std::nullopt, "Prank Victim: (555) 123-4567\n"},
        {std::string(), "Prank Victim: (555) 123-4567\n"},
        {std::string("(null)"), "Prank Victim: (555) 123-4567\n"},
        {std::string("15557654321"), "Phone 1: (555) 123-4567\nPhone 2: 1 (555) 765-4321"},
    };
    for (const auto& c : cases) {
        auto p = record(c.phone2);
        p->setTimestamp(1000);
        // 90.9 seconds are 90: cut, never rounded up.
        EXPECT_EQ(SinglePrankViewController::detailText(*p, 1090.9), Functions::timeAgo(90) + "\n" + c.lines);
    }
    // Image paths come with or without the "image.php?image=" prefix; both must lead to the same
    // form of address, with the prefix not repeated.
    EXPECT_EQ(SinglePrankViewController::thumbnailAddress("image.php?image=thumbs/x.gif"),
              API_URL_IMAGE_CACHE() + "?width=51&height=36&image=thumbs/x.gif");
    EXPECT_EQ(SinglePrankViewController::thumbnailAddress("thumbs/y.gif"),
              API_URL_IMAGE_CACHE() + "?width=51&height=36&image=thumbs/y.gif");
}

// The single-prank screen pushed on the calling screen's stack.
class SinglePrankScreen : public PrankRoad {
protected:
    // The record is loaded before the push, so the rows have their data when the table first
    // appears. The half second lets the push animation finish; taps before that could miss.
    void open(std::shared_ptr<SinglePrank> prank) {
        screen = SinglePrankViewController::initWithNibName(std::string("SinglePrankViewController"));
        screen->loadSinglePrank(std::move(prank));
        nav->pushViewController(screen, true);
        driver::advance(0.5);
    }

    // Looks the cell up anew in section 0 at each call, so callers see the table's present state.
    std::shared_ptr<TableViewCell> row(int r) {
        return screen->tableViewController()->tableView()->cellForRowAtIndexPath({0, r});
    }

    std::shared_ptr<SinglePrankViewController> screen;
};

TEST_F(SinglePrankScreen, DetailsRowShowsTitleAgeNumbersAndAThumbnailFromTheService) {
    service.on("/image.php", "not an image");
    open(record());
    EXPECT_EQ(screen->title(), "Pizza Guy");
    auto details = row(0);
    ASSERT_TRUE(details);
    EXPECT_EQ(details->textLabel()->text(), "Pizza Guy");
    const std::string detail = details->detailTextLabel()->text();
    // The first line is the age, which depends on when the test runs, so the comparison starts at
    // the first line break.
    EXPECT_EQ(detail.substr(detail.find('\n')), "\nPrank Victim: (555) 123-4567\n");
    EXPECT_EQ(details->detailTextLabel()->numberOfLines(), 4);
    EXPECT_EQ(row(1)->textLabel()->text(), "Listen");
    EXPECT_EQ(row(2)->textLabel()->text(), "Share");
    // The download has to be over before its request is counted and the picture checked. The cell
    // fetched above is still the one examined, so this also covers what the failed download did to
    // it.
    settle();
    ASSERT_EQ(service.count("/image.php"), 1u);
    const auto q = service.requests("/image.php")[0].query;
    EXPECT_EQ(q.at("image"), "thumbs/x.gif");
    EXPECT_EQ(q.at("width"), "51");
    EXPECT_EQ(q.at("height"), "36");
    // A failed download leaves the placeholder.
    ASSERT_TRUE(details->imageView()->image());
    EXPECT_EQ(details->imageView()->image()->name(), "prankOptionImagePlaceholder.png");
}

// The cache file's name joins the width and the last part of the path: 51 and "thumbs/x.gif" give
// "w51x.gif". It must exist before open(), since the screen looks for it when building the row and
// sends a request only if it is missing.
TEST_F(SinglePrankScreen, CachedThumbnailIsShownWithoutARequest) {
    auto png = files::readFile(files::join(files::join(files::resourcesDir(), "images"), "checked.png"));
    ASSERT_TRUE(png);
    ASSERT_TRUE(files::writeFileAtomically(docs.file("w51x.gif"), *png));
    open(record());
    settle();
    EXPECT_EQ(service.count("/image.php"), 0u);
    auto image = row(0)->imageView()->image();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->name(), "");
}

// Each tap puts a new one-point player on the window, not on the screen's own view, and the app's
// reference moves to the newest.
TEST_F(SinglePrankScreen, EveryListenMakesANewPlayerAndTheLatestIsTheControllers) {
    open(record());
    ASSERT_TRUE(driver::tapText("Listen"));
    auto first = app->playerView();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->frame(), (Rect{0, 0, 1, 1}));
    EXPECT_EQ(first->superview(), window);
    EXPECT_EQ(first->audioURL(), "http://127.0.0.1:1/rec/abc.mp3");
    driver::advance(0.5);
    EXPECT_USABLE() << "the point-sized player is no control a user should find";
    EXPECT_FALSE(screen->tableViewController()->tableView()->indexPathForSelectedRow());
    ASSERT_TRUE(driver::tapText("Listen"));
    // The first player is still held by this test, so the new one cannot sit at the same address
    // and the comparison of pointers is reliable.
    EXPECT_NE(app->playerView(), first);
    EXPECT_EQ(app->playerView(), screen->webView());

    // A record without a recording has nothing to play.
    auto silent = record();
    // The word "none" stands for a missing recording, as in the status answers. The tap is
    // accepted, but the player from before stays in place.
    silent->setMp3path(std::string("none"));
    auto player = app->playerView();
    open(silent);
    ASSERT_TRUE(driver::tapText("Listen"));
    EXPECT_EQ(app->playerView(), player);
}

// A recording address from the service that is no web address plays nothing.
TEST_F(SinglePrankScreen, ARecordingThatIsNoWebAddressIsNotPlayed) {
    // The scheme decides, whatever follows it. A player view is still created for each address,
    // but it gets no audio address, loads nothing and leaves a log line.
    for (const char* address : {"file:///etc/passwd", "javascript:alert(1)", "data:audio/mpeg;base64,AAAA"}) {
        SCOPED_TRACE(address);
        // The engine's log is shared by all players, so earlier entries would spoil the check that
        // nothing was played.
        HeadlessAudioEngine::clearLog();
        auto prank = record();
        prank->setMp3path(std::string(address));
        open(prank);
        log::Capture log;
        ASSERT_TRUE(driver::tapText("Listen"));
        driver::advance(0.5);
        EXPECT_TRUE(HeadlessAudioEngine::played().empty());
        ASSERT_TRUE(app->playerView());
        EXPECT_FALSE(app->playerView()->audioURL());
        EXPECT_FALSE(app->playerView()->hasEngine()) << "no page loaded either";
        EXPECT_TRUE(log.contains("Not loaded: an address with the scheme")) << log.text();
        // Each round takes its screen off again, so the next one is pushed on the same stack as
        // the first.
        nav->popViewControllerAnimated(false);
        driver::advance(0.5);
    }
}

// The two things the share screen looks at: the exact title, and the link with the id "A". The
// link is relative, so its full address depends on the service that delivered the page.
const char kSharePage[] =
    "<html><head><title>Share Prank</title></head><body><a id=\"A\" href=\"/s/abc\">Share</a></body></html>";

// Escaping is applied to the finished address, so "?", "=" and "&" inside the share address stay
// as they are, while the title's space becomes %20 and its "#" becomes %23. A title with a letter
// outside ASCII yields no address at all.
TEST(SharePageAddress, IsEscapedWholeOnceBothValuesAreIn) {
    auto prank = record();
    prank->setShareUrl(std::string("http://example.com/s?id=7&k=9"));
    prank->setTitle(std::string("Pizza Guy #2"));
    EXPECT_EQ(SharePrankViewController::sharePageAddress(*prank),
              SHARE_PRANK_PAGE_API_URL() + "?url=http://example.com/s?id=7&k=9&title=Pizza%20Guy%20%232");
    prank->setTitle(std::string("Pizza \xc3\xa9"));
    EXPECT_FALSE(SharePrankViewController::sharePageAddress(*prank));
}

// The indicator has to be up from the start of the load to its finish, so the test stops at both
// points. The link "/s/abc" is logged as a full address on the service.
TEST_F(SinglePrankScreen, ShareLoadsThePageUnderTheBusyIndicatorAndReadsItsLink) {
    service.on("/share-page.php", [](const RecordedRequest&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // long enough to see the indicator
        return std::string(kSharePage);
    });
    auto prank = record();
    prank->setShareUrl(std::string("http://example.com/s/7&k=9"));
    open(prank);
    log::Capture logged;
    ASSERT_TRUE(driver::tapText("Share"));
    auto share = screen->sharePrankViewController();
    EXPECT_EQ(nav->topViewController(), share);
    EXPECT_EQ(share->title(), "Share");
    auto web = share->sharePrankWebView();
    ASSERT_TRUE(driver::runUntil([&] { return web->startedLoads() >= 1; }));
    EXPECT_TRUE(share->activityView()->superview());
    ASSERT_TRUE(driver::runUntil([&] { return web->finishedLoads() >= 1; }));
    EXPECT_FALSE(share->activityView()->superview());
    driver::advance(0.5);
    EXPECT_USABLE();
    ASSERT_EQ(service.count("/share-page.php"), 1u);
    EXPECT_EQ(service.requests("/share-page.php")[0].target,
              "/share-page.php?url=http://example.com/s/7&k=9&title=Pizza%20Guy");
    EXPECT_TRUE(logged.contains(service.baseUrl() + "/s/abc")) << logged.text();

    // Back to the single prank and "Share" again: the same screen, loaded anew.
    ASSERT_TRUE(driver::tapBack());
    driver::advance(0.5);
    // The web view is kept along with the screen, so its load counts carry on: the second visit is
    // over when two loads have finished.
    ASSERT_TRUE(driver::tapText("Share"));
    EXPECT_EQ(screen->sharePrankViewController(), share);
    ASSERT_TRUE(driver::runUntil([&] { return web->finishedLoads() >= 2; }));
    EXPECT_EQ(service.count("/share-page.php"), 2u);
}

// The title differs from the expected one only in its small "p", so the comparison must respect
// case. The page loads normally and the indicator goes away, but its link is never read.
TEST_F(SinglePrankScreen, OnlyAPageTitledSharePrankIsAskedForItsLink) {
    service.on("/share-page.php", "<html><head><title>Share prank</title></head><body><a id=\"A\" "
                                  "href=\"/s/other\">x</a></body></html>");
    // A share address without a query of its own: the test server refuses a
    // second "?" in the page's address, and the page must arrive.
    auto prank = record();
    prank->setShareUrl(std::string("http://example.com/s/7"));
    open(prank);
    log::Capture logged;
    ASSERT_TRUE(driver::tapText("Share"));
    auto share = screen->sharePrankViewController();
    ASSERT_TRUE(driver::runUntil([&] { return share->sharePrankWebView()->finishedLoads() >= 1; }));
    EXPECT_EQ(service.count("/share-page.php"), 1u);
    EXPECT_FALSE(share->activityView()->superview());
    EXPECT_FALSE(logged.contains("/s/other"));
}

// The share screen is still pushed although no address could be built. As no load begins, nothing
// would later take the indicator down, so it must not be up.
TEST_F(SinglePrankScreen, ATitleOutsideAsciiGivesNoPageToLoad) {
    auto prank = record();
    prank->setTitle(std::string("Pizza \xc3\xa9"));
    open(prank);
    ASSERT_TRUE(driver::tapText("Share"));
    driver::advance(0.5);
    settle();
    EXPECT_EQ(service.count("/share-page.php"), 0u);
    EXPECT_FALSE(screen->sharePrankViewController()->activityView()->superview());
}

}  // namespace
}  // namespace jc::testing
