// A one-line text field. A tap (or becomeFirstResponder) starts editing and
// brings up the keyboard; typed text arrives through insertText and
// deleteBackward (the presenter's key presses, the test driver's typing),
// each asking the delegate first and then sending editing-changed. Setting
// the text from code sends no event.
//
// Callback order: beginning, the delegate's should-begin, then did-begin,
// then the editing-did-begin actions; ending, should-end, did-end, then the
// editing-did-end actions. Return asks should-return, then sends
// editing-did-end-on-exit, and ends editing when that event has actions.
#pragma once

#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Window.h"

namespace jc {

class TextField;

enum class TextBorderStyle { None, Line, Bezel, RoundedRect };
enum class TextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };
enum class TextAutocapitalizationType { None, Words, Sentences, AllCharacters };
enum class TextAutocorrectionType { Default, No, Yes };

// A byte range of the UTF-8 text.
struct TextRange {
    size_t location = 0;
    size_t length = 0;
};

class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(const std::shared_ptr<TextField>&) { return true; }
    virtual void textFieldDidBeginEditing(const std::shared_ptr<TextField>&) {}
    virtual bool textFieldShouldEndEditing(const std::shared_ptr<TextField>&) { return true; }
    virtual void textFieldDidEndEditing(const std::shared_ptr<TextField>&) {}
    virtual bool textFieldShouldChangeCharactersInRangeReplacementString(const std::shared_ptr<TextField>&,
                                                                         TextRange, const std::string&) {
        return true;
    }
    virtual bool textFieldShouldClear(const std::shared_ptr<TextField>&) { return true; }
    virtual bool textFieldShouldReturn(const std::shared_ptr<TextField>&) { return true; }
};

class TextField : public Control {
public:
    static std::shared_ptr<TextField> create();
    static std::shared_ptr<TextField> initWithFrame(Rect frame);
    std::string className() const override { return "TextField"; }

    const std::string& text() const { return m_text; }
    void setText(std::string text);
    const std::string& placeholder() const { return m_placeholder; }
    void setPlaceholder(std::string p);
    Font font() const { return m_font; }
    void setFont(Font f);
    Color textColor() const { return m_textColor; }
    void setTextColor(Color c);
    TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(TextAlignment a);
    TextBorderStyle borderStyle() const { return m_border; }
    void setBorderStyle(TextBorderStyle s);
    std::shared_ptr<Image> background() const { return m_background; }
    void setBackground(std::shared_ptr<Image> image);
    TextFieldViewMode clearButtonMode() const { return m_clearMode; }
    void setClearButtonMode(TextFieldViewMode m);
    bool clearsOnBeginEditing() const { return m_clearsOnBegin; }
    void setClearsOnBeginEditing(bool on) { m_clearsOnBegin = on; }
    bool isSecureTextEntry() const { return m_secure; }
    void setSecureTextEntry(bool on);
    KeyboardType keyboardType() const { return m_keyboard; }
    void setKeyboardType(KeyboardType k) { m_keyboard = k; }
    ReturnKeyType returnKeyType() const { return m_returnKey; }
    void setReturnKeyType(ReturnKeyType r) { m_returnKey = r; }
    TextAutocapitalizationType autocapitalizationType() const { return m_autocap; }
    void setAutocapitalizationType(TextAutocapitalizationType t) { m_autocap = t; }
    TextAutocorrectionType autocorrectionType() const { return m_autocorrect; }
    void setAutocorrectionType(TextAutocorrectionType t) { m_autocorrect = t; }

    // Views inside the field at its left and right edge, shown by their modes
    // (never, by default).
    std::shared_ptr<View> leftView() const { return m_leftView; }
    void setLeftView(std::shared_ptr<View> v);
    TextFieldViewMode leftViewMode() const { return m_leftMode; }
    void setLeftViewMode(TextFieldViewMode m);
    std::shared_ptr<View> rightView() const { return m_rightView; }
    void setRightView(std::shared_ptr<View> v);
    TextFieldViewMode rightViewMode() const { return m_rightMode; }
    void setRightViewMode(TextFieldViewMode m);

    std::shared_ptr<TextFieldDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<TextFieldDelegate> d) { m_delegate = std::move(d); }

    bool isEditing() const { return m_editing; }
    bool canBecomeFirstResponder() const override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    // Typing while editing, at the end of the text. Each asks the delegate,
    // changes the text and sends editing-changed; false when refused or not editing.
    bool insertText(const std::string& s);
    bool deleteBackward();
    // The return key.
    void pressReturn();
    // The clear button.
    bool clear();

    // Where the text is drawn inside the field (between the side views).
    Rect textRect() const;

protected:
    TextField();
    void didTapInside(Point) override;
    void layoutSubviews() override;

private:
    bool replace(TextRange r, const std::string& with);
    bool showsByMode(TextFieldViewMode m) const;
    std::shared_ptr<TextField> self() { return std::static_pointer_cast<TextField>(shared_from_this()); }

    std::string m_text;
    std::string m_placeholder;
    Font m_font = Font::systemFontOfSize(17);
    Color m_textColor = Color::black();
    TextAlignment m_alignment = TextAlignment::Left;
    TextBorderStyle m_border = TextBorderStyle::None;
    std::shared_ptr<Image> m_background;
    TextFieldViewMode m_clearMode = TextFieldViewMode::Never;
    bool m_clearsOnBegin = false;
    bool m_secure = false;
    bool m_editing = false;
    KeyboardType m_keyboard = KeyboardType::Default;
    ReturnKeyType m_returnKey = ReturnKeyType::Default;
    TextAutocapitalizationType m_autocap = TextAutocapitalizationType::None;
    TextAutocorrectionType m_autocorrect = TextAutocorrectionType::Default;
    std::shared_ptr<View> m_leftView, m_rightView;
    TextFieldViewMode m_leftMode = TextFieldViewMode::Never, m_rightMode = TextFieldViewMode::Never;
    std::weak_ptr<TextFieldDelegate> m_delegate;
};

}  // namespace jc
