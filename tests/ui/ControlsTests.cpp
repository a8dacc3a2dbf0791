/*
 * Drives the controls through a window by touches at points, as a user would, and checks the
 * resulting events, geometry and text layout. Most tests connect a control to a Screen or Cards
 * object, whose log then shows which actions and delegate calls came and in what order. The clock
 * is manual, so the one animated scroll can be stopped halfway and looked at. The last tests
 * measure text, where expected values are derived from the font's own line height and widths
 * instead of fixed pixels.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Toolbar.h"

using namespace jc;

namespace {

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        RunLoop::main().reset(std::make_shared<ManualClock>());
        Application::shared().resetForTests();
        window = Window::create();
        window->makeKeyAndVisible();
    }
    std::shared_ptr<Window> window;
};

// Target actions and delegate calls go into one log, so their order relative to each other can be
// checked. allowChange is the answer given to the field before each edit.
struct Screen : std::enable_shared_from_this<Screen>, TextFieldDelegate {
    std::vector<std::string> log;
    bool allowChange = true;
    void pressed() { log.push_back("pressed"); }
    void sender(const std::shared_ptr<Button>& b) { log.push_back("sender:" + b->currentTitle().value_or("")); }
    void entered(const std::shared_ptr<TextField>&) { log.push_back("action:begin"); }
    void exited(const std::shared_ptr<TextField>&) { log.push_back("action:end"); }
    void changed() { log.push_back("changed"); }
    void textFieldDidBeginEditing(const std::shared_ptr<TextField>&) override { log.push_back("delegate:begin"); }
    void textFieldDidEndEditing(const std::shared_ptr<TextField>&) override { log.push_back("delegate:end"); }
    bool textFieldShouldChangeCharactersInRangeReplacementString(const std::shared_ptr<TextField>&, TextRange,
                                                                 const std::string&) override {
        return allowChange;
    }
    bool textFieldShouldReturn(const std::shared_ptr<TextField>&) override {
        log.push_back("return");
        return false;
    }
};

TEST_F(ControlsTest, TapAtAPointSendsTouchUpInsideToTheControlUnderIt) {
    auto screen = std::make_shared<Screen>();
    auto b = Button::buttonWithType(ButtonType::RoundedRect);
    b->setFrame({10, 10, 100, 40});
    b->setTitleForState("Send", ControlStateNormal);
    b->addTarget(screen, &Screen::pressed, ControlEventTouchUpInside);
    // Both actions hang on the same event and run in the order they were added.
    b->addTarget(screen, &Screen::sender, ControlEventTouchUpInside);
    window->addSubview(b);
    EXPECT_TRUE(window->tap({50, 30}));
    EXPECT_EQ(screen->log, (std::vector<std::string>{"pressed", "sender:Send"}));
    // A release outside, a disabled button and a dead target do nothing.
    window->touchDown({50, 30});
    // The button covers x 10 to 110 and y 10 to 50, so this release lies outside and the press
    // must not count.
    window->touchUp({300, 300});
    b->setEnabled(false);
    window->tap({50, 30});
    EXPECT_EQ(screen->log.size(), 2u);
    b->setEnabled(true);
    screen.reset();
    // No expectation follows this tap: the check is that it returns without a crash.
    window->tap({50, 30});
}

TEST_F(ControlsTest, ButtonStatesFallBackToNormal) {
    auto b = Button::create();
    b->setTitleForState("Off", ControlStateNormal);
    b->setTitleForState("On", ControlStateSelected);
    EXPECT_EQ(b->currentTitle(), "Off");
    b->setSelected(true);
    EXPECT_EQ(b->currentTitle(), "On");
    // No title is set for the highlighted state, and a button that is both selected and
    // highlighted keeps the selected title.
    b->setHighlighted(true);
    EXPECT_EQ(b->currentTitle(), "On");
    // A state without a title of its own takes the normal one, even while the button is selected.
    EXPECT_EQ(b->titleForState(ControlStateDisabled), "Off");
}

TEST_F(ControlsTest, TextFieldEditingEventsComeInOrderAndTypingAsksTheDelegate) {
    auto screen = std::make_shared<Screen>();
    auto f = TextField::initWithFrame({10, 100, 200, 30});
    auto other = TextField::initWithFrame({10, 200, 200, 30});
    f->setDelegate(screen);
    f->addTarget(screen, &Screen::entered, ControlEventEditingDidBegin);
    f->addTarget(screen, &Screen::exited, ControlEventEditingDidEnd);
    f->addTarget(screen, &Screen::changed, ControlEventEditingChanged);
    window->addSubview(f);
    window->addSubview(other);
    EXPECT_FALSE(f->insertText("5"));  // not editing yet
    // The field covers y 100 to 130, so this tap lands in it and starts editing.
    window->tap({20, 110});
    EXPECT_TRUE(f->isFirstResponder());
    EXPECT_TRUE(window->isKeyboardVisible());
    EXPECT_TRUE(f->insertText("5"));
    EXPECT_TRUE(f->insertText("55"));
    EXPECT_TRUE(f->deleteBackward());
    // "5" and then "55" make "555", and one deletion leaves "55". Each of these three edits sends
    // one "changed".
    EXPECT_EQ(f->text(), "55");
    screen->allowChange = false;
    // A refusal by the delegate leaves the text as it was and adds no "changed" to the log.
    EXPECT_FALSE(f->insertText("9"));
    EXPECT_EQ(f->text(), "55");
    f->pressReturn();
    EXPECT_TRUE(f->isEditing());  // nothing wired to did-end-on-exit
    // Only one field can be first responder, so giving it to the other ends editing here.
    other->becomeFirstResponder();
    EXPECT_FALSE(f->isEditing());
    // At both ends of editing the delegate hears first and the target action follows. "return"
    // stands between them because pressing return did not end the editing.
    EXPECT_EQ(screen->log, (std::vector<std::string>{"delegate:begin", "action:begin", "changed", "changed", "changed",
                                                     "return", "delegate:end", "action:end"}));
    // Setting the text from code sends nothing; leaving the window resigns.
    f->setText("x");
    other->removeFromSuperview();
    EXPECT_EQ(window->firstResponder(), nullptr);
    EXPECT_FALSE(window->isKeyboardVisible());
}

TEST_F(ControlsTest, RightViewSitsInTheFieldAndShowsByItsMode) {
    auto view = View::initWithFrame({0, 0, 320, 460});
    auto f = TextField::initWithFrame({10, 100, 200, 40});
    auto button = Button::initWithFrame({90, 90, 40, 40});
    view->addSubview(f);
    view->addSubview(button);
    // The button already sits in another view, so setting it must move it into the field, not just
    // refer to it.
    f->setRightView(button);
    EXPECT_EQ(button->superview(), f);
    // Its own origin of (90, 90) is dropped: the right edge is aligned, 200 - 40 = 160.
    EXPECT_EQ(button->frame(), (Rect{160, 0, 40, 40}));
    // Until a mode is set the right view stays hidden.
    EXPECT_TRUE(button->isHidden());
    f->setRightViewMode(TextFieldViewMode::Always);
    EXPECT_FALSE(button->isHidden());
}

TEST_F(ControlsTest, SwitchAndSegmentsReportValueChanges) {
    auto screen = std::make_shared<Screen>();
    auto s = Switch::initWithFrame({0, 0, 10, 10});
    // The switch has a fixed size and ignores the 10 by 10 it was given.
    EXPECT_EQ(s->frame().size(), (Size{94, 27}));
    s->addTarget(screen, &Screen::changed, ControlEventValueChanged);
    window->addSubview(s);
    window->tap({5, 5});
    EXPECT_TRUE(s->isOn());
    auto seg = SegmentedControl::initWithItems({"Popular", "New"});
    seg->setFrame({0, 100, 200, 30});
    seg->setSelectedSegmentIndex(0);
    seg->addTarget(screen, &Screen::changed, ControlEventValueChanged);
    window->addSubview(seg);
    // Two segments share a width of 200, so x 150 lies in the second one.
    window->tap({150, 110});
    EXPECT_EQ(seg->selectedSegmentIndex(), 1);
    window->tap({150, 110});  // same segment: no change
    // One change came from the switch and one from the segments.
    EXPECT_EQ(screen->log.size(), 2u);
}

TEST_F(ControlsTest, ScrollRectToVisibleMovesAsLittleAsNeededWithinTheContent) {
    auto sv = ScrollView::initWithFrame({0, 0, 320, 412});
    sv->setContentSize({320, 770});
    // The view is 412 high and the content 770, so the offset can reach 770 - 412 = 358. In the
    // second row the rectangle ends at 550, and 550 - 412 = 138 just brings its bottom into view.
    // In the third the view shows 340 to 752, which already holds 358 to 730, so nothing moves.
    struct Cases {
        Point start;
        Rect rect;
        Point expected;
    } cases[] = {
        {{0, 0}, {0, 100, 320, 50}, {0, 0}},       // already visible
        {{0, 0}, {0, 500, 320, 50}, {0, 138}},     // bottom edge comes into view
        {{0, 340}, {0, 358, 320, 372}, {0, 340}},  // visible at 340
        {{0, 200}, {0, 100, 320, 50}, {0, 100}},   // above: top edge
        {{0, 0}, {0, 700, 320, 372}, {0, 358}},    // clamped to the content
    };
    for (auto& c : cases) {
        sv->setContentOffset(c.start);
        sv->scrollRectToVisible(c.rect, false);
        EXPECT_EQ(sv->contentOffset(), c.expected) << c.rect.y;
    }
    sv->setContentOffset({0, 0});
    sv->scrollRectToVisible({0, 500, 320, 50}, true);
    // The animated scroll must be under way at 0.15 seconds and finished by 0.35, at the same
    // offset as the unanimated one.
    RunLoop::main().advance(0.15);
    EXPECT_GT(sv->contentOffset().y, 0);
    EXPECT_LT(sv->contentOffset().y, 138);
    RunLoop::main().advance(0.2);
    EXPECT_EQ(sv->contentOffset(), (Point{0, 138}));
}

TEST_F(ControlsTest, DraggingScrollsInsteadOfTappingTheControlUnderTheFinger) {
    auto screen = std::make_shared<Screen>();
    auto sv = ScrollView::initWithFrame({0, 0, 320, 400});
    sv->setContentSize({320, 1000});
    auto b = Button::initWithFrame({0, 0, 320, 100});
    b->addTarget(screen, &Screen::pressed, ControlEventTouchUpInside);
    sv->addSubview(b);
    window->addSubview(sv);
    // The finger goes from y 50 to y 10, so the content scrolls by 40. At the release it is still
    // over the button, which has moved along with it, yet the drag must have cancelled the press.
    window->touchDown({100, 50});
    window->touchMoved({100, 30});
    window->touchMoved({100, 10});
    window->touchUp({100, 10});
    EXPECT_EQ(sv->contentOffset(), (Point{0, 40}));
    EXPECT_TRUE(screen->log.empty());
    // The content moved with the offset.
    EXPECT_EQ(window->hitTest({100, 50}), b);
    // At offset 40 the button covers window y -40 to 60, so 50 hits it while 70 falls on the
    // scroll view behind it.
    EXPECT_EQ(window->hitTest({100, 70}), sv);
}

// Component 0 has 3 rows and component 1 has 12. Titles have the form "component:row", so a label
// shows which cell it belongs to.
struct Cards : PickerViewDataSource, PickerViewDelegate {
    std::vector<int> picked;
    int numberOfComponentsInPickerView(const std::shared_ptr<PickerView>&) override { return 2; }
    int pickerViewNumberOfRowsInComponent(const std::shared_ptr<PickerView>&, int c) override { return c ? 12 : 3; }
    std::optional<std::string> pickerViewTitleForRowForComponent(const std::shared_ptr<PickerView>&, int r,
                                                                 int c) override {
        return std::to_string(c) + ":" + std::to_string(r);
    }
    void pickerViewDidSelectRowInComponent(const std::shared_ptr<PickerView>&, int r, int) override {
        picked.push_back(r);
    }
};

TEST_F(ControlsTest, PickerShowsRowsAroundTheSelectionAndReportsTaps) {
    auto cards = std::make_shared<Cards>();
    auto p = PickerView::initWithFrame({0, 264, 320, 0});
    p->setDataSource(cards);
    p->setDelegate(cards);
    window->addSubview(p);
    p->reloadAllComponents();
    EXPECT_EQ(p->selectedRowInComponent(1), 0);
    // Selecting from code does not notify the delegate, so picked stays empty until the tap below.
    p->selectRow(5, 1);
    EXPECT_TRUE(cards->picked.empty());
    // Row 6 is next to the selected row 5, so it is on show and has a view that can be tapped.
    auto row = std::dynamic_pointer_cast<Label>(p->viewForRowForComponent(6, 1));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->text(), "1:6");
    // Converting to a null view gives the point in the coordinates that the tap uses.
    Rect f = row->convertRectToView(row->bounds(), nullptr);
    window->tap({f.midX(), f.midY()});
    EXPECT_EQ(p->selectedRowInComponent(1), 6);
    EXPECT_EQ(cards->picked, std::vector<int>{6});
}

TEST_F(ControlsTest, ToolbarItemsBecomeButtonsThatCallTheirActions) {
    auto screen = std::make_shared<Screen>();
    auto tb = Toolbar::initWithFrame({0, 416, 320, 44});
    auto flex = BarButtonItem::initWithBarButtonSystemItem(BarButtonSystemItem::FlexibleSpace);
    auto done = BarButtonItem::initWithTitle("done", BarButtonItemStyle::Plain,
                                             BarButtonItem::action(screen, &Screen::pressed));
    tb->setItems({flex, done});
    window->addSubview(tb);
    auto v = tb->viewForItem(done);
    ASSERT_TRUE(v);
    // The flexible space before the item takes up the spare width and pushes it towards the right
    // end of the 320 wide bar.
    EXPECT_GT(v->frame().x, 200);
    Rect f = v->convertRectToView(v->bounds(), nullptr);
    window->tap({f.midX(), f.midY()});
    EXPECT_EQ(screen->log, std::vector<std::string>{"pressed"});
}

TEST_F(ControlsTest, TextMeasurementWrapsWordsInTheBundledFont) {
    Font f = Font::systemFontOfSize(16);
    double line = f.lineHeight();
    EXPECT_GT(line, 16);
    EXPECT_LT(line, 22);
    Size one = text::sizeWithFontConstrainedToSize("Short comment", f, {300, 20000});
    // Measured heights are rounded up to whole units, so the expected line height is rounded up
    // too.
    EXPECT_EQ(one.height, std::ceil(line));
    EXPECT_LT(one.width, 300);
    std::string longText;
    for (int i = 0; i < 40; i++)
        longText += "words ";
    Size many = text::sizeWithFontConstrainedToSize(longText, f, {300, 20000});
    // The measured height was rounded up, so the quotient may lie slightly above a whole number;
    // rounding gives the line count.
    int lines = int(std::round(many.height / line));
    EXPECT_GE(lines, 3);
    EXPECT_LE(many.width, 300);
    // The box's height limits the lines counted.
    Size capped = text::sizeWithFontConstrainedToSize(longText, f, {300, line * 2});
    // A box two lines high holds two lines, although the text needs at least three.
    EXPECT_EQ(capped.height, std::ceil(line * 2));
    // Lines as shown: never wider than the box, and each word kept whole.
    auto shown = text::layoutLines(longText, f, 300, LineBreakMode::WordWrap, 0);
    // Layout and measurement must break the text at the same places, or a box sized by one would
    // not fit the other.
    EXPECT_EQ(int(shown.size()), lines);
    for (auto& l : shown) {
        EXPECT_LE(text::widthOf(l, f), 300);
        // The line must begin and end with a whole "words", so no word is split and no space is
        // left at either end.
        EXPECT_EQ(l.rfind("words", 0), 0u);
        EXPECT_EQ(l.substr(l.size() - 5), "words");
    }
    EXPECT_GT(text::widthOf("WWW", Font::boldSystemFontOfSize(16)), text::widthOf("iii", f));
    // Empty text has no height either, not that of one blank line.
    EXPECT_EQ(text::sizeWithFont("", f), (Size{0, 0}));
}

TEST_F(ControlsTest, LabelTruncatesToItsLines) {
    auto l = Label::initWithFrame({0, 0, 100, 20});
    l->setText("A rather long title for a small label");
    auto lines = l->displayLines();
    ASSERT_EQ(lines.size(), 1u);
    // The bytes searched for are the mark that a cut line carries. The cut line, mark included,
    // must still fit the width of 100.
    EXPECT_NE(lines[0].find("\xE2\x80\xA6"), std::string::npos);
    EXPECT_LE(text::widthOf(lines[0], l->font()), 100);
    // Shrinking to fit stops at the minimum size.
    l->setAdjustsFontSizeToFitWidth(true);
    l->setMinimumFontSize(10);
    // Even at 10 points the long title is too wide, so the size stops at the minimum.
    EXPECT_EQ(l->displayFont().pointSize, 10);
    l->setText("Hi");
    // The size is worked out anew for each text: a short one goes back to the full 17 points.
    EXPECT_EQ(l->displayFont().pointSize, 17);

    // A label of several lines wraps its words and cuts only its last line.
    auto para = Label::initWithFrame({0, 0, 120, 60});
    para->setFont(Font::systemFontOfSize(14));
    para->setNumberOfLines(3);
    para->setText("Complete offers to earn free tokens.");
    auto wrapped = para->displayLines();
    // This text needs more than one line but fits in the three allowed, so no line may carry the
    // mark.
    ASSERT_GT(wrapped.size(), 1u);
    for (auto& line : wrapped) {
        EXPECT_LE(text::widthOf(line, para->font()), 120);
        EXPECT_EQ(line.find("\xE2\x80\xA6"), std::string::npos) << line;
    }
    para->setText("Register your address, then complete offers on the wall to earn a great many free tokens.");
    wrapped = para->displayLines();
    // The longer text would need more than three lines, so the limit applies and the last line
    // shows the cut.
    ASSERT_EQ(wrapped.size(), 3u);
    EXPECT_NE(wrapped.back().find("\xE2\x80\xA6"), std::string::npos);
}

}  // namespace
