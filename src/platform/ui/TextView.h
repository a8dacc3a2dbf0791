// A scrolling, multi-line text area; editable ones take typing like a text field.
#pragma once

#include "platform/ui/Font.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"

namespace jc {

class TextView;

// The defaults agree to everything and ignore the notices, so a delegate overrides only what it
// needs. The should calls come before the change of state and can stop it; the did calls come
// after it.
class TextViewDelegate {
public:
    virtual ~TextViewDelegate() = default;
    virtual bool textViewShouldBeginEditing(const std::shared_ptr<TextView>&) { return true; }
    virtual void textViewDidBeginEditing(const std::shared_ptr<TextView>&) {}
    virtual bool textViewShouldEndEditing(const std::shared_ptr<TextView>&) { return true; }
    virtual void textViewDidEndEditing(const std::shared_ptr<TextView>&) {}
    // The range counts bytes in the text as it is before the change. Deleting passes an empty
    // replacement, typing an empty range at the end.
    virtual bool textViewShouldChangeTextInRangeReplacementText(const std::shared_ptr<TextView>&, TextRange,
                                                                const std::string&) {
        return true;
    }
    // Sent for typed changes only; setText does not call it.
    virtual void textViewDidChange(const std::shared_ptr<TextView>&) {}
};

class TextView : public ScrollView {
public:
    static std::shared_ptr<TextView> create();
    static std::shared_ptr<TextView> initWithFrame(Rect frame);
    std::string className() const override { return "TextView"; }

    const std::string& text() const { return m_text; }
    void setText(std::string text);
    Font font() const { return m_font; }
    void setFont(Font f);
    Color textColor() const { return m_textColor; }
    void setTextColor(Color c);
    TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(TextAlignment a);
    bool isEditable() const { return m_editable; }
    void setEditable(bool on);
    KeyboardType keyboardType() const { return m_keyboard; }
    void setKeyboardType(KeyboardType k) { m_keyboard = k; }
    ReturnKeyType returnKeyType() const { return m_returnKey; }
    void setReturnKeyType(ReturnKeyType r) { m_returnKey = r; }

    // Null once the delegate is gone, so each caller tests the result before using it.
    std::shared_ptr<TextViewDelegate> textViewDelegate() const { return m_delegate.lock(); }
    void setTextViewDelegate(std::weak_ptr<TextViewDelegate> d) { m_delegate = std::move(d); }

    bool isEditing() const { return m_editing; }
    bool canBecomeFirstResponder() const override { return m_editable; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool insertText(const std::string& s);
    bool deleteBackward();

    // A read-only view answers no, and becomeFirstResponder checks m_editable again for calls from
    // code.
    bool beginTracking(Point) override { return m_editable; }
    void endTracking(Point, bool inside) override;

    // The text's lines at the view's width, for painting.
    std::vector<std::string> displayLines() const;

protected:
    TextView();

private:
    // The one path for typed changes; false when not editing, out of range or refused.
    bool replace(TextRange r, const std::string& with);
    void updateContentSize();
    // Needs an existing shared owner, which create provides; it cannot be used in the constructor.
    std::shared_ptr<TextView> self() { return std::static_pointer_cast<TextView>(shared_from_this()); }

    std::string m_text;
    Font m_font = Font::systemFontOfSize(17);
    Color m_textColor = Color::black();
    TextAlignment m_alignment = TextAlignment::Left;
    bool m_editable = true;
    // Set once first responder status is gained and cleared once should-end has agreed.
    bool m_editing = false;
    KeyboardType m_keyboard = KeyboardType::Default;
    ReturnKeyType m_returnKey = ReturnKeyType::Default;
    // Weak, so a delegate that owns the view does not form a cycle with it.
    std::weak_ptr<TextViewDelegate> m_delegate;
};

}  // namespace jc
