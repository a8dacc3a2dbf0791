/*
 * Drives the prank chooser from the calling screen through the categories to a list of options and
 * back, by tapping visible texts and pressing sheet buttons. A loopback service supplies the lists
 * and thumbnails, and the run loop's manual clock moves only when it is advanced. Each test
 * registers its answers, then calls load, then taps, since a tap may send requests. Results are
 * read from the navigation stack, the calling screen's row, the app's current option and the
 * recorded requests.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <set>

#include "PrankRoadFixture.h"
#include "app/PrankCategoriesViewController.h"
#include "app/PrankOptionsTable.h"
#include "data/Database.h"
#include "platform/core/Files.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TestDriver.h"
#include "support/Usability.h"
#include "platform/web/WebView.h"

namespace jc::testing {
namespace {

// Joins the texts as they are, so titles and shortnames must hold no XML markup. The shortname
// also decides the thumbnail: "late" gives image.php?image=thumbs/late.gif, which a handler sees
// as the query value thumbs/late.gif. The rating is 4.6 for every option, which the rating check
// relies on.
std::string optionsAnswer(const std::vector<std::pair<std::string, std::string>>& options) {
    std::string inner;
    for (const auto& [shortname, title] : options)
        inner += "<prankoption><imagepath>image.php?image=thumbs/" + shortname + ".gif</imagepath><link>x</link>"
                 "<title>" + title + "</title><shortname>" + shortname +
                 "</shortname><catname>Songs</catname><timestamp>1700000000</timestamp><count>4</count>"
                 "<rating>4.6</rating></prankoption>";
    return "<prankoptions>" + inner + "</prankoptions>";
}

// The calling screen from its interface file with the chooser behind its row.
class Chooser : public PrankRoad {
protected:
    // The base fixture must run first: it makes the app and puts its own calling screen in the
    // window with an option chosen. Both are cleared here, so the window holds just the screen
    // from load and an empty store leaves the row at "Choose Prank".
    void SetUp() override {
        PrankRoad::SetUp();
        nav->view()->removeFromSuperview();
        app->setCurrentPrankOption(nullptr);
        // Every thumbnail is the same small picture.
        thumbnail = files::readFile(files::join(files::join(files::resourcesDir(), "images"), "checked.png"));
        ASSERT_TRUE(thumbnail);
        service.on("/image.php", *thumbnail);
    }

    // A signed-out launch puts the stack's view in the window alone, though
    // the stack also belongs to the (unshown) tab bar.
    void load(bool inTabBar = false) {
        screen = PrankViewController::initWithNibName(std::string("Prank"));
        app->setPrankViewController(screen);
        stack = NavigationController::initWithRootViewController(screen);
        app->setPrankNavigationController(stack);
        if (inTabBar) {
            tabBar = TabBarController::create();
            tabBar->setViewControllers({stack});
        }
        window->addSubview(stack->view());
        driver::advance(0.1);
    }

    // Taps a row by its text and lets the push and any request finish.
    void tapRow(const std::string& text) {
        // A failed assertion returns from this helper alone: the caller goes on, with the wait
        // skipped.
        ASSERT_TRUE(driver::tapText(text)) << text;
        finish();
    }

    // Half a second lets a push or pop run out, then settle waits for the requests and their
    // posted results. It blocks while an answer is held back, because settle waits for the whole
    // operation queue.
    void finish() {
        driver::advance(0.5);
        settle();
        driver::advance(0.1);
    }

    // Null unless the option list is on top, so it has to be asserted before use, and a test that
    // follows the list through its pop keeps its own pointer.
    std::shared_ptr<PrankOptionsTable> list() const {
        return std::dynamic_pointer_cast<PrankOptionsTable>(stack->topViewController());
    }

    std::string rowText() const { return screen->selectedPrankCell()->textLabel()->text(); }

    std::optional<std::string> thumbnail;
    std::shared_ptr<PrankViewController> screen;
    std::shared_ptr<NavigationController> stack;
    std::shared_ptr<TabBarController> tabBar;
};

TEST_F(Chooser, EmptyStoreAsksTwiceWithTheKeyThenTheTitleAndAFilledListAsksNoMore) {
    service.on("/get-prank-options-list-iphone.php", [](const RecordedRequest& r) {
        // Only the title finds anything: the second answer fills the list.
        if (r.query.at("cat") == "Songs")
            return optionsAnswer({{"happybday", "Happy Birthday"}, {"anthem", "The Anthem"}});
        return optionsAnswer({});
    });
    load();
    EXPECT_EQ(rowText(), "Choose Prank");
    tapRow("Choose Prank");
    ASSERT_TRUE(std::dynamic_pointer_cast<PrankCategoriesViewController>(stack->topViewController()));
    for (const char* title : {"New Pranks", "Popular Pranks", "Conversators", "Songs", "TV/Movies", "Annoying/Funny"})
        EXPECT_TRUE(driver::isShowing(title)) << title;

    tapRow("Songs");
    ASSERT_TRUE(list());
    // Both are under way at once: they may reach the service in either order.
    std::set<std::string> asked;
    for (const auto& r : service.requests("/get-prank-options-list-iphone.php")) {
        asked.insert(r.query.at("cat"));
        EXPECT_EQ(r.query.at("eid"), "1");
    }
    // The set hides order and repeats, so the count below is what rules out a third request.
    EXPECT_EQ(asked, (std::set<std::string>{"songs", "Songs"}));
    EXPECT_EQ(service.count("/get-prank-options-list-iphone.php"), 2u);
    ASSERT_EQ(list()->prankOptions().size(), 2u);
    EXPECT_TRUE(driver::isShowing("Happy Birthday"));
    EXPECT_TRUE(driver::isShowing("Rating: 4.6"));
    EXPECT_FALSE(list()->activityView()->superview());  // the first row takes it off

    ASSERT_TRUE(driver::tapBack());
    finish();
    // Opening the category again must show the two options already fetched, so the count stays at
    // 2.
    tapRow("Songs");
    EXPECT_EQ(service.count("/get-prank-options-list-iphone.php"), 2u);
    EXPECT_TRUE(driver::isShowing("The Anthem"));
    EXPECT_TRUE(Database::getPrankOptions(app->database()).empty());  // answers are shown, not stored
}

TEST_F(Chooser, StoredOptionsOfTheCategoryNeedNoRequest) {
    auto stored = PrankOption::create();
    stored->setShortname(std::string("stored"));
    stored->setTitle(std::string("Stored Song"));
    stored->setCatname(std::string("Songs"));
    stored->setImagePath(std::string("image.php?image=thumbs/stored.gif"));
    auto other = PrankOption::create();
    other->setShortname(std::string("other"));
    other->setTitle(std::string("Other Category"));
    other->setCatname(std::string("Conversators"));
    ASSERT_TRUE(Database::setPrankOptions(app->database(), {stored, other}));
    service.on("/get-prank-options-list-iphone.php", optionsAnswer({{"x", "From The Service"}}));
    load();
    tapRow(rowText());  // the preselected option names the row
    tapRow("Songs");
    EXPECT_EQ(service.count("/get-prank-options-list-iphone.php"), 0u);
    ASSERT_TRUE(list());
    ASSERT_EQ(list()->prankOptions().size(), 1u);
    EXPECT_TRUE(driver::isShowing("Stored Song"));
    // No rating was set on the stored option, and the row shows that as 0.0.
    EXPECT_TRUE(driver::isShowing("Rating: 0.0"));
    EXPECT_FALSE(driver::isShowing("Other Category"));
}

// Follows one option through its preview: the app's current option goes from null to "second"
// while the row's text stays, and both still hold after going back.
TEST_F(Chooser, PreviewKeepsTheRowButMakesThePreviewedOptionCurrent) {
    service.on("/get-prank-options-list-iphone.php",
               optionsAnswer({{"first", "First Song"}, {"second", "Second Song"}}));
    load();
    tapRow("Choose Prank");
    tapRow("Songs");
    tapRow("Second Song");
    ASSERT_TRUE(driver::currentSheet());
    EXPECT_TRUE(driver::isShowing("Cancel"));
    EXPECT_TRUE(driver::pressAlertButton("Preview"));
    finish();
    EXPECT_EQ(stack->topViewController(), list());  // the list stays
    ASSERT_TRUE(app->currentPrankOption());
    EXPECT_EQ(app->currentPrankOption()->shortname(), "second");
    ASSERT_TRUE(app->playerView());
    EXPECT_NE(app->playerView()->audioURL().value_or("").find("/sarchive/second.mp3"), std::string::npos);

    ASSERT_TRUE(driver::tapBack());
    finish();
    ASSERT_TRUE(driver::tapBack());
    finish();
    EXPECT_EQ(stack->topViewController(), screen);
    EXPECT_EQ(rowText(), "Choose Prank");
    EXPECT_EQ(app->currentPrankOption()->shortname(), "second");
}

// With an empty store the list is filled twice, once per answer; a thumbnail
// still under way for the row's first option must not land on the cell once
// it shows another.
TEST_F(Chooser, ALateThumbnailNeverLandsOnACellThatNowShowsAnotherOption) {
    // Holds a service handler until the test releases it. Once open it stays open, so a wait that
    // comes after the release returns at once. The 20-second limit lets the handler go on and
    // answer if a failed assertion ends the test before the release.
    struct Gate {
        std::mutex m;
        std::condition_variable cv;
        bool open = false;
        void wait() {
            std::unique_lock l(m);
            cv.wait_for(l, std::chrono::seconds(20), [this] { return open; });
        }
        void release() {
            {
                std::lock_guard l(m);
                open = true;
            }
            cv.notify_all();
        }
    };
    // The handlers hold these pointers by value, so a gate stays alive for as long as a handler
    // may wait on it.
    auto titleAnswer = std::make_shared<Gate>(), lateImage = std::make_shared<Gate>();
    service.on("/get-prank-options-list-iphone.php", [titleAnswer](const RecordedRequest& r) {
        // The key's answer has "late" in row 0; the title's has "quick" there and moves "late" to
        // row 1.
        if (r.query.at("cat") == "songs")
            return optionsAnswer({{"late", "Late Song"}});
        titleAnswer->wait();
        return optionsAnswer({{"quick", "Quick Song"}, {"late", "Late Song"}});
    });
    const auto dir = files::join(files::resourcesDir(), "images");
    const auto latePicture = files::readFile(files::join(dir, "No-Connection.png"));
    ASSERT_TRUE(latePicture && thumbnail);
    service.on("/image.php", [&, lateImage](const RecordedRequest& r) {
        if (r.query.at("image") == "thumbs/late.gif") {
            lateImage->wait();
            return *latePicture;
        }
        return *thumbnail;
    });
    // Size is how the checks tell the two pictures apart, so the sizes must differ once decoded
    // for thumbnail use.
    const auto quickSize = Image::fromBytes(*thumbnail, ImageUse::Thumbnail)->size();
    const auto lateSize = Image::fromBytes(*latePicture, ImageUse::Thumbnail)->size();
    ASSERT_NE(quickSize, lateSize);

    load();
    tapRow("Choose Prank");
    // Not tapRow: its wait would block on the title's answer, which is held until the test
    // releases it.
    ASSERT_TRUE(driver::tapText("Songs"));
    auto table = [this] { return list()->tableViewController()->tableView(); };
    // The key's answer fills the list with one row, whose thumbnail waits.
    ASSERT_TRUE(driver::runUntil([&] { return list() && list()->prankOptions().size() == 1 &&
                                              service.count("/image.php") == 1; }));
    // The title's answer puts another option in that row; its picture comes at once.
    titleAnswer->release();
    // Only when row 0 shows the quick picture may the late one go out; sent earlier, it would
    // reach a cell that still wants it and prove nothing.
    ASSERT_TRUE(driver::runUntil([&] {
        auto cell = list()->prankOptions().size() == 2 ? table()->cellForRowAtIndexPath({0, 0}) : nullptr;
        return cell && cell->imageView()->image() && cell->imageView()->image()->size() == quickSize;
    }));
    lateImage->release();
    settle();
    driver::advance(0.1);
    auto quickCell = table()->cellForRowAtIndexPath({0, 0});
    auto lateCell = table()->cellForRowAtIndexPath({0, 1});
    ASSERT_TRUE(quickCell && lateCell);
    EXPECT_EQ(quickCell->textLabel()->text(), "Quick Song");
    EXPECT_EQ(quickCell->imageView()->image()->size(), quickSize);
    // The late picture must also arrive: dropping it altogether would pass the check on row 0.
    EXPECT_EQ(lateCell->imageView()->image()->size(), lateSize);

    // The calling screen gets the chosen row's picture.
    tapRow("Quick Song");
    ASSERT_TRUE(driver::pressAlertButton("Choose Prank"));
    finish();
    EXPECT_EQ(rowText(), "Quick Song");
    EXPECT_EQ(screen->selectedPrankCell()->imageView()->image()->size(), quickSize);
}

class ChooserReturn : public Chooser, public ::testing::WithParamInterface<bool> {};

TEST_P(ChooserReturn, ChoosePrankReturnsInTwoAnimatedPopsWithTheRowsTitleAndImage) {
    service.on("/get-prank-options-list-iphone.php",
               optionsAnswer({{"first", "First Song"}, {"second", "Second Song"}}));
    load(GetParam());
    screen->previewBtn()->removeFromSuperview();  // as the launch leaves it
    tapRow("Choose Prank");
    auto categories = stack->topViewController();
    finish();
    EXPECT_USABLE();
    tapRow("Songs");
    auto options = list();
    ASSERT_TRUE(options);
    finish();
    EXPECT_USABLE();
    // Section 0, row 1 is "Second Song". The pointer is kept so that the calling row can be
    // checked for this very image object, not one like it.
    auto shown = options->tableViewController()->tableView()->cellForRowAtIndexPath({0, 1})->imageView()->image();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->name(), "");  // the downloaded thumbnail, not the placeholder

    // "Cancel" changes nothing.
    tapRow("Second Song");
    EXPECT_USABLE();
    EXPECT_TRUE(driver::pressAlertButton("Cancel"));
    finish();
    EXPECT_EQ(stack->topViewController(), options);
    EXPECT_FALSE(app->currentPrankOption());

    tapRow("Second Song");
    EXPECT_TRUE(driver::pressAlertButton("Choose Prank"));
    // These checks come before the clock is advanced, so the option, the row's text and picture
    // and the preview button must change without waiting for the pops.
    EXPECT_EQ(app->currentPrankOption()->shortname(), "second");
    EXPECT_EQ(options->selectedPrankOption(), app->currentPrankOption());
    EXPECT_EQ(rowText(), "Second Song");
    EXPECT_EQ(screen->selectedPrankCell()->imageView()->image(), shown);
    EXPECT_TRUE(screen->previewBtn()->superview());

    // The list's pop, then the category screen's.
    driver::advance(0.2);
    EXPECT_EQ(stack->topViewController(), categories);
    // This makes 0.4 seconds since the press. The stack may still hold two controllers while the
    // pop runs, so its size is pinned to 1 only after another half second.
    driver::advance(0.2);
    EXPECT_EQ(stack->topViewController(), screen);  // the second pop has begun
    EXPECT_LT(stack->viewControllers().size(), 3u);
    driver::advance(0.5);
    EXPECT_EQ(stack->viewControllers().size(), 1u);
    EXPECT_TRUE(driver::isShowing("Second Song"));

    // Showing the stack again does not pop once more.
    tapRow("Second Song");
    EXPECT_EQ(stack->topViewController(), categories);
    // A full second is longer than both pops took above, so a pop left over from the first choice
    // would show.
    driver::advance(1.0);
    EXPECT_EQ(stack->topViewController(), categories);
}

INSTANTIATE_TEST_SUITE_P(AloneAndInATabBar, ChooserReturn, ::testing::Bool());

}  // namespace
}  // namespace jc::testing
