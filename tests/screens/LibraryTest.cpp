// The library on a controller with a window, a store on a temporary folder
// and the manual clock, against a service on 127.0.0.1 that answers each
// list, rating and comment request as the test says.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <set>

#include "app/JestoAppDelegate.h"
#include "app/PrankOptionsTable.h"
#include "data/Constants.h"
#include "data/Database.h"
#include "data/Functions.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TestDriver.h"
#include "support/Usability.h"
#include "platform/ui/LayoutCheck.h"
#include "platform/ui/Window.h"
#include "platform/web/WebView.h"
#include "screens/CommentsViewController.h"
#include "screens/ListenSinglePrankViewController.h"
#include "screens/ListenViewController.h"
#include "screens/NewPranksViewController.h"
#include "screens/PopularPranksViewController.h"
#include "screens/PranksByCategoryViewController.h"
#include "screens/PranksByRatingViewController.h"
#include "screens/PranksTableViewController.h"
#include "screens/SharePrankViewController.h"
#include "support/LoopbackServer.h"
#include "support/TempDir.h"

namespace jc {
namespace {

// The position in this array is the list's number throughout the tests: answer() compares a
// request's whole query with these strings and files a match under "list" plus the index, so
// parameter order and spelling must match exactly. Indexes 0 to 3 are hitsOverall + 2 *
// todayAllTime, as in "hits" (0) with "all" (1), which gives 2. Index 4 is the new list, whatever
// the other two controls say.
const char* const kListQueries[] = {
    "section=listen&type=pop&poptype=hits&time=today",
    "section=listen&type=pop&poptype=overall&time=today",
    "section=listen&type=pop&poptype=hits&time=all",
    "section=listen&type=pop&poptype=overall&time=all",
    "section=listen&type=new",
};

// One recorded request, copied out of the server's own request object so that a test can still
// inspect it after the reply has gone.
struct Seen {
    std::string target;  // path and query as sent
    // Filled by assignment in answer(), so a parameter name that occurs twice keeps its last
    // value.
    std::map<std::string, std::string> params;
};

// Answers by a key the test picks from each request: "list<n>", "rate",
// "comments" or the path; unknown keys get 404.
class LibraryService {
public:
    // Nothing held may outlast the test: the server waits for its answers.
    ~LibraryService() {
        {
            // The destructor body runs before the members are destroyed, so waiting handlers still
            // have a live mutex, condition variable and maps. The set is emptied under the lock
            // because the wait predicate reads it under the same lock; otherwise a handler could
            // miss the change and sleep on.
            std::lock_guard lock(m_mutex);
            m_held.clear();
        }
        m_released.notify_all();
    }
    std::string baseUrl() const { return m_server.baseUrl(); }
    // Replaces an earlier answer for the key. Since answer() looks the body up after its wait, a
    // request that is being held also gets the body set here, not the one in force when it
    // arrived.
    void on(const std::string& key, std::string body) {
        std::lock_guard lock(m_mutex);
        m_answers[key] = std::move(body);
    }
    // Without an entry the key falls through to the 404 branch. A test uses this to make a service
    // that has been answering fail again; erasing a key that was not set does nothing.
    void off(const std::string& key) {
        std::lock_guard lock(m_mutex);
        m_answers.erase(key);
    }
    // Answers for the key wait until released: the request is seen, and
    // its answer is on its way only when the test says so.
    void hold(const std::string& key) {
        std::lock_guard lock(m_mutex);
        // Only the wait in answer() looks at this set, so a request that has already passed it is
        // not held back. Call hold() before the action that sends the request.
        m_held.insert(key);
    }
    // One condition variable serves all keys, hence notify_all: handlers waiting for other keys
    // wake too, find their key still held and go back to waiting.
    void release(const std::string& key) {
        {
            std::lock_guard lock(m_mutex);
            m_held.erase(key);
        }
        m_released.notify_all();
    }
    // Returns a copy made under the lock, so the caller can read it while new requests are being
    // recorded. A key with no requests gives an empty vector, which makes count() 0 rather than an
    // error.
    std::vector<Seen> seen(const std::string& key) const {
        std::lock_guard lock(m_mutex);
        auto it = m_seen.find(key);
        return it == m_seen.end() ? std::vector<Seen>{} : it->second;
    }
    size_t count(const std::string& key) const { return seen(key).size(); }

private:
    // Works out the key, records the request, waits while the key is held, then sends the body or
    // a 404. The order matters: recording comes before the wait so that count() and seen() already
    // show a request whose answer is still held.
    void answer(const testing::LoopbackServer::Request& req, testing::LoopbackServer::Reply& res) {
        Seen seen{req.target, {}};
        for (const auto& [k, v] : req.params)
            seen.params[k] = v;
        // The path is the default key, so a thumbnail request is found under "/image.php". The
        // checks below replace it for the requests to /listen.php that tests must tell apart.
        std::string key = req.path;
        for (int i = 0; i < 5; ++i)
            if (req.path == "/listen.php" && req.query == kListQueries[i])
                key = "list" + std::to_string(i);
        // Rating and comment requests are recognised by section alone, because the rest of their
        // query changes with the entry and the button. They cannot also match a list query, as
        // those have section=listen.
        if (req.path == "/listen.php" && req.param("section") == "rate")
            key = "rate";
        if (req.path == "/listen.php" && req.param("section") == "getcomment")
            key = "comments";
        // A unique_lock, because waiting has to give up the mutex: the test must be able to call
        // release(), on() and seen() while this request is held.
        std::unique_lock lock(m_mutex);
        m_seen[key].push_back(seen);
        m_released.wait(lock, [&] { return !m_held.count(key); });
        auto it = m_answers.find(key);
        if (it == m_answers.end()) {
            res.status = 404;
            return;
        }
        res.send(it->second, "text/xml");
    }

    // Mutable so that the const method seen() can lock it.
    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    std::set<std::string> m_held;
    std::map<std::string, std::string> m_answers;
    std::map<std::string, std::vector<Seen>> m_seen;
    // Must stay the last member. Members are built in order and destroyed in reverse, so the maps,
    // mutex and condition variable that the handler uses exist before the server starts and
    // outlive it.
    testing::LoopbackServer m_server{[this](const auto& req, auto& res) { answer(req, res); },
                                     testing::LoopbackServer::Methods::Get};
};

// Tests fill this by position, so the order of the fields is part of its use: {"Pizza Guy",
// "pizzaguy", 12, "60", 7} means 12 hits, rating 60 and content id 7. Reordering fields would
// change those entries without necessarily failing to compile.
struct Entry {
    std::string title, shortname;
    int hits = 0;
    // Kept as text because it goes into the XML as it stands. The rows show "0" as "Not rated" and
    // "80" as "80.000000".
    std::string rating = "0";
    int contentid = 0;
    std::string mp3 = "";
};

// Builds the XML by plain concatenation with no escaping, so titles and paths given here must not
// contain characters such as & or <. An empty vector gives "<response></response>", the same text
// the tests use for an empty answer.
std::string listAnswer(const std::vector<Entry>& entries) {
    std::string xml = "<response>";
    for (const auto& e : entries)
        xml += "<entry><title>" + e.title + "</title><shortname>" + e.shortname + "</shortname><hits>" +
               std::to_string(e.hits) + "</hits><rating>" + e.rating + "</rating><contentid>" +
               std::to_string(e.contentid) + "</contentid><mp3path>" + e.mp3 + "</mp3path></entry>";
    return xml + "</response>";
}

// Reads the system clock, not the ManualClock that drives the run loop. The comments test builds
// its timestamps from it, so real seconds passing during that test can show in the displayed age.
double now() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// Bytes of a real image from the program's resources, so that thumbnail tests have something that
// decodes. An unreadable file gives an empty string here, and the failure then appears later, in
// the test's image checks.
std::string png() {
    auto bytes = files::readFile(files::join(files::join(files::resourcesDir(), "images"), "checked.png"));
    return bytes.value_or("");
}

// Each test gets a new fixture with its own folder, service, controller and window. The usual
// course is to set the answers, call open() or openEntry(), act through the driver, and call
// settle() before checking anything that depends on an answer. The tests for what shows before an
// answer arrives leave out that last step on purpose.
class Library : public ::testing::Test {
protected:
    // The order matters: the documents folder is redirected before the store is copied there and
    // opened, and the user details are read through the handle that has just been opened. The
    // window is shown last, when the controller has everything the screens may ask it for.
    void SetUp() override {
        files::setDocumentsDirForTests(docs.path());
        RunLoop::main().reset(std::make_shared<ManualClock>());
        app = JestoAppDelegate::create();
        Application::shared().setDelegate(app);
        app->setQueue(OperationQueue::create(10));
        app->setBACKGROUND_COLOR({0.902, 0.902, 0.906, 1});
        window = Window::create();
        app->setWindow(window);
        Database::createdEditableCopyOfDatabaseIfNeeded("jesto.sqlite");
        app->setDatabase(Database::initializedDatabase());
        app->setMyUserDetails(Database::getUserDetails(app->database()));
        app->setDeviceID(std::string("0123456789abcdef0123456789abcdef01234567"));
        window->makeKeyAndVisible();
    }

    // Takes things down in the reverse direction: work in progress first, then alerts, then the
    // store, then the delegate. It also copes with tests that stop early at a failed ASSERT or
    // leave alerts up, as the rating test does with its last two.
    void TearDown() override {
        settle();
        for (const auto& panel : ModalPanel::panelsOnScreen())
            panel->dismissWithClickedButtonIndex(0, false);
        // The store is closed just below, so no operation may still be running that could use its
        // handle.
        app->queue()->waitUntilAllOperationsAreFinished();
        // The controller keeps the store open for the program's life; a test ends sooner.
        sqlite3_close(app->database());
        // After the close the old handle is invalid; clearing it keeps the controller from passing
        // it on.
        app->setDatabase(nullptr);
        Application::shared().setDelegate(nullptr);
        RunLoop::main().reset(std::make_shared<ManualClock>());
        files::setDocumentsDirForTests("");
    }

    // The library's stack in the window, as a way to it would show it.
    void open() {
        // A test that wants list answers from the start must set them before this call, since
        // loading the view sends the request for list 0. open() does not wait for the answer; that
        // is left to settle().
        listen = ListenViewController::initWithNibName(std::string("ListenViewController"));
        nav = NavigationController::initWithRootViewController(listen);
        app->setListenNavigationController(nav);
        // Inside the tab bar, as the program's other stacks are.
        nav->setTabBarItem(TabBarItem::initWithTitle("Listen", nullptr, 3));
        tabs = TabBarController::create();
        tabs->setViewControllers({nav});
        window->addSubview(tabs->view());
        driver::advance(0.5);
    }

    // Scrolls the library's screen, as a drag would, until the view shows.
    void scrollTo(const std::shared_ptr<View>& v) {
        auto scroller = std::dynamic_pointer_cast<ScrollView>(listen->view());
        // A failed ASSERT leaves only this helper, not the test that called it; the test goes on
        // without the scroll and probably fails at its next tap.
        ASSERT_TRUE(scroller);
        // The view may lie deeper than the scroller's direct children, so its bounds are converted
        // to the scroller's coordinates before being used as the target.
        scroller->scrollRectToVisible(v->convertRectToView(v->bounds(), scroller.get()), false);
    }

    // Alternates between finishing background operations and running what they posted to the main
    // loop, since either can start more of the other. Do not call it while a request is waiting on
    // a held key: the operation cannot finish, and the first wait would block before the limit of
    // 1000 rounds could help.
    void settle() {
        for (int i = 0; i < 1000; ++i) {
            app->queue()->waitUntilAllOperationsAreFinished();
            // The loop's pending work runs before the operations are counted, so an operation
            // started by that work still counts and brings another round. Swapping the two
            // conditions could end the loop with a request just begun.
            if (RunLoop::main().processPending() == 0 && app->queue()->operationCount() == 0)
                break;
        }
        driver::drain();
    }

    // Needs open() first, because listen is null until then. An index outside the array throws
    // through at() instead of reading past its end.
    std::shared_ptr<PranksTableViewController> list(int i) const {
        return listen->pranksTableViewArray().at(static_cast<size_t>(i));
    }
    // Drains first so that the cell reflects the latest reload. That also lets waiting work run,
    // so a test that must look at a row before an answer arrives asks the table directly instead.
    std::shared_ptr<TableViewCell> row(const std::shared_ptr<TableView>& table, int r) {
        driver::drain();
        return table->cellForRowAtIndexPath({0, r});
    }
    // The lists whose views are on the root screen.
    std::vector<int> listsOnScreen() const {
        // Tests compare the whole result with a single index, which checks both that the chosen
        // list is attached and that the other four have been taken off.
        std::vector<int> shown;
        for (int i = 0; i < 5; ++i)
            if (list(i)->view()->superview() == listen->view())
                shown.push_back(i);
        return shown;
    }
    // Gives an empty string when no panel is up, when the top one is not an AlertView, or when it
    // has no title. A missing alert thus shows up as a plain mismatch with the expected title.
    std::string alertTitle() const {
        auto alert = std::dynamic_pointer_cast<AlertView>(ModalPanel::topPanel());
        return alert ? alert->title().value_or("") : std::string();
    }
    // The rating test calls this after each case. An alert left up would still be on screen when
    // the next case looks for its own.
    void dismissAlerts() {
        for (const auto& panel : ModalPanel::panelsOnScreen())
            panel->dismissWithClickedButtonIndex(0, false);
    }

    // The single-prank screen of an entry, as choosing it in list 0 opens it.
    std::shared_ptr<ListenSinglePrankViewController> openEntry(const Entry& e) {
        // Set before open() so that the first request already gets this entry, which makes it row
        // 0, the row tapped below.
        service.on("list0", listAnswer({e}));
        open();
        settle();
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
        // function returns one. If the push fails the result is null, so callers check it with
        // ASSERT_TRUE.
        EXPECT_TRUE(driver::tapRow(list(0)->tableView(), {0, 0}));
        driver::advance(0.5);
        auto screen = std::dynamic_pointer_cast<ListenSinglePrankViewController>(nav->topViewController());
        EXPECT_TRUE(screen);
        return screen;
    }

    // Declared before the service and the controller, so it is destroyed after them and the
    // folder's object outlives whatever works in it.
    testing::TempDir docs;
    LibraryService service;
    std::shared_ptr<JestoAppDelegate> app;
    std::shared_ptr<Window> window;
    // This and the two members below stay null until open() runs.
    std::shared_ptr<ListenViewController> listen;
    std::shared_ptr<NavigationController> nav;
    std::shared_ptr<TabBarController> tabs;
};

// No answer is set, so list 0 gets a 404. The layout is checked before settle(), to show that it
// does not depend on the answer; the request is checked after it, and the count of 1 shows that
// loading does not ask twice.
TEST_F(Library, ViewLoadShowsListZeroAndAsksForIt) {
    open();
    EXPECT_EQ(listen->pranksTableViewArray().size(), 5u);
    EXPECT_EQ(listen->selectedIndex(), 0);
    EXPECT_EQ(listen->title(), "Popular");
    EXPECT_EQ(listsOnScreen(), std::vector<int>{0});
    EXPECT_EQ(list(0)->view()->frame(), (Rect{0, 100, 320, 267}));
    EXPECT_TRUE(list(0)->view()->clipsToBounds());
    settle();
    ASSERT_EQ(service.count("list0"), 1u);
    EXPECT_EQ(service.seen("list0")[0].target, std::string("/listen.php?") + kListQueries[0]);
    EXPECT_EQ(list(0)->tableView()->numberOfRowsInSection(0), 0);  // a 404 is an empty list
}

// The cases run in sequence on one screen, so each starts from the state the previous one left.
// The two "New" cases differ in both lower controls and still give index 4; the last case goes
// from "New" back to list 0, which checks that the list regains its shorter frame.
TEST_F(Library, TheThreeControlsChooseOneOfFiveLists) {
    struct Case {
        int popularNew, todayAllTime, hitsOverall, index;
        Rect frame;
        const char* title;
    };
    // Both frames end at the same lower edge, 100 + 267 = 367 and 57 + 310 = 367; the list for
    // "New" just starts 43 higher.
    const Rect popular{0, 100, 320, 267}, recent{0, 57, 320, 310};
    const Case cases[] = {
        {0, 0, 1, 1, popular, "Popular"}, {0, 1, 0, 2, popular, "Popular"}, {0, 1, 1, 3, popular, "Popular"},
        {1, 1, 1, 4, recent, "New"},      {1, 0, 0, 4, recent, "New"},      {0, 0, 0, 0, popular, "Popular"},
    };
    open();
    settle();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        // Set from code (no event) and then tap the last one, as a user's last change.
        listen->popularNewSegmentControl()->setSelectedSegmentIndex(c.popularNew);
        listen->todayAllTimeSegmentControl()->setSelectedSegmentIndex(c.todayAllTime);
        // Counted after the silent changes and before the tap, so the difference of one checked at
        // the end of the loop belongs to the tap.
        const size_t before = service.count("list" + std::to_string(c.index));
        // Puts the control on the opposite segment so that the tap is a real change. For the first
        // case hitsOverall is 1: the control is set to 0 here and the tap moves it to 1, choosing
        // index 1 + 2 * 0 = 1.
        listen->hitsOverallSegmentControl()->setSelectedSegmentIndex(1 - c.hitsOverall);
        scrollTo(listen->hitsOverallSegmentControl());
        EXPECT_TRUE(driver::tapSegment(listen->hitsOverallSegmentControl(), c.hitsOverall));
        EXPECT_EQ(listen->selectedIndex(), c.index);
        EXPECT_EQ(listen->title(), c.title);
        EXPECT_EQ(listsOnScreen(), std::vector<int>{c.index});
        EXPECT_EQ(list(c.index)->view()->frame(), c.frame);
        EXPECT_EQ(listen->PRANKS_TABLE_VIEW_RECT(), c.frame);
        settle();
        EXPECT_EQ(service.count("list" + std::to_string(c.index)), before + 1);
    }
    // On "New", the today/all-time control asks for list 4 again.
    scrollTo(listen->popularNewSegmentControl());
    EXPECT_TRUE(driver::tapSegment(listen->popularNewSegmentControl(), 1));
    settle();
    // Taken after settle(), so the request caused by choosing "New" is already included and not
    // mistaken for the one from the tap below. The last case left the today/all-time control on 0,
    // so tapping 1 is a change.
    const size_t before = service.count("list4");
    scrollTo(listen->todayAllTimeSegmentControl());
    EXPECT_TRUE(driver::tapSegment(listen->todayAllTimeSegmentControl(), 1));
    EXPECT_EQ(listen->selectedIndex(), 4);
    settle();
    EXPECT_EQ(service.count("list4"), before + 1);
}

// Covers both halves of the rule: a list that is off screen keeps its entries, and on return they
// stay visible while the new request is under way. The empty answer then replaces them, while list
// 4, now hidden, keeps its one entry.
TEST_F(Library, ListsKeepTheirEntriesAcrossSwitchesUntilAnAnswerReplacesThem) {
    service.on("list0", listAnswer({{"Pizza Guy", "pizzaguy", 12}, {"Lost Dog", "lostdog", 3}}));
    service.on("list4", listAnswer({{"Newest", "newest", 1}}));
    open();
    settle();
    EXPECT_EQ(list(0)->tableView()->numberOfRowsInSection(0), 2);
    EXPECT_TRUE(driver::tapSegment(listen->popularNewSegmentControl(), 1));
    settle();
    EXPECT_EQ(list(4)->tableView()->numberOfRowsInSection(0), 1);
    EXPECT_EQ(list(0)->pranks().size(), 2u);

    // Back on list 0: its entries show at once, and an empty answer empties it.
    service.on("list0", "<response></response>");
    EXPECT_TRUE(driver::tapSegment(listen->popularNewSegmentControl(), 0));
    // Read before the run loop turns, so the empty answer cannot come first.
    list(0)->tableView()->layoutIfNeeded();
    auto shownAtOnce = list(0)->tableView()->cellForRowAtIndexPath({0, 1});
    ASSERT_TRUE(shownAtOnce);
    EXPECT_EQ(shownAtOnce->textLabel()->text(), "Lost Dog");
    settle();
    EXPECT_EQ(list(0)->tableView()->numberOfRowsInSection(0), 0);
    EXPECT_EQ(list(4)->pranks().size(), 1u);
}

// The two lists have different lengths, 2 and 1, so an answer delivered to whichever list is
// showing would be noticed.
TEST_F(Library, AnAnswerFillsTheListItWasAskedForEvenAfterASwitch) {
    service.on("list0", listAnswer({{"Pizza Guy", "pizzaguy", 12}, {"Lost Dog", "lostdog", 3}}));
    service.on("list4", listAnswer({{"Newest", "newest", 1}}));
    open();
    EXPECT_TRUE(driver::tapSegment(listen->popularNewSegmentControl(), 1));  // before list 0's answer is in
    settle();
    EXPECT_EQ(list(0)->pranks().size(), 2u);
    ASSERT_EQ(list(4)->pranks().size(), 1u);
    EXPECT_EQ(row(list(4)->tableView(), 0)->textLabel()->text(), "Newest");
}

TEST_F(Library, RowsShowTitleHitsRatingAndAThumbnailFromTheCacheOrTheService) {
    // The cache name is "w51", the short name and ".gif"; this file is what makes the first entry
    // need no request. The bytes are PNG despite the extension.
    ASSERT_TRUE(files::writeFileAtomically(docs.file("w51cached.gif"), png()));
    service.on("/image.php", png());
    service.on("list0", listAnswer({{"Cached", "cached", 12, "0"}, {"Fetched", "fetched", 3, "80"}}));
    open();
    settle();
    auto table = list(0)->tableView();
    auto first = row(table, 0);
    auto second = row(table, 1);
    ASSERT_TRUE(first && second);
    // Building the rows can start thumbnail requests, so a second settle() is needed before the
    // images are checked.
    settle();
    EXPECT_EQ(first->textLabel()->text(), "Cached");
    EXPECT_EQ(first->detailTextLabel()->text(), "Hits: 12 \nRating: Not rated");
    EXPECT_EQ(second->detailTextLabel()->text(), "Hits: 3 \nRating: 80.000000");
    EXPECT_EQ(first->detailTextLabel()->numberOfLines(), 2);
    EXPECT_EQ(first->accessoryType(), TableViewCellAccessoryType::DisclosureIndicator);
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 1}).height, 60);
    // Only the entry without a cache file is fetched, at width 51, its address unescaped.
    auto fetched = service.seen("/image.php");
    ASSERT_EQ(fetched.size(), 1u);
    EXPECT_EQ(fetched[0].target, "/image.php?width=51&height=36&image=" + service.baseUrl() +
                                     "/images/thumbs/fetched.gif");
    ASSERT_TRUE(first->imageView()->image());
    EXPECT_EQ(first->imageView()->image()->name(), "");  // decoded from the file, not the placeholder
    ASSERT_TRUE(second->imageView()->image());
    EXPECT_EQ(second->imageView()->image()->name(), "");
    EXPECT_TRUE(files::readFile(docs.file("w51fetched.gif")));
}

// Nothing is set for "/image.php", so the request gets a 404. Besides the placeholder, the test
// checks that no cache file is left, since such a file would stand in for a fetch the next time.
TEST_F(Library, AThumbnailThatCannotBeFetchedLeavesThePlaceholder) {
    service.on("list0", listAnswer({{"Pizza Guy", "pizzaguy", 12}}));
    open();
    settle();
    auto cell = row(list(0)->tableView(), 0);
    settle();
    ASSERT_TRUE(cell->imageView()->image());
    EXPECT_EQ(cell->imageView()->image()->name(), "prankOptionImagePlaceholder.png");
    EXPECT_FALSE(files::readFile(docs.file("w51pizzaguy.gif")));
}

TEST_F(Library, ChoosingAnEntryPushesItsScreenOnTheLibraryStack) {
    auto screen = openEntry({"Pizza Guy", "pizzaguy", 12, "60", 7});
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->title(), "Pizza Guy");
    // Compares pointers: the screen holds the very entry object of the list, not a copy with the
    // same values.
    EXPECT_EQ(screen->singlePrank(), list(0)->pranks()[0]);
    auto table = screen->tableViewController()->tableView();
    EXPECT_EQ(table->style(), TableViewStyle::Grouped);
    EXPECT_EQ(table->superview(), screen->view());
    // As made, before the stack fits the screen's view to its room.
    auto fresh = ListenSinglePrankViewController::initWithNibName(std::string("ListenSinglePrankViewController"));
    EXPECT_EQ(fresh->view()->subviews().at(0)->frame(), (Rect{0, 20, 320, 400}));
    auto details = row(table, 0);
    EXPECT_EQ(details->textLabel()->text(), "Pizza Guy");
    EXPECT_EQ(details->detailTextLabel()->text(), "Hits: 12 \nRating: 60.000000");
    EXPECT_EQ(details->selectionStyle(), TableViewCellSelectionStyle::None);
    EXPECT_EQ(details->accessoryType(), TableViewCellAccessoryType::None);
    // Row 0 holds the details, so the title of row r is at r - 1: row 3 is "Rate".
    const char* titles[] = {"Listen", "Share", "Rate", "Comment"};
    for (int r = 1; r <= 4; ++r) {
        EXPECT_EQ(row(table, r)->textLabel()->text(), titles[r - 1]);
        EXPECT_EQ(row(table, r)->accessoryType(), TableViewCellAccessoryType::DisclosureIndicator);
    }
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).height, 65);
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 3}).height, 55);

    // The details and "Rate" rows open nothing. Each is tapped on its title:
    // the middle of "Rate" holds its rating buttons.
    EXPECT_TRUE(driver::tap(row(table, 0)->textLabel())) << driver::lastFailure();
    EXPECT_TRUE(driver::tap(row(table, 3)->textLabel())) << driver::lastFailure();
    driver::advance(0.5);
    // Gives a request sent by mistake time to reach the service, so that the zero count below
    // means something.
    settle();
    EXPECT_EQ(nav->topViewController(), screen);
    EXPECT_EQ(service.count("rate"), 0u);
}

// The player is reachable through the controller and the screen, and both must give the same
// object. Half a second after the tap the row is no longer selected, and a second tap must produce
// a different player without removing the first from the window.
TEST_F(Library, EveryListenMakesANewPlayerInTheWindow) {
    auto screen = openEntry({"Pizza Guy", "pizzaguy", 12, "0", 7, "http://127.0.0.1:1/rec/a.mp3"});
    ASSERT_TRUE(screen);
    auto table = screen->tableViewController()->tableView();
    ASSERT_TRUE(driver::tapRow(table, {0, 1}));
    auto first = app->playerView();
    ASSERT_TRUE(first);
    EXPECT_EQ(first, screen->webView());
    EXPECT_EQ(first->frame(), (Rect{0, 0, 1, 1}));
    EXPECT_EQ(first->superview(), window);
    EXPECT_EQ(first->audioURL(), "http://127.0.0.1:1/rec/a.mp3");
    driver::advance(0.5);
    EXPECT_FALSE(table->indexPathForSelectedRow());
    ASSERT_TRUE(driver::tapRow(table, {0, 1}));
    EXPECT_NE(app->playerView(), first);
    EXPECT_EQ(first->superview(), window);  // earlier players stay

    // An entry without a recording: a player with an empty request, nothing played.
    screen->singlePrank()->setMp3path(std::nullopt);
    ASSERT_TRUE(driver::tapRow(table, {0, 1}));
    settle();
    EXPECT_FALSE(app->playerView()->audioURL());
}

TEST_F(Library, ShareAndCommentPushTheSameScreensEachTime) {
    service.on("comments", "<response></response>");
    auto screen = openEntry({"Pizza Guy", "pizzaguy", 12, "0", 7});
    ASSERT_TRUE(screen);
    auto table = screen->tableViewController()->tableView();
    // Fetched before the row is tapped, so the comparisons after both pushes show that the tap
    // uses this existing screen rather than making one.
    auto share = screen->sharePrankViewController();
    ASSERT_TRUE(driver::tapRow(table, {0, 2}));
    driver::advance(0.5);
    EXPECT_EQ(nav->topViewController(), share);
    EXPECT_EQ(share->title(), "Share");
    nav->popViewControllerAnimated(false);
    driver::advance(0.5);
    EXPECT_FALSE(table->indexPathForSelectedRow());
    ASSERT_TRUE(driver::tapRow(table, {0, 2}));
    driver::advance(0.5);
    EXPECT_EQ(nav->topViewController(), share);
    nav->popViewControllerAnimated(false);

    auto comments = screen->commentsViewController();
    ASSERT_TRUE(driver::tapRow(table, {0, 4}));
    driver::advance(0.5);
    EXPECT_EQ(nav->topViewController(), comments);
    settle();
    ASSERT_EQ(service.count("comments"), 1u);
    // The 7 is the content id given to openEntry(), carried from the list's XML through the entry
    // into the request.
    EXPECT_EQ(service.seen("comments")[0].target, "/listen.php?section=getcomment&contentid=7");
}

TEST_F(Library, RatingButtonsSendTwentyToOneHundredAndTheAnswerDecidesTheAlert) {
    auto screen = openEntry({"Pizza Guy", "pizzaguy", 12, "0", 7});
    ASSERT_TRUE(screen);
    auto rateRow = row(screen->tableViewController()->tableView(), 3);
    std::vector<std::shared_ptr<Button>> buttons;
    // The content view also holds views that are not buttons, so the cast picks out the buttons
    // and keeps their order, on which the tag and frame checks rely.
    for (const auto& sub : rateRow->contentView()->subviews())
        if (auto b = std::dynamic_pointer_cast<Button>(sub))
            buttons.push_back(b);
    ASSERT_EQ(buttons.size(), 5u);
    EXPECT_USABLE();
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(buttons[i]->tag(), i + 1);
        EXPECT_EQ(buttons[i]->buttonType(), ButtonType::RoundedRect);
        // The table's standard row height (44), not the row's 55, places them.
        EXPECT_EQ(buttons[i]->frame(), (Rect{100.0 + 25 * i, 17, 20, 20}));
    }
    // Rebuilding the row does not pile up buttons.
    screen->tableViewController()->tableView()->reloadData();
    // After a reload the row may be a different cell with different buttons. The old pointers are
    // dropped and collected again, because the taps below have to hit buttons that are on screen.
    rateRow = row(screen->tableViewController()->tableView(), 3);
    int count = 0;
    for (const auto& sub : rateRow->contentView()->subviews())
        count += std::dynamic_pointer_cast<Button>(sub) ? 1 : 0;
    EXPECT_EQ(count, 5);
    buttons.clear();
    for (const auto& sub : rateRow->contentView()->subviews())
        if (auto b = std::dynamic_pointer_cast<Button>(sub))
            buttons.push_back(b);

    // The button is an index from 0, so its rating is (button + 1) * 20: button 0 sends 20 and
    // button 4 sends 100. Only a success value of 1 brings "Rated"; a value of 0, an answer
    // without that element and a 404 all bring "Error".
    struct Case {
        int button;
        std::optional<std::string> answer;  // none: 404
        const char* alert;
    };
    const Case cases[] = {
        {0, "<response><success>1</success></response>", "Rated"},
        {4, "<response><success>0</success></response>", "Error"},
        {2, "<response><other>1</other></response>", "Error"},
        {1, std::nullopt, "Error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        if (c.answer)
            service.on("rate", *c.answer);
        else
            service.off("rate");
        const size_t before = service.count("rate");
        // Made anew for each case, so a "Rate = " line from an earlier tap cannot satisfy the
        // check.
        log::Capture logged;
        EXPECT_TRUE(driver::tap(buttons[static_cast<size_t>(c.button)]));
        settle();
        ASSERT_EQ(service.count("rate"), before + 1);
        const auto sent = service.seen("rate").back();
        const int rating = (c.button + 1) * 20;
        EXPECT_EQ(sent.params.at("rating"), std::to_string(rating));
        EXPECT_EQ(sent.params.at("contentid"), "7");
        EXPECT_TRUE(logged.contains("Rate = " + std::to_string(rating)));
        EXPECT_EQ(alertTitle(), c.alert);
        auto alert = std::dynamic_pointer_cast<AlertView>(ModalPanel::topPanel());
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->message().value_or(""), "");
        dismissAlerts();
    }

    // Two taps send two ratings and bring two alerts.
    service.on("rate", "<response><success>1</success></response>");
    const size_t before = service.count("rate");
    // There is no settle() between the taps: once the first answer is handled its alert is up, and
    // the second tap would no longer be the same quick repeat on the button.
    EXPECT_TRUE(driver::tap(buttons[4]));
    EXPECT_TRUE(driver::tap(buttons[4]));
    settle();
    EXPECT_EQ(service.count("rate"), before + 2);
    EXPECT_EQ(ModalPanel::panelsOnScreen().size(), 2u);
}

TEST_F(Library, CommentsAreListedSizedToTheirTextWithAgeAndAuthor) {
    const std::string longText(600, 'x');
    std::string longWords;
    for (int i = 0; i < 80; ++i)
        longWords += "word ";
    // Two minutes ago by the system clock. If a second boundary passes before the row is built the
    // age becomes 121, which is why the check below accepts both texts.
    const int stamp = static_cast<int>(now()) - 120;
    service.on("comments", "<response><entry><comment>Short</comment><timestamp>" + std::to_string(stamp) +
                               "</timestamp><name>bob</name></entry><entry><comment>" + longWords +
                               "</comment><timestamp>" + std::to_string(stamp) +
                               "</timestamp><name>amy</name></entry></response>");
    auto screen = openEntry({"Pizza Guy", "pizzaguy", 12, "0", 7});
    ASSERT_TRUE(screen);
    ASSERT_TRUE(driver::tapRow(screen->tableViewController()->tableView(), {0, 4}));
    driver::advance(0.5);
    settle();
    EXPECT_USABLE();
    // The long comment is cut at its five lines, on purpose: listed apart.
    auto report = layout::check();
    ASSERT_EQ(report.allowed.size(), 1u) << report.text();
    EXPECT_NE(report.allowed[0].view.find("word word"), std::string::npos);
    auto comments = screen->commentsViewController();
    auto table = comments->tableViewController()->tableView();
    EXPECT_EQ(CommentsViewController::initWithNibName(std::string("CommentsViewController"))->view()->subviews().at(0)->frame(),
              (Rect{0, 0, 320, 460}));
    ASSERT_EQ(table->numberOfRowsInSection(0), 2);

    auto shortRow = row(table, 0);
    EXPECT_EQ(shortRow->textLabel()->text(), "Short");
    EXPECT_EQ(shortRow->textLabel()->frame(), (Rect{10, 10, 300, 44}));
    // The row is 30 higher than the text: 10 above the label and 20 below it, so 10 + 44 + 20 =
    // 74. The long comment follows the same sum with its measured height h.
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).height, 74);
    const std::string detail = shortRow->detailTextLabel()->text();
    EXPECT_TRUE(detail == Functions::timeAgo(120) + " - by bob" || detail == Functions::timeAgo(121) + " - by bob")
        << detail;
    // On screen, not only in the cell's objects.
    EXPECT_TRUE(driver::isShowing("Short")) << driver::dumpTree();
    EXPECT_TRUE(driver::isShowing(detail));

    // Taller than five lines: five lines shown in a row sized for the whole text.
    const double h = text::sizeWithFontConstrainedToSize(longWords, Font::systemFontOfSize(16), {300, 20000}).height;
    // Guards the test's own premise: if the 80 words fitted into five lines in this font, the
    // checks below would say nothing about text that is cut.
    ASSERT_GT(h, 5 * Font::systemFontOfSize(16).lineHeight());
    auto longRow = row(table, 1);
    EXPECT_EQ(longRow->textLabel()->numberOfLines(), 5);
    EXPECT_EQ(longRow->textLabel()->frame(), (Rect{10, 10, 300, h}));
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 1}).height, h + 30);

    // A second opening shows the earlier comments until the new answer is in.
    service.on("comments", "<response></response>");
    // From here until release() the test moves on with driver::advance(), not settle(), which
    // would wait for the held request. The two old rows can therefore be checked with certainty
    // before the empty answer comes in.
    service.hold("comments");
    nav->popViewControllerAnimated(false);
    driver::advance(0.5);
    ASSERT_TRUE(driver::tapRow(screen->tableViewController()->tableView(), {0, 4}));
    driver::advance(0.5);
    EXPECT_EQ(table->numberOfRowsInSection(0), 2);
    service.release("comments");
    settle();
    EXPECT_EQ(table->numberOfRowsInSection(0), 0);
}

// Goes through the menu twice, comparing with the screen objects fetched once at the start; the
// second pass shows that popping a screen does not make the library replace it.
TEST_F(Library, MenuRowsPushTheMenuScreensWithEmptyLists) {
    open();
    settle();
    auto menu = listen->tableViewController()->tableView();
    EXPECT_EQ(row(menu, 0)->textLabel()->text(), "Popular Pranks");
    EXPECT_EQ(row(menu, 3)->textLabel()->text(), "Pranks By Category");
    EXPECT_EQ(menu->rectForRowAtIndexPath({0, 2}).height, 65);

    struct Case {
        int row;
        std::shared_ptr<ViewController> screen;
        const char* title;
        Rect listFrame;
        // A plain function pointer, which the lambdas below convert to because they capture
        // nothing. Their static casts are unchecked, so each lambda has to stand beside a screen
        // of exactly the type it casts to.
        std::shared_ptr<PranksTableViewController> (*listOf)(const std::shared_ptr<ViewController>&);
    };
    const Case cases[] = {
        {0, listen->popularPranksViewController(), "Popular Pranks", {0, 82, 320, 390},
         [](const std::shared_ptr<ViewController>& s) {
             return std::static_pointer_cast<PopularPranksViewController>(s)->pranksTableViewController();
         }},
        {1, listen->pranksByRatingViewController(), "Top Rated Pranks", {0, 82, 320, 390},
         [](const std::shared_ptr<ViewController>& s) {
             return std::static_pointer_cast<PranksByRatingViewController>(s)->pranksTableViewController();
         }},
        {2, listen->newPranksViewController(), "Recent Pranks", {0, 0, 320, 460},
         [](const std::shared_ptr<ViewController>& s) {
             return std::static_pointer_cast<NewPranksViewController>(s)->pranksTableViewController();
         }},
        {3, listen->pranksByCategoryViewController(), "Pranks By Category", {0, 82, 320, 390},
         [](const std::shared_ptr<ViewController>& s) {
             return std::static_pointer_cast<PranksByCategoryViewController>(s)->pranksTableViewController();
         }},
    };
    for (int pass = 0; pass < 2; ++pass) {  // made once, reused for every push
        for (const auto& c : cases) {
            SCOPED_TRACE(c.title);
            ASSERT_TRUE(c.screen);
            scrollTo(menu);
            ASSERT_TRUE(driver::tapRow(menu, {0, c.row}));
            driver::advance(0.5);
            EXPECT_EQ(nav->topViewController(), c.screen);
            EXPECT_EQ(c.screen->title(), c.title);
            auto shown = c.listOf(c.screen);
            ASSERT_TRUE(shown);
            EXPECT_EQ(shown->view()->frame(), c.listFrame);
            EXPECT_EQ(shown->tableView()->numberOfRowsInSection(0), 0);
            nav->popViewControllerAnimated(false);
            driver::advance(0.5);
            // The row's selection must be gone after coming back, ready for the same row to be
            // tapped again in the second pass.
            EXPECT_FALSE(menu->indexPathForSelectedRow());
        }
    }
    settle();
    EXPECT_EQ(service.count("/image.php"), 0u);
}

// Finds its targets by the text on screen, so a control that is hidden, covered or out of reach
// fails here even where its object reports the right state.
TEST_F(Library, EveryListControlAndMenuRowShowsAndATapReachesIt) {
    service.on("list0", listAnswer({{"Pizza Guy", "pizzaguy", 12}, {"Lost Dog", "lostdog", 3}}));
    service.on("list4", listAnswer({{"Newest", "newest", 1}}));
    open();
    settle();
    EXPECT_USABLE();
    scrollTo(listen->todayAllTimeSegmentControl());
    ASSERT_TRUE(driver::tapText("All Time"));
    ASSERT_TRUE(driver::tapText("Overall"));
    settle();
    // "All Time" and "Overall" are both the second segment of their control, which gives 1 + 2 * 1
    // = 3.
    EXPECT_EQ(listen->selectedIndex(), 3);
    scrollTo(listen->popularNewSegmentControl());
    ASSERT_TRUE(driver::tapText("New"));
    settle();
    EXPECT_EQ(listen->selectedIndex(), 4);
    EXPECT_EQ(list(4)->view()->frame(), (Rect{0, 57, 320, 310}));
    EXPECT_USABLE();
    // The two lower controls are not covered by the longer list.
    auto today = listen->todayAllTimeSegmentControl();
    scrollTo(today);
    ASSERT_TRUE(driver::tapText("Today"));
    settle();
    EXPECT_EQ(listen->selectedIndex(), 4);
    // One request from choosing "New" and one from "Today", which asks again although the list
    // stays the same.
    EXPECT_EQ(service.count("list4"), 2u);

    // The menu's rows, and the screens they open.
    for (const char* text : {"Popular Pranks", "Top Rated Pranks", "New Pranks", "Pranks By Category"}) {
        SCOPED_TRACE(text);
        auto menu = listen->tableViewController()->tableView();
        scrollTo(menu);
        EXPECT_USABLE();
        ASSERT_TRUE(driver::tapText(text));
        driver::advance(0.5);
        EXPECT_NE(nav->topViewController(), listen);
        EXPECT_USABLE();
        // Goes back through the button a user would press, so the way out of each screen is tested
        // too, unlike the tests that pop it from code.
        ASSERT_TRUE(driver::tapBack());
        driver::advance(0.5);
    }
}

TEST_F(Library, SegmentActionsOfTheMenuScreensOnlyLog) {
    open();
    auto popular = listen->popularPranksViewController();
    // Starts before the push, because the screen logs its address while being shown; a capture
    // made afterwards would miss that line.
    log::Capture logged;
    nav->pushViewController(popular, false);
    driver::advance(0.5);
    EXPECT_TRUE(logged.contains("urlString in Popular Pranks = " + API_URL_LISTEN() + "?" + kListQueries[0]));
    ASSERT_TRUE(popular->segmentController());
    EXPECT_TRUE(driver::tapSegment(popular->segmentController(), 1));
    EXPECT_TRUE(logged.contains("Segment controller index = 1"));
    auto rating = listen->pranksByRatingViewController();
    nav->pushViewController(rating, false);
    driver::advance(0.5);
    ASSERT_TRUE(rating->segmentController());
    // The tap must be accepted and must leave this screen on top of the stack; no log line is
    // checked for it here.
    EXPECT_TRUE(driver::tapSegment(rating->segmentController(), 1));
    EXPECT_EQ(nav->topViewController(), rating);
}

TEST_F(Library, ChoosingInTheByCategoryChooserEndsInItsHandler) {
    open();
    auto byCategory = listen->pranksByCategoryViewController();
    nav->pushViewController(byCategory, false);
    driver::advance(0.5);
    auto table = byCategory->tableViewController()->tableView();
    EXPECT_EQ(table->frame(), (Rect{0, 5, 320, 160}));
    EXPECT_EQ(row(table, 0)->textLabel()->text(), "Choose Prank");
    auto chooser = byCategory->prankOptionsTable();
    ASSERT_TRUE(chooser);
    EXPECT_FALSE(chooser->category());
    ASSERT_TRUE(driver::tapRow(table, {0, 0}));
    driver::advance(0.5);
    // The chooser is compared by pointer with the object held by the category screen, so the test
    // can fill that object below and know it is the one showing.
    ASSERT_EQ(nav->topViewController(), chooser);

    auto option = PrankOption::create();
    option->setTitle(std::string("Pizza Guy"));
    option->setShortname(std::string("pizzaguy"));
    // The test supplies the option itself instead of depending on a stored or fetched one. The
    // table has to reload, and the pending work has to run, before row 0 exists to be tapped.
    chooser->setPrankOptions({option});
    chooser->tableViewController()->tableView()->reloadData();
    driver::drain();
    log::Capture logged;
    ASSERT_TRUE(driver::tapRow(chooser->tableViewController()->tableView(), {0, 0}));
    // Tapping the option does not choose it yet; an alert asks first. Pressing its button runs the
    // handler that logs, records the option with the controller and returns to the category
    // screen, as the three checks below show.
    ASSERT_TRUE(driver::pressAlertButton("Choose Prank"));
    driver::advance(0.5);
    EXPECT_TRUE(logged.contains("Prank option choosen"));
    EXPECT_EQ(app->currentPrankOption(), option);
    EXPECT_EQ(nav->topViewController(), byCategory);
}

}  // namespace
}  // namespace jc
