// The History tab on a controller with a signed-in account, a tab bar of two
// stacks, the manual clock and a service on 127.0.0.1 that answers the
// history and the thumbnails as each test says.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <set>
#include <mutex>

#include "app/JestoAppDelegate.h"
#include "data/Constants.h"
#include "data/Functions.h"
#include "data/records/UserDetails.h"
#include "data/service/GetHistoryPranks.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TestDriver.h"
#include "support/Usability.h"
#include "platform/ui/Window.h"
#include "screens/HistoryPrankView.h"
#include "screens/HistoryPranksTable.h"
#include "screens/HistoryViewController.h"
#include "screens/SinglePrankViewController.h"
#include "support/LoopbackServer.h"
#include "support/TempDir.h"

namespace jc {
namespace {

// Runs the History screens against a loopback service that keeps a copy of each request and
// answers from a table of bodies by path. A test usually sets its bodies, calls openHistory() to
// bring up the tab, then settle() to let requests, hand-backs and layout finish, and finally
// compares the table rows with the requests seen. Bodies must be set before the tab opens, because
// the list is requested at its first showing. Thumbnails are cached as files in a temporary
// documents folder, which tests fill beforehand or inspect afterwards. The service answers away
// from the test's thread, so its tables are guarded by a mutex.
const char kHistoryPath[] = "/get-prank-history-iphone.php";
const char kImagePath[] = "/image.php";
const char kTokenId[] = "TOKEN-7Q2";

// The target keeps the request as it was sent, with its percent escapes, while the query holds the
// parsed parameters; a repeated name would keep its last value.
struct Seen {
    std::string path, target;
    std::map<std::string, std::string> query;
};

class HistoryService {
public:
    std::string baseUrl() const { return m_server.baseUrl(); }
    // A second call for the same path replaces the body, which lets a test change the answer
    // between two requests.
    void on(const std::string& path, std::string body) {
        std::lock_guard lock(m_mutex);
        m_bodies[path] = std::move(body);
    }
    // Returns copies made under the lock, so a test can go through them while further requests
    // arrive.
    std::vector<Seen> seen(const std::string& path) const {
        std::lock_guard lock(m_mutex);
        std::vector<Seen> out;
        for (const auto& s : m_seen)
            if (s.path == path) out.push_back(s);
        return out;
    }

private:
    void answer(const testing::LoopbackServer::Request& req, testing::LoopbackServer::Reply& res) {
        std::lock_guard lock(m_mutex);
        Seen s{req.path, req.target, {}};
        for (const auto& [k, v] : req.params) s.query[k] = v;
        // Recorded before the body is looked up, so requests that end in a 404 are counted too.
        m_seen.push_back(s);
        auto it = m_bodies.find(req.path);
        if (it == m_bodies.end()) {
            res.status = 404;
            return;
        }
        // Pictures and web pages go out under this same content type.
        res.send(it->second, "text/xml");
    }

    mutable std::mutex m_mutex;
    std::map<std::string, std::string> m_bodies;
    std::vector<Seen> m_seen;
    // Declared last, so the server is built after the mutex and tables its handler uses and is
    // destroyed before them.
    testing::LoopbackServer m_server{[this](const auto& req, auto& res) { answer(req, res); },
                                     testing::LoopbackServer::Methods::Get};
};

// Real time, not the manual clock: entries are dated relative to it so that the ages shown in the
// rows come out as expected.
int64_t now() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

// The title goes unescaped into the XML and into both addresses, so it must be a plain word:
// "Dentist" gives an mp3 path ending in /rec/Dentist.mp3. Without a second phone the element is
// present but empty.
std::string entry(const std::string& title, int64_t timestamp, const std::string& imagePath,
                  const std::string& phone2 = "") {
    return "<entry><title>" + title + "</title><phone>5551234567</phone><timestamp>" +
           std::to_string(timestamp) + "</timestamp><mp3path>http://127.0.0.1:1/rec/" + title +
           ".mp3</mp3path><shareurl>http://s.example/" + title + "</shareurl><imagepath>" + imagePath +
           "</imagepath><phone2>" + phone2 + "</phone2></entry>";
}

// An empty list gives "<history></history>", which is well-formed XML without records.
std::string answer(const std::vector<std::string>& entries) {
    std::string xml = "<history>";
    for (const auto& e : entries) xml += e;
    return xml + "</history>";
}

class History : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before any screen exists, so that cached thumbnails are looked for and written in
        // this test's own folder.
        files::setDocumentsDirForTests(docs.path());
        RunLoop::main().reset(std::make_shared<ManualClock>());
        Application::shared().resetForTests();
        app = JestoAppDelegate::create();
        Application::shared().setDelegate(app);
        // The launch method is not called here, so the queue, background colour, account and
        // window it would need are handed to the controller one by one.
        app->setQueue(OperationQueue::create(10));
        app->setBACKGROUND_COLOR({0.902, 0.902, 0.906, 1});
        auto user = UserDetails::create();
        // The token is sent with the history request and is also part of the verifier computed
        // from it.
        user->setTokenid(std::string(kTokenId));
        app->setMyUserDetails(user);
        app->setSignedIn(true);
        window = Window::create();
        app->setWindow(window);

        screen = HistoryViewController::initWithNibName(std::string("History"));
        // The controller has to know this screen, because the second list's panel is placed over
        // its view.
        app->setHistoryViewController(screen);
        nav = NavigationController::initWithRootViewController(screen);
        other = NavigationController::initWithRootViewController(ViewController::create());
        tabs = TabBarController::create();
        tabs->setViewControllers({other, nav});
        // The other stack is selected first, so the History screen stays unseen until
        // openHistory() switches to it.
        tabs->setSelectedIndex(0);
        window->addSubview(tabs->view());
        window->makeKeyAndVisible();
        driver::drain();

        // A real picture from the resources serves as the thumbnail body. If it were empty, the
        // thumbnail checks would have nothing to decode.
        png = files::readFile(files::join(files::join(files::resourcesDir(), "images"), "checked.png"))
                  .value_or("");
        ASSERT_FALSE(png.empty());
    }

    void TearDown() override {
        // Requests must end while the delegate and the documents folder are still in place, since
        // their hand-backs may use both.
        settle();
        for (const auto& panel : ModalPanel::panelsOnScreen()) panel->dismissWithClickedButtonIndex(0, false);
        Application::shared().setDelegate(nullptr);
        Application::shared().resetForTests();
        RunLoop::main().reset(std::make_shared<ManualClock>());
        files::setDocumentsDirForTests("");
    }

    // Lets every request finish and its hand-back run, laying out between,
    // since rows (and the thumbnail loads they start) are built at layout.
    void settle() {
        // One round is not enough: the history answer builds rows, the rows queue thumbnail loads,
        // and those hand back images in turn. The loop ends when the queue is empty and the run
        // loop had nothing left to process; the limit of 1000 keeps a test from hanging.
        for (int i = 0; i < 1000; ++i) {
            app->queue()->waitUntilAllOperationsAreFinished();
            driver::drain();
            if (app->queue()->operationCount() == 0 && RunLoop::main().processPending() == 0) return;
        }
    }

    void openHistory() {
        tabs->setSelectedIndex(1);
        driver::drain();
    }

    std::shared_ptr<TableView> table() { return screen->tableViewController()->tableView(); }
    // Drains first because cells are made at layout. The row number counts within section 0, the
    // only one used here.
    std::shared_ptr<TableViewCell> row(int r) {
        driver::drain();
        return table()->cellForRowAtIndexPath({0, r});
    }

    testing::TempDir docs;
    // Declared before the controller and the screens, so the service is still there while they are
    // destroyed.
    HistoryService service;
    std::shared_ptr<JestoAppDelegate> app;
    std::shared_ptr<Window> window;
    std::shared_ptr<HistoryViewController> screen;
    std::shared_ptr<NavigationController> nav, other;
    std::shared_ptr<TabBarController> tabs;
    std::string png;
};

TEST_F(History, OpeningTheTabAsksForTheAccountsHistoryOnceWithItsVerifier) {
    service.on(kHistoryPath, answer({}));
    EXPECT_TRUE(service.seen(kHistoryPath).empty()) << "nothing is asked before the tab is shown";
    openHistory();
    settle();
    auto requests = service.seen(kHistoryPath);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].query.at("tokennum"), kTokenId);
    // The verifier is the MD5 of token, salt and key joined by colons. It is lowered here because
    // the service is sent lowercase hex digits.
    std::string expected = md5(std::string(kTokenId) + ":" + settings::historySalt() + ":" + SKEY());
    std::transform(expected.begin(), expected.end(), expected.begin(), ::tolower);
    EXPECT_EQ(requests[0].query.at("verifier"), expected);
    // Exactly two parameters, so an extra one would fail the test even if the token and verifier
    // were right.
    EXPECT_EQ(requests[0].query.size(), 2u);

    EXPECT_EQ(screen->title(), "History");
    EXPECT_EQ(screen->navigationItem()->title(), "History");
    EXPECT_EQ(screen->tableViewController()->view()->frame().y, 0);
    EXPECT_EQ(screen->tableViewController()->view()->frame().width, 320);
    EXPECT_EQ(table()->rowHeight(), 60);

    // Away and back: the list is not asked for again.
    tabs->setSelectedIndex(0);
    driver::drain();
    openHistory();
    settle();
    EXPECT_EQ(service.seen(kHistoryPath).size(), 1u);
}

TEST_F(History, BusyIndicatorStandsOverAnEmptyTableUntilTheAnswer) {
    // Each case: an answer that holds no records leaves the table empty and says nothing.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"no entries", answer({})},
        {"not XML", std::string("Error: unknown token")},
        {"no answer (404)", std::nullopt},
    };
    for (const auto& [name, body] : cases) {
        SCOPED_TRACE(name);
        // The fixture is rebuilt by hand for each case, because a screen that has been shown once
        // does not request its list again.
        TearDown();
        SetUp();
        if (body) service.on(kHistoryPath, *body);
        openHistory();
        ASSERT_TRUE(screen->activityView());
        EXPECT_EQ(screen->activityView()->superview(), screen->view());
        // Over the table: added after it.
        EXPECT_EQ(screen->view()->subviews().back(), screen->activityView());
        EXPECT_EQ(table()->numberOfRowsInSection(0), 0);
        settle();
        // The indicator object stays with the screen after the answer; only its place in the view
        // tree is given up.
        EXPECT_FALSE(screen->activityView()->superview());
        EXPECT_EQ(table()->numberOfRowsInSection(0), 0);
        EXPECT_TRUE(screen->historyPranks().empty());
        EXPECT_FALSE(driver::currentPanel()) << "no alert for an empty or failed history";
    }
}

TEST_F(History, RowsShowTitleAgeAndThumbnailInTheAnswersOrder) {
    // Read once, so both entries are dated from the same second: 30 seconds and 7200 seconds, or
    // two hours, ago.
    const int64_t t = now();
    service.on(kHistoryPath, answer({entry("Pizza", t - 30, "thumbs/pizza.gif"),
                                     entry("Dentist", t - 7200, "thumbs/dentist.gif")}));
    service.on(kImagePath, png);
    openHistory();
    settle();
    ASSERT_EQ(table()->numberOfRowsInSection(0), 2);
    auto first = row(0);
    auto second = row(1);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->textLabel()->text(), "Pizza");
    // The wording comes from the same function the expectation calls, so what is tested here is
    // the age passed to it.
    EXPECT_EQ(first->detailTextLabel()->text(), Functions::timeAgo(30));
    EXPECT_EQ(second->textLabel()->text(), "Dentist");
    EXPECT_EQ(second->detailTextLabel()->text(), Functions::timeAgo(7200));
    EXPECT_EQ(first->style(), TableViewCellStyle::Subtitle);
    EXPECT_EQ(first->reuseIdentifier(), "Cell");
    EXPECT_EQ(first->accessoryType(), TableViewCellAccessoryType::DisclosureIndicator);

    // Each miss asks the service for a 51 x 36 thumbnail, the image path whole.
    auto images = service.seen(kImagePath);
    // At least two, since a row laid out again before its download ends may ask once more. Keying
    // by image below folds such repeats together.
    ASSERT_GE(images.size(), 2u);
    std::map<std::string, Seen> byImage;
    for (const auto& s : images) byImage[s.query.at("image")] = s;
    ASSERT_TRUE(byImage.count("thumbs/pizza.gif"));
    ASSERT_TRUE(byImage.count("thumbs/dentist.gif"));
    for (const auto& [image, s] : byImage) {
        EXPECT_EQ(s.query.at("width"), "51");
        EXPECT_EQ(s.query.at("height"), "36");
    }
    // The downloads land in the rows and in the cache under width 51.
    ASSERT_TRUE(first->imageView()->image());
    // A picture decoded from downloaded bytes has no name, whereas the placeholder carries its
    // file name, so an empty name shows that the download arrived.
    EXPECT_EQ(first->imageView()->image()->name(), "");
    // The cache name is "w51" followed by the last part of the image path: thumbs/pizza.gif
    // becomes w51pizza.gif.
    EXPECT_TRUE(files::readFile(docs.file("w51pizza.gif")));
    EXPECT_TRUE(files::readFile(docs.file("w51dentist.gif")));
}

TEST_F(History, CachedThumbnailIsShownWithoutALoaderASpoiltOneIsFetchedAgainAFailedOneKeepsThePlaceholder) {
    const int64_t t = now();
    // Both cache files are written before the tab opens, as the rows look for them when they are
    // first laid out.
    ASSERT_TRUE(files::writeFileAtomically(docs.file("w51cached.gif"), png));
    ASSERT_TRUE(files::writeFileAtomically(docs.file("w51spoilt.gif"), "<html>busy</html>"));
    // The cache name comes from the whole address, an option's "image.php?image=" path included.
    service.on(kHistoryPath, answer({entry("Cached", t - 60, "image.php?image=thumbs/cached.gif"),
                                     entry("Spoilt", t - 60, "thumbs/spoilt.gif"),
                                     entry("Missing", t - 60, "thumbs/missing.gif")}));
    // Every thumbnail request gets bytes that do not decode, so neither the spoilt nor the missing
    // picture can be filled in from the service.
    service.on(kImagePath, "not an image");
    openHistory();
    settle();
    // A cache file that does not decode counts as none: it is fetched again.
    std::set<std::string> fetched;
    // Collected into a set because only which pictures were requested matters, not how often.
    for (const auto& s : service.seen(kImagePath)) fetched.insert(s.query.at("image"));
    EXPECT_EQ(fetched, (std::set<std::string>{"thumbs/spoilt.gif", "thumbs/missing.gif"}))
        << "a cached thumbnail is never fetched";
    auto cached = row(0)->imageView()->image();
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->name(), "") << "decoded from the cache file";
    EXPECT_GT(cached->pixelWidth(), 0);
    // Rows 1 and 2 are the spoilt and the missing entry, in the order of the answer.
    for (int r : {1, 2}) {
        auto image = row(r)->imageView()->image();
        ASSERT_TRUE(image) << r;
        EXPECT_EQ(image->name(), "prankOptionImagePlaceholder.png") << r;
    }
}

TEST_F(History, ChoosingARowPushesTheSinglePrankScreenWithTheEntry) {
    const int64_t t = now();
    service.on(kHistoryPath, answer({entry("Pizza", t - 30, "thumbs/pizza.gif"),
                                     entry("Dentist", t - 90, "thumbs/dentist.gif", "5557654321")}));
    openHistory();
    settle();
    EXPECT_USABLE();
    // The second row is chosen so that a screen which always took the first entry would fail.
    ASSERT_TRUE(driver::tapRow(table(), {0, 1}));
    driver::advance(0.5);
    auto single = std::dynamic_pointer_cast<SinglePrankViewController>(nav->topViewController());
    ASSERT_TRUE(single);
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_EQ(single->nibName(), "SinglePrankViewController");
    EXPECT_EQ(single->title(), "Dentist");
    auto prank = single->singlePrank();
    ASSERT_TRUE(prank);
    EXPECT_EQ(prank->title(), "Dentist");
    EXPECT_EQ(prank->mp3path(), "http://127.0.0.1:1/rec/Dentist.mp3");
    EXPECT_EQ(prank->shareUrl(), "http://s.example/Dentist");
    EXPECT_EQ(prank->imagePath(), "thumbs/dentist.gif");
    // The timestamp is compared exactly, since the record carries the service's value and not an
    // age worked out from it.
    EXPECT_EQ(prank->timestamp(), t - 90);
    settle();
    auto details = single->tableViewController()->tableView()->cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(details);
    const std::string detail = details->detailTextLabel()->text();
    // Ten digits are shown grouped, 5551234567 as (555) 123-4567. The search is for a part of the
    // text, so other details around the two phone lines do not matter.
    EXPECT_NE(detail.find("Phone 1: (555) 123-4567\nPhone 2: (555) 765-4321"), std::string::npos) << detail;
    EXPECT_USABLE();

    // Back on the list the chosen row is no longer selected.
    ASSERT_TRUE(driver::tapBack());
    driver::advance(0.5);
    EXPECT_EQ(nav->topViewController(), screen);
    // The selection made by the tap has to be cleared on return, or the row would stay
    // highlighted.
    EXPECT_FALSE(table()->indexPathForSelectedRow());
}

TEST_F(History, EachAnswerReplacesTheListWhole) {
    const int64_t t = now();
    // All entries share one picture that is already cached, so the rows need nothing from the
    // service; the last check of this test relies on it.
    ASSERT_TRUE(files::writeFileAtomically(docs.file("w51a.gif"), png));
    service.on(kHistoryPath, answer({entry("Old", t - 60, "thumbs/a.gif")}));
    openHistory();
    settle();
    ASSERT_EQ(table()->numberOfRowsInSection(0), 1);

    service.on(kHistoryPath,
               answer({entry("New", t - 10, "thumbs/a.gif"), entry("Newer", t - 5, "thumbs/a.gif")}));
    // Showing the tab again would not request the list, so a second request is queued by hand with
    // the handler the screen uses for its answers.
    app->queue()->addOperation(GetHistoryPranks::initWithObj(
        GetHistoryPranks::Handler(screen, &HistoryViewController::getHistoryPranksLoaded),
        API_URL_GET_PRANK_HISTORY()));
    settle();
    // Two rows and not three: the old entry is gone, and the new ones are not appended to it.
    ASSERT_EQ(table()->numberOfRowsInSection(0), 2);
    EXPECT_EQ(row(0)->textLabel()->text(), "New");
    EXPECT_EQ(row(1)->textLabel()->text(), "Newer");
    EXPECT_TRUE(service.seen(kImagePath).empty());
}

TEST_F(History, TheOldestEntryOfALongHistoryCanBeScrolledAboveTheTabBar) {
    const int64_t t = now();
    std::vector<std::string> entries;
    // Twelve rows of height 60 make 720, more than the 480 of the screen, so the list must scroll.
    // The ages run from 0 to 660 seconds, with the oldest entry last.
    for (int i = 0; i < 12; ++i)
        entries.push_back(entry("Call" + std::to_string(i), t - 60 * i, "thumbs/a.gif"));
    ASSERT_TRUE(files::writeFileAtomically(docs.file("w51a.gif"), png));
    service.on(kHistoryPath, answer(entries));
    openHistory();
    settle();
    // Opening an entry and coming back first means the scrolling is checked with the table's frame
    // as it is after a return.
    ASSERT_TRUE(driver::tapRow(table(), {0, 11}));
    driver::advance(0.5);
    ASSERT_TRUE(driver::tapBack());
    driver::advance(0.5);
    table()->scrollToRowAtIndexPath({0, 11}, TableViewScrollPosition::Bottom, false);
    driver::drain();
    auto last = table()->cellForRowAtIndexPath({0, 11});
    ASSERT_TRUE(last);
    // Converted to window coordinates because the top edge of the tab bar is known there, while
    // the cell's own frame moves with the scrolled content.
    const Rect onScreen = last->convertRectToView(last->bounds(), window.get());
    EXPECT_LE(onScreen.y + onScreen.height, 480 - TabBarController::kBarHeight);
    EXPECT_EQ(last->textLabel()->text(), "Call11");
}

TEST_F(History, SecondListPutsTheChosenEntryIntoThePanelOverTheHistoryScreen) {
    const int64_t t = now();
    // The History screen itself is given no entries; the second list takes its records from the
    // controller's array set below.
    service.on(kHistoryPath, answer({}));
    openHistory();
    settle();
    auto first = HistoryPrank::create();
    first->setTitle(std::string("Pizza"));
    auto second = HistoryPrank::create();
    second->setTitle(std::string("Dentist"));
    second->setMp3path(std::string("http://127.0.0.1:1/rec/dentist.mp3"));
    second->setTimestamp(static_cast<int32_t>(t));
    // Filled before the list is made and laid out, so its rows find both records.
    app->setHistoryPranksArray({first, second});

    auto list = HistoryPranksTable::initWithStyle(TableViewStyle::Plain);
    list->view()->setFrame({0, 0, 320, 300});
    ASSERT_TRUE(list->historyPrankView());
    // The panel already exists before any row is chosen. Its frame ends at 44 + 372 = 416.
    EXPECT_EQ(list->historyPrankView()->view()->frame(), (Rect{0, 44, 320, 372}));
    window->addSubview(list->view());
    driver::drain();
    // Finds title labels by their exact frame. A cell that gained another label when rebuilt would
    // return two texts here, which is why the result is a list and not a single string.
    auto titles = [&](int r) {
        std::vector<std::string> out;
        for (const auto& v : list->tableView()->cellForRowAtIndexPath({0, r})->subviews())
            if (auto label = std::dynamic_pointer_cast<Label>(v);
                label && label->frame() == Rect{60, 5, 320, 30})
                out.push_back(label->text());
        return out;
    };
    EXPECT_EQ(titles(1), std::vector<std::string>{"Dentist"});
    // Rebuilt rows keep one title label each.
    list->tableView()->reloadData();
    driver::drain();
    EXPECT_EQ(titles(0), std::vector<std::string>{"Pizza"});
    EXPECT_EQ(titles(1), std::vector<std::string>{"Dentist"});
    // The row shows no highlight, yet the tap further down must still choose it.
    EXPECT_EQ(list->tableView()->cellForRowAtIndexPath({0, 0})->selectionStyle(),
              TableViewCellSelectionStyle::None);

    ASSERT_TRUE(driver::tapRow(list->tableView(), {0, 1})) << driver::lastFailure();
    EXPECT_EQ(list->currentMp3Path(), "http://127.0.0.1:1/rec/dentist.mp3");
    ASSERT_TRUE(list->historyPrankView()->prankTitle());
    EXPECT_EQ(list->historyPrankView()->prankTitle()->text(), "Dentist");
    // The panel goes into the view of the History screen held by the controller, not into the list
    // that was tapped.
    EXPECT_EQ(list->historyPrankView()->view()->superview(), screen->view());
}

TEST_F(History, PanelShowsTheSharePageAndGrowsWhileALinkInItIsFollowed) {
    service.on("/share-page.php",
               "<html><head><title>Share Prank</title></head><body><a id=\"A\" "
               "href=\"/more.html\">more</a></body></html>");
    service.on("/more.html", "<html><head><title>More</title></head><body>more</body></html>");
    // The panel's values are all set before view() is called for the first time, so that the
    // title, picture and share page are there when it loads.
    auto panel = HistoryPrankView::initWithNibName(std::string("HistoryPrankView"));
    panel->setShareUrl(std::string("http://s.example/p/7"));
    panel->setPrankTitleString(std::string("Pizza Guy"));
    panel->setPrankImage(Image::fromBytes(png, ImageUse::Thumbnail));
    panel->setMp3Url(std::string("http://127.0.0.1:1/rec/pizza.mp3"));
    window->addSubview(panel->view());
    EXPECT_EQ(panel->view()->frame(), (Rect{0, 44, 320, 372}));
    ASSERT_TRUE(panel->prankTitle() && panel->prankOptionImage() && panel->sharePrankWebView());
    EXPECT_EQ(panel->prankTitle()->text(), "Pizza Guy");
    EXPECT_EQ(panel->prankOptionImage()->image(), panel->prankImage());

    // The web view is kept in a local because the steps below follow it through three states:
    // small, grown and small again.
    auto web = panel->sharePrankWebView();
    // Waits for a total number of page requests as well as for the view to be idle. Idle alone
    // would also be true before the first load has begun.
    auto loaded = [&](size_t pages) {
        return driver::runUntil([&] {
            return !web->isLoading() &&
                   service.seen("/share-page.php").size() + service.seen("/more.html").size() >= pages;
        });
    };
    ASSERT_TRUE(loaded(1));
    auto pages = service.seen("/share-page.php");
    ASSERT_EQ(pages.size(), 1u);
    // The share address is put in as it stands, while the space in the title is escaped as %20.
    EXPECT_EQ(pages[0].target, "/share-page.php?url=http://s.example/p/7&title=Pizza%20Guy");
    driver::advance(0.5);
    EXPECT_EQ(web->frame(), panel->webViewDefaultFrame());
    // The page takes the lower part of the panel, from 190 to 368 of its 372.
    EXPECT_EQ(panel->webViewDefaultFrame(), (Rect{0, 190, 320, 178}));

    // Loading a second address from code stands in for following the link on the share page.
    web->loadRequest(URLRequest::requestWithURL(service.baseUrl() + "/more.html"));
    ASSERT_TRUE(loaded(2));
    driver::advance(0.5);
    EXPECT_TRUE(panel->webViewFullScreen());
    // The grown frame covers the whole panel, in the panel's own coordinates, so it starts at 0
    // and not at 44.
    EXPECT_EQ(web->frame(), (Rect{0, 0, 320, 372}));

    ASSERT_TRUE(driver::tapText("Back")) << driver::lastFailure();
    // Watches the page history instead of counting requests, since going back need not ask the
    // service again. With nothing left to go back to, the share page is the current one.
    ASSERT_TRUE(driver::runUntil([&] { return !web->isLoading() && !web->canGoBack(); }));
    driver::advance(0.5);
    EXPECT_FALSE(panel->webViewFullScreen());
    EXPECT_EQ(web->frame(), panel->webViewDefaultFrame());

    ASSERT_TRUE(driver::tapText("Play Prank"));
    ASSERT_TRUE(app->playerView());
    // Only the address handed to the player is compared; the test does not depend on any sound
    // being fetched.
    EXPECT_EQ(app->playerView()->audioURL(), "http://127.0.0.1:1/rec/pizza.mp3");
}

// Needs no fixture, since both functions are static and work from their arguments alone.
TEST(HistoryRows, ThumbnailAddressAndAge) {
    // The path is appended unescaped, so one that holds a query of its own leaves a second
    // question mark in the address.
    EXPECT_EQ(HistoryViewController::thumbnailAddress(std::string("image.php?image=thumbs/x.gif")),
              API_URL_IMAGE_CACHE() + "?width=51&height=36&image=image.php?image=thumbs/x.gif");
    // Without a path the image parameter is still there, with nothing after the equals sign.
    EXPECT_EQ(HistoryViewController::thumbnailAddress(std::nullopt),
              API_URL_IMAGE_CACHE() + "?width=51&height=36&image=");
    auto p = HistoryPrank::create();
    p->setTimestamp(1000);
    // 1030.99 - 1000 is 30.99, which becomes 30.
    EXPECT_EQ(HistoryViewController::ageInSeconds(*p, 1030.99), 30) << "cut, never rounded up";
    // 990.5 - 1000 is -9.5, which becomes -9; rounding down would give -10.
    EXPECT_EQ(HistoryViewController::ageInSeconds(*p, 990.5), -9)
        << "a clock behind the service cuts toward zero";
}

}  // namespace
}  // namespace jc
