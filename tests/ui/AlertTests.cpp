/*
 * Shows alerts and action sheets in a fresh window and checks their button order, stacking,
 * lifetime and delegate calls. Buttons are pressed either by a tap at the place where they are
 * drawn or directly from code, and both ways report to one Listener whose log keeps the order of
 * the calls. ModalPanel's list of panels on screen is shared state, so the fixture resets the
 * application before each test. The tests never advance the clock, so what they expect must happen
 * within the calls themselves.
 */
#include <gtest/gtest.h>

#include "platform/core/RunLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

using namespace jc;

namespace {

// Alerts and sheets write to the same log, with the prefix "sheet" to tell them apart. Comparing
// the whole log proves both the order and that no further logged call came.
struct Listener : AlertViewDelegate, ActionSheetDelegate {
    std::vector<std::string> log;
    void alertViewClickedButtonAtIndex(const std::shared_ptr<AlertView>&, int i) override {
        log.push_back("clicked " + std::to_string(i));
    }
    void alertViewWillDismissWithButtonIndex(const std::shared_ptr<AlertView>&, int i) override {
        log.push_back("will " + std::to_string(i));
    }
    void alertViewDidDismissWithButtonIndex(const std::shared_ptr<AlertView>& a, int i) override {
        // The suffix appears if the alert still counts as visible in its last callback. An
        // expected plain "did 1" therefore also checks that the alert has already left the screen.
        log.push_back("did " + std::to_string(i) + (a->isVisible() ? " visible" : ""));
    }
    void actionSheetClickedButtonAtIndex(const std::shared_ptr<ActionSheet>&, int i) override {
        log.push_back("sheet clicked " + std::to_string(i));
    }
    void actionSheetDidDismissWithButtonIndex(const std::shared_ptr<ActionSheet>&, int i) override {
        log.push_back("sheet did " + std::to_string(i));
    }
};

class AlertTest : public ::testing::Test {
protected:
    void SetUp() override {
        RunLoop::main().reset(std::make_shared<ManualClock>());
        Application::shared().resetForTests();
        window = Window::create();
        window->makeKeyAndVisible();
        listener = std::make_shared<Listener>();
    }
    std::shared_ptr<Window> window;
    std::shared_ptr<Listener> listener;
};

TEST_F(AlertTest, CancelIsZeroAndAPressCallsClickedWillAndDidInOrder) {
    auto alert = AlertView::initWithTitle("Terms of Service", "text", listener, "Decline", {"Accept"});
    EXPECT_EQ(alert->numberOfButtons(), 2);
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    EXPECT_EQ(alert->firstOtherButtonIndex(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(1), "Accept");
    alert->show();
    // The weak pointer lets the test watch the alert's lifetime without prolonging it: alive while
    // shown, gone after the press.
    std::weak_ptr<AlertView> weak = alert;
    alert.reset();  // the overlay holds it while it shows
    ASSERT_FALSE(weak.expired());
    EXPECT_EQ(ModalPanel::topPanel(), weak.lock());
    // A tap on "Accept" where it is drawn.
    auto button = weak.lock()->buttonAtIndex(1);
    // Converting to a null view gives the coordinates that Application::tap takes, so the tap
    // follows the layout instead of fixed numbers.
    Rect f = button->convertRectToView(button->bounds(), nullptr);
    EXPECT_TRUE(Application::shared().tap(f.midX(), f.midY()));
    EXPECT_EQ(listener->log, (std::vector<std::string>{"clicked 1", "will 1", "did 1"}));
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(ModalPanel::topPanel(), nullptr);
}

TEST_F(AlertTest, AlertsStackAndTheOverlayTakesEveryTouch) {
    int taps = 0;
    // The button fills the 320 by 480 area under the alerts, so a touch that got through at (5, 5)
    // would be counted.
    auto b = Button::initWithFrame({0, 0, 320, 480});
    b->addAction([&](const std::shared_ptr<View>&) { taps++; }, ControlEventTouchUpInside);
    window->addSubview(b);
    auto first = AlertView::initWithTitle("First", std::nullopt, listener, "OK");
    auto second = AlertView::initWithTitle("Second", std::nullopt, listener, "OK");
    first->show();
    second->show();
    // Only the newest alert is shown; the one below is hidden until that one goes.
    EXPECT_TRUE(first->isHidden());
    EXPECT_EQ(ModalPanel::topPanel(), second);
    Application::shared().tap(5, 5);  // outside the buttons
    EXPECT_EQ(taps, 0);
    second->pressButtonAtIndex(0);
    EXPECT_EQ(ModalPanel::topPanel(), first);
    EXPECT_FALSE(first->isHidden());
    // Dismissing from code skips the clicked call, which is why the log ends in "will 0", "did 0"
    // alone. Although animation is asked for, both arrive before the call returns.
    first->dismissWithClickedButtonIndex(0, true);
    EXPECT_EQ(listener->log, (std::vector<std::string>{"clicked 0", "will 0", "did 0", "will 0", "did 0"}));
    // With the last alert gone the same point reaches the button again.
    Application::shared().tap(5, 5);
    EXPECT_EQ(taps, 1);
}

TEST_F(AlertTest, SheetButtonsRunDestructiveOthersThenCancel) {
    // An index of -1 means the sheet has no such button. In the third row "Delete" is 0, "Keep" 1
    // and "Cancel" 2; without a destructive button the others start at 0. An alert differs, since
    // its cancel button comes first.
    struct Case {
        std::optional<std::string> cancel, destructive;
        std::vector<std::string> others;
        std::vector<std::string> titles;
        int cancelIndex, destructiveIndex;
    } cases[] = {
        {"Cancel", std::nullopt, {"Choose Prank", "Preview"}, {"Choose Prank", "Preview", "Cancel"}, 2, -1},
        {"Decline", std::nullopt, {"Accept"}, {"Accept", "Decline"}, 1, -1},
        {"Cancel", "Delete", {"Keep"}, {"Delete", "Keep", "Cancel"}, 2, 0},
        {std::nullopt, std::nullopt, {}, {}, -1, -1},
    };
    for (auto& c : cases) {
        auto sheet = ActionSheet::initWithTitle("", listener, c.cancel, c.destructive, c.others);
        std::vector<std::string> titles;
        for (int i = 0; i < sheet->numberOfButtons(); i++)
            titles.push_back(*sheet->buttonTitleAtIndex(i));
        EXPECT_EQ(titles, c.titles);
        EXPECT_EQ(sheet->cancelButtonIndex(), c.cancelIndex);
        EXPECT_EQ(sheet->destructiveButtonIndex(), c.destructiveIndex);
    }
}

TEST_F(AlertTest, AButtonlessSheetLeavesOnlyWhenDismissedAsIfButtonZeroWereChosen) {
    // The empty weak pointer means no delegate, so this sheet must also work with no one to tell.
    auto sheet = ActionSheet::initWithTitle("Sending prank call...", std::weak_ptr<ActionSheetDelegate>{},
                                            std::nullopt, std::nullopt);
    sheet->setActionSheetStyle(ActionSheetStyle::BlackTranslucent);
    EXPECT_EQ(int(sheet->actionSheetStyle()), 2);
    sheet->showInView(window);
    // With no button to hit, a tap must leave the sheet up.
    Application::shared().tap(160, 400);
    EXPECT_TRUE(sheet->isVisible());
    sheet->dismissWithClickedButtonIndex(0, true);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(ModalPanel::panelsOnScreen().empty());

    auto chooser = ActionSheet::initWithTitle("", listener, "Cancel", std::nullopt, {"Choose Prank", "Preview"});
    chooser->showInView(window);
    // "Preview" is looked up by title and found at 1, after "Choose Prank" at 0.
    chooser->pressButtonAtIndex(chooser->indexOfButtonWithTitle("Preview"));
    EXPECT_EQ(listener->log, (std::vector<std::string>{"sheet clicked 1", "sheet did 1"}));
}

}  // namespace
