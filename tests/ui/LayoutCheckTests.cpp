/*
 * Checks the report that judges whether a screen can be used, and the tap driver, which has to
 * agree with it. The fixture builds one clean screen with a button that counts its presses; each
 * test changes that screen, then looks at the report, at the outcome of a tap and at the count. A
 * table of spoiled screens supplies most cases, each run as a test of its own. Frames are set in
 * the coordinates of the parent view, but the messages speak in window coordinates, which lie 20
 * points lower for anything placed directly in the root view.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/core/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutCheck.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "platform/web/WebView.h"
#include "support/Usability.h"

using namespace jc;

namespace {

class LayoutCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        RunLoop::main().reset(std::make_shared<ManualClock>());
        Application::shared().resetForTests();
        window = Window::create();
        window->makeKeyAndVisible();
        root = View::initWithFrame({0, 20, 320, 460});
        root->setBackgroundColor(Color::white());
        window->addSubview(root);
        button = Button::buttonWithType(ButtonType::RoundedRect);
        // In the window this is (20, 320, 280, 44), so the centre is (160, 342): 20 + 140 across
        // and 320 + 22 down. Most of the expected messages below contain these numbers, so moving
        // the button means changing them too.
        button->setFrame({20, 300, 280, 44});
        button->setTitleForState("Send Prank", ControlStateNormal);
        // The count shows whether a tap truly arrived, apart from what the driver says about it.
        button->addAction([this](const std::shared_ptr<View>&) { presses++; }, ControlEventTouchUpInside);
        root->addSubview(button);
        // Lets queued work finish, so each test starts from a settled screen.
        driver::drain();
    }

public:
    // Public, like the fields below, because the functions in the table of faults use the fixture
    // from outside the class.
    std::shared_ptr<Label> label(Rect frame, const std::string& text) {
        auto l = Label::initWithFrame(frame);
        l->setText(text);
        root->addSubview(l);
        return l;
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<View> root;
    std::shared_ptr<Button> button;
    int presses = 0;
};

TEST_F(LayoutCheckTest, AScreenWhoseControlsShowAndWhoseTextsFitPasses) {
    // A clear button behind everything that ends editing is a backdrop, not a control.
    auto backdrop = Button::buttonWithType(ButtonType::Custom);
    backdrop->setFrame(root->bounds());
    // Index 0 puts it behind the other views; added at the end it would lie over the button and
    // take its taps.
    root->insertSubviewAtIndex(backdrop, 0);
    // A point-sized page that only plays a sound is not a control on show.
    window->addSubview(WebView::initWithFrame({0, 0, 1, 1}));
    label({20, 100, 280, 21}, "Number to prank");
    // Too long for 100 points at the normal size. It passes because it may shrink, down to 8
    // points.
    auto shrinking = label({20, 130, 100, 21}, "A title that shrinks to fit");
    shrinking->setAdjustsFontSizeToFitWidth(true);
    shrinking->setMinimumFontSize(8);
    // The height of 63 is three lines of 21. The text needs both settings below, the line count
    // and the word wrap, to fit.
    auto wrapped = label({20, 160, 280, 63}, "Three lines hold this explanation of how tokens are earned here.");
    wrapped->setNumberOfLines(3);
    wrapped->setLineBreakMode(LineBreakMode::WordWrap);
    EXPECT_USABLE();
    EXPECT_TRUE(driver::tapText("Send Prank"));
    EXPECT_EQ(presses, 1);
}

// Each fixture spoils the clean screen one way; the report must name the
// fault, and a tap on the button must fail when the button is the victim.
struct Spoiled {
    const char* name;
    std::function<void(LayoutCheckTest&, View& root, Button& button)> spoil;
    const char* reported;   // in the report
    const char* tapFails;   // in lastFailure(), or null when the tap still works
};

// Joins the clean screen with one entry of the table. SetUp runs again for each entry, so the
// faults do not add up.
class SpoiledScreen : public LayoutCheckTest, public ::testing::WithParamInterface<Spoiled> {};

TEST_P(SpoiledScreen, IsReportedAndItsButtonCannotBeTappedWhereHidden) {
    const auto& c = GetParam();
    c.spoil(*this, *root, *button);
    // The change has to settle before it is judged; otherwise the report could describe the screen
    // as it was.
    driver::drain();
    std::string report = driver::usabilityReport();
    EXPECT_NE(report.find(c.reported), std::string::npos) << report;
    bool tapped = driver::tapText("Send Prank");
    // A null tapFails marks faults that leave the button within reach, such as a label that is
    // cut; the tap must then work although the report complains.
    if (c.tapFails) {
        EXPECT_FALSE(tapped);
        // A tap reported as failed must not have pressed the button all the same.
        EXPECT_EQ(presses, 0);
        EXPECT_NE(driver::lastFailure().find(c.tapFails), std::string::npos) << driver::lastFailure();
    } else {
        EXPECT_TRUE(tapped) << driver::lastFailure();
    }
}

std::shared_ptr<Image> strip() {
    // Four by four pixels of four bytes, all 200. The alpha is 200 as well, so the picture is
    // slightly see-through and must still count as drawn over the button.
    std::vector<uint8_t> px(4 * 4 * 4, 200);
    return Image::fromPixels(4, 4, std::move(px));
}

// The last argument names each test after its entry, so names must differ and hold just letters
// and digits, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(
    Faults, SpoiledScreen,
    ::testing::Values(
        Spoiled{"UnderALabelWithABackground",
                [](LayoutCheckTest& t, View&, Button&) { t.label({0, 310, 320, 35}, "Signed in as DEMO"); },
                "Button \"Send Prank\" (20, 320, 280, 44) is drawn over by Label \"Signed in as DEMO\"",
                "drawn over at (160, 342) by Label \"Signed in as DEMO\""},
        // Taps pass through the image view, but nobody sees the button.
        Spoiled{"UnderAPassThroughImage",
                [](LayoutCheckTest&, View& root, Button&) {
                    auto iv = ImageView::initWithImage(strip());
                    // In the window the strip reaches from 332 to 367 and the button from 320 to
                    // 364, so the centre at 342 is covered while the top 12 points stay visible.
                    iv->setFrame({0, 312, 320, 35});
                    iv->setOutletName("signedInStrip");
                    // Hit testing alone would find the button here; the fault can be seen only by
                    // looking at what is drawn.
                    iv->setUserInteractionEnabled(false);
                    root.addSubview(iv);
                },
                "is drawn over by ImageView (signedInStrip) at (0, 332, 320, 35)", "ImageView (signedInStrip)"},
        Spoiled{"UnderAnInvisibleButtonThatTakesTheTap",
                [](LayoutCheckTest&, View& root, Button&) {
                    // Without a title or background it draws nothing, so the opposite of the image
                    // case: the button is seen, but the tap goes elsewhere.
                    auto hot = Button::buttonWithType(ButtonType::Custom);
                    hot->setFrame({0, 280, 320, 100});
                    hot->setOutletName("hotSpot");
                    root.addSubview(hot);
                },
                "is not reached by a tap at its centre (160, 342): it goes to Button (hotSpot)",
                "covered at (160, 342) by Button (hotSpot)"},
        Spoiled{"UnderTheKeyboard",
                [](LayoutCheckTest&, View& root, Button&) {
                    auto field = TextField::initWithFrame({20, 40, 280, 31});
                    field->setOutletName("phoneTextfield");
                    root.addSubview(field);
                    // Editing brings up the keyboard. This field has no action for its return key,
                    // which is what separates the case from the last test, where the same cover is
                    // allowed.
                    ASSERT_TRUE(driver::tap(field));
                },
                "lies under the on-screen keyboard", "under the on-screen keyboard"},
        Spoiled{"UnderANavigationBar",
                [](LayoutCheckTest&, View& root, Button& b) {
                    auto bar = NavigationBar::initWithFrame({0, 0, 320, 44});
                    root.addSubview(bar);
                    // Now at 30 in the window, with its centre at 30 + 22 = 52, inside the bar
                    // that reaches from 20 to 64.
                    b.setFrame({20, 10, 280, 44});
                },
                "lies under the navigation bar at (0, 20, 320, 44)", "covered at (160, 52) by NavigationBar"},
        Spoiled{"OutsideItsContainer",
                [](LayoutCheckTest&, View& root, Button& b) {
                    auto box = View::initWithFrame({0, 200, 320, 100});
                    root.addSubview(box);
                    // The button moves from the root into the box, so its frame then counts from
                    // the box.
                    box->addSubview(b.shared_from_this());
                    // The box ends at 320 in the window. The button starts at 220 + 80 = 300 and
                    // its centre is at 322, two points past that edge.
                    b.setFrame({20, 80, 280, 44});
                },
                "lies outside its container View at (0, 220, 320, 100)", "covered at (160, 322) by View"},
        Spoiled{"InsideAZeroSizeView",
                [](LayoutCheckTest&, View& root, Button& b) {
                    // The box has no height, but the button at its top keeps its old place in the
                    // window. It looks right, yet no point of it lies within its container.
                    auto box = View::initWithFrame({0, 300, 320, 0});
                    root.addSubview(box);
                    box->addSubview(b.shared_from_this());
                    b.setFrame({20, 0, 280, 44});
                },
                "View (0, 320, 320, 0) has zero size but holds 1 visible subview(s)", "covered at (160, 342) by View"},
        Spoiled{"WithACutLabel",
                [](LayoutCheckTest& t, View&, Button&) {
                    t.label({20, 100, 80, 21}, "Earn Tokens by e-mail");
                },
                "Label \"Earn Tokens by e-mail\" (20, 120, 80, 21) cannot show its text", nullptr},
        Spoiled{"WithALabelThatCannotShrinkEnough",
                [](LayoutCheckTest& t, View&, Button&) {
                    auto l = t.label({20, 100, 40, 21}, "DEMO123456 tokens");
                    // Shrinking is allowed but stops at 10 points, where the text is still wider
                    // than 40. The report must name that limit rather than call the text merely
                    // cut.
                    l->setAdjustsFontSizeToFitWidth(true);
                    l->setMinimumFontSize(10);
                },
                "shrunk to its least size, 10 points", nullptr},
        Spoiled{"WithACutButtonTitle",
                [](LayoutCheckTest&, View&, Button& b) { b.setFrame({20, 300, 60, 44}); },
                "cannot show \"Send Prank\" in 60 points", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LayoutCheckTest, AlertsTakeTheCheckAndTheTapsWhileUp) {
    // The delegate is an empty weak pointer: nobody needs to hear of the choice, as the test asks
    // the driver whether the alert has gone.
    AlertView::initWithTitle("Choose Prank", "Pick a prank first.", std::weak_ptr<AlertViewDelegate>{}, "OK",
                             {"Later"})
        ->show();
    driver::drain();
    // The screen under the alert cannot be touched, so its button is not a fault.
    EXPECT_USABLE();
    // The clean report does not mean that the button can be reached; the tap fails and names the
    // alert as the reason.
    EXPECT_FALSE(driver::tapText("Send Prank"));
    EXPECT_NE(driver::lastFailure().find("is behind AlertView \"Choose Prank\""), std::string::npos);
    EXPECT_TRUE(driver::pressAlertButton("Later"));
    EXPECT_FALSE(driver::currentAlert());
}

// A cover laid over the screen while a picker is up takes every tap beside
// the picker: what lies under it is out of reach on purpose, as under an
// alert; the same clear button without the mark is a fault (above).
TEST_F(LayoutCheckTest, AModalCoverPutsWhatLiesUnderItOutOfReachOnPurpose) {
    auto cover = Button::buttonWithType(ButtonType::Custom);
    cover->setFrame({0, 280, 320, 100});
    // The frame is that of the invisible button in the table above, so this mark alone turns a
    // fault into an intended cover.
    cover->setModalCover(true);
    int dismissed = 0;
    cover->addAction([&](const std::shared_ptr<View>&) { dismissed++; }, ControlEventTouchUpInside);
    root->addSubview(cover);
    driver::drain();
    EXPECT_USABLE();
    EXPECT_FALSE(driver::tapText("Send Prank"));
    EXPECT_EQ(presses, 0);
    // The cover itself must stay within reach, since a tap on it is the way out.
    EXPECT_TRUE(driver::tap(cover)) << driver::lastFailure();
    EXPECT_EQ(dismissed, 1);
}

}  // namespace

namespace {

// A keyboard the user can put away (here its return key ends the edit) may
// cover the rest of the screen, never the field being edited.
TEST_F(LayoutCheckTest, AKeyboardThatCanBePutAwayHidesOnlyWhatItMay) {
    auto field = TextField::initWithFrame({20, 40, 280, 31});
    field->setOutletName("phoneTextfield");
    // The handler does nothing; that it is registered for this event is what tells the check that
    // the return key ends the edit.
    field->addAction([](const std::shared_ptr<View>&) {}, ControlEventEditingDidEndOnExit);
    root->addSubview(field);
    ASSERT_TRUE(driver::tap(field));
    EXPECT_USABLE();
    EXPECT_FALSE(driver::tapText("Send Prank")) << "still out of a finger's reach";
    // Moved while still being edited. At 420 in the window the field itself is now under the
    // keyboard, which stays a fault however the keyboard can be put away.
    field->setFrame({20, 400, 280, 31});
    EXPECT_NE(driver::usabilityReport().find("TextField (phoneTextfield) (20, 420, 280, 31) lies under the on-screen keyboard"),
              std::string::npos)
        << driver::usabilityReport();
}

}  // namespace
