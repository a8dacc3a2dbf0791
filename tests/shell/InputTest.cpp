/*
 * Drives the screen widget with made-up mouse, key and editor input and checks what the model's
 * controls make of it. A test adds views to the fixture's window, calls makeScreen, then clicks or
 * drags in points, which the fixture turns into Qt events for the widget. Text goes both ways:
 * typing in the native line edit changes the field, and a change made in the model is looked for
 * in the line edit after modelChanged. makeScreen has to come before the first click, because the
 * click helpers use the screen without creating it.
 */
#include <QLineEdit>

#include "ScreenFixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "shell/NativeTextEditor.h"

namespace jc::shell::testing {
namespace {

using InputTest = ScreenFixture;

TEST_F(InputTest, AClickAtAControlsPointFiresItsActionAtAnyScale) {
    // Clicks are given in points and converted for the widget, so the same numbers have to hit the
    // button at both scales.
    for (double scale : {1.0, 2.0}) {
        auto button = Button::buttonWithType(ButtonType::RoundedRect);
        button->setFrame({100, 300, 120, 40});
        button->setTitleForState("Send", ControlStateNormal);
        int fired = 0;
        button->addAction([&](const std::shared_ptr<View>&) { ++fired; }, ControlEventTouchUpInside);
        window->addSubview(button);
        makeScreen(scale);
        click({160, 320});
        EXPECT_EQ(fired, 1) << "scale " << scale;
        // The button spans x 100 to 220 and y 300 to 340, so these two clicks miss it by 20 and 10
        // points.
        click({160, 360});  // below the button
        click({90, 320});   // left of it
        EXPECT_EQ(fired, 1) << "scale " << scale;
        // The window outlives this pass. A button left in it would share its frame with the next
        // one, and its action refers to a counter that is gone.
        button->removeFromSuperview();
    }
}

TEST_F(InputTest, APressDraggedOffAControlDoesNotFireIt) {
    auto button = Button::buttonWithType(ButtonType::RoundedRect);
    button->setFrame({100, 300, 120, 40});
    int fired = 0;
    button->addAction([&](const std::shared_ptr<View>&) { ++fired; }, ControlEventTouchUpInside);
    window->addSubview(button);
    makeScreen();
    // With the default 8 steps each move is 12.5 points, so the second one, at y 345, is already
    // below the button's edge at 340.
    drag({160, 320}, {160, 420});
    EXPECT_EQ(fired, 0);
    EXPECT_FALSE(button->isHighlighted());
}

// Refuses letters and, like the live formatter, rewrites the text later.
class DigitsOnly : public TextFieldDelegate {
public:
    // Only the first character is tested. An empty replacement is a deletion and passes, and the
    // cast keeps bytes above 127 from reaching isdigit as negative values, which is undefined.
    bool textFieldShouldChangeCharactersInRangeReplacementString(const std::shared_ptr<TextField>&, TextRange,
                                                                 const std::string& s) override {
        return s.empty() || std::isdigit(static_cast<unsigned char>(s[0]));
    }
};

TEST_F(InputTest, TypingReachesTheModelsFieldAndTheModelsRewriteReachesTheNativeField) {
    auto field = TextField::initWithFrame({20, 100, 280, 31});
    field->setBorderStyle(TextBorderStyle::RoundedRect);
    auto delegate = std::make_shared<DigitsOnly>();
    field->setDelegate(delegate);
    std::vector<std::string> changes;
    field->addAction([&](const std::shared_ptr<View>&) { changes.push_back(field->text()); },
                     ControlEventEditingChanged);
    window->addSubview(field);
    auto& s = makeScreen(2.0);
    QLineEdit* edit = s.editor().lineEdit();
    EXPECT_FALSE(edit->isVisible());

    click({160, 115});
    ASSERT_TRUE(field->isEditing());
    ASSERT_TRUE(edit->isVisible());
    // The editor lies over the field's text area, in pixels of the screen.
    QRect g = edit->geometry();
    // The field's middle is (160, 115.5) in points, which is (320, 231) in pixels at scale 2.
    EXPECT_NEAR(g.center().x(), 320, 20);
    EXPECT_NEAR(g.center().y(), 230, 4);

    s.editor().typeText("55a5");
    EXPECT_EQ(field->text(), "555");
    EXPECT_EQ(edit->text(), "555") << "the refused letter stays in the native field";
    // The refused "a" must not report a change, so four typed characters leave three entries.
    EXPECT_EQ(changes, (std::vector<std::string>{"5", "55", "555"}));

    // The native field's backspace deletes in the model.
    s.editor().replaceText("55");
    EXPECT_EQ(field->text(), "55");

    // The model rewrites the text (the formatter's timer): the native field follows.
    field->setText("(55) ");
    s.modelChanged();
    EXPECT_EQ(edit->text(), "(55) ");
    s.editor().typeText("1");
    // The digit has to join the rewritten text, not the "55" that the field held before.
    EXPECT_EQ(field->text(), "(55) 1");

    // Ending the edit in the model takes the editor away.
    field->resignFirstResponder();
    s.modelChanged();
    EXPECT_FALSE(edit->isVisible());
}

TEST_F(InputTest, ReturnInTheNativeFieldIsTheModelsReturnKey) {
    auto field = TextField::initWithFrame({20, 100, 280, 31});
    int returns = 0;
    field->addAction([&](const std::shared_ptr<View>&) { ++returns; }, ControlEventEditingDidEndOnExit);
    window->addSubview(field);
    auto& s = makeScreen();
    click({160, 115});
    ASSERT_TRUE(s.editor().lineEdit()->isVisible());
    // No events are processed between the signal and the checks, so the handling has to be
    // complete when emit returns.
    emit s.editor().lineEdit()->returnPressed();
    EXPECT_EQ(returns, 1);
    EXPECT_FALSE(field->isEditing());
    EXPECT_FALSE(s.editor().lineEdit()->isVisible());
}

}  // namespace
}  // namespace jc::shell::testing

namespace jc::shell::testing {
namespace {

TEST_F(InputTest, TheOnScreenKeyboardShowsWhileEditingAndItsKeysType) {
    auto field = TextField::initWithFrame({20, 100, 280, 31});
    field->setKeyboardType(KeyboardType::PhonePad);
    window->addSubview(field);
    auto& s = makeScreen();
    // The keyboard fills the bottom of the 320 x 480 screen: 264 + 216 = 480.
    QRect keyboard(0, 264, 320, 216);
    EXPECT_EQ(inkPixels(shot(), keyboard, Qt::white), 0);
    click({160, 115});
    ASSERT_TRUE(s.keyboardShown());
    EXPECT_GT(inkPixels(shot(), keyboard, Qt::white), 3000) << "no keys painted";
    // The pad is three keys wide and four high: "5" in the middle of the second row.
    click({160, 264 + 54 + 27});
    // A row is 216 / 4 = 54 points high and 27 reaches its middle, so the fourth row is hit at y
    // 264 + 162 + 27 = 453.
    click({160, 264 + 54 * 3 + 27});  // "0"
    EXPECT_EQ(field->text(), "50");
    EXPECT_EQ(s.editor().lineEdit()->text(), "50");
    // A column is about 106.7 points wide, which puts the middle of the third one near x 266.
    click({266, 264 + 54 * 3 + 27});  // backspace
    EXPECT_EQ(field->text(), "5");
    field->resignFirstResponder();
    s.modelChanged();
    EXPECT_FALSE(s.keyboardShown());
}

}  // namespace
}  // namespace jc::shell::testing

#include <QKeyEvent>

#include "platform/ui/TextView.h"

namespace jc::shell::testing {
namespace {

TEST_F(InputTest, TheReturnKeyReadsWhatTheEditedFieldAsksFor) {
    auto field = TextField::initWithFrame({20, 100, 280, 31});
    window->addSubview(field);
    auto& s = makeScreen();
    click({160, 115});
    ASSERT_TRUE(s.keyboardShown());
    // Asks the window for its types on each call, so a change to the edited field shows without
    // another click. "(none)" makes a missing Return key fail the comparison with a readable
    // value.
    auto returnLabel = [&] {
        for (auto& k : s.keyboard().keys(window->keyboardType(), window->returnKeyType()))
            if (k.kind == KeyboardPanel::Key::Return)
                return k.label.toStdString();
        return std::string("(none)");
    };
    EXPECT_EQ(returnLabel(), "return");
    const std::pair<ReturnKeyType, const char*> cases[] = {
        {ReturnKeyType::Go, "Go"}, {ReturnKeyType::Done, "Done"}, {ReturnKeyType::Next, "Next"},
        {ReturnKeyType::Search, "Search"}, {ReturnKeyType::Send, "Send"}};
    for (auto [type, label] : cases) {
        field->setReturnKeyType(type);
        EXPECT_EQ(returnLabel(), label);
    }
    // What is painted follows: a "Done" key shows more ink than "Go".
    QRect key(242, 264 + 174, 76, 38);
    // Pixels close to the grey passed below are not counted. Anything else in the rectangle counts
    // in both shots, so the difference comes from the label.
    field->setReturnKeyType(ReturnKeyType::Go);
    int go = inkPixels(shot(), key, QColor(170, 176, 186));
    field->setReturnKeyType(ReturnKeyType::Done);
    int done = inkPixels(shot(), key, QColor(170, 176, 186));
    EXPECT_GT(done, go);
}

TEST_F(InputTest, KeysTypeIntoAnEditedTextView) {
    auto text = TextView::initWithFrame({20, 60, 280, 120});
    window->addSubview(text);
    auto& s = makeScreen();
    click({160, 100});
    ASSERT_TRUE(text->isEditing());
    // Sends the key to the screen widget itself, not to a native editor; sendEvent delivers it
    // before returning, so the event can live on the stack.
    auto press = [&](int key, const QString& chars) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, chars);
        QApplication::sendEvent(&s, &e);
    };
    press(Qt::Key_H, "h");
    press(Qt::Key_I, "i");
    press(Qt::Key_Return, "\r");
    press(Qt::Key_X, "x");
    // Backspace carries no characters, so the key code alone has to remove the "x". Return came as
    // "\r" but is stored as "\n".
    press(Qt::Key_Backspace, "");
    EXPECT_EQ(text->text(), "hi\n");
}

}  // namespace
}  // namespace jc::shell::testing
