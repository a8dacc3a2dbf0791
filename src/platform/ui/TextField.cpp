/*
 * Holds a one-line field's text, look and editing state, and turns taps and key presses into
 * changes of the text. A tap leads to becomeFirstResponder, which sets m_editing; insertText and
 * deleteBackward then both go through replace, which refuses while m_editing is false. Most
 * setters store a value and mark the screen changed, but those for the side views lay out at once,
 * because textRect reads the side views' frames. Methods that call the delegate first take a
 * shared pointer to the field, so a callback that drops the last outside reference cannot destroy
 * it midway.
 */
#include "platform/ui/TextField.h"

namespace jc {

TextField::TextField() = default;

std::shared_ptr<TextField> TextField::create() { return std::shared_ptr<TextField>(new TextField()); }

std::shared_ptr<TextField> TextField::initWithFrame(Rect frame) {
    auto f = create();
    f->setFrame(frame);
    return f;
}

void TextField::setText(std::string text) {
    m_text = std::move(text);
    ui::markChanged();
}

void TextField::setPlaceholder(std::string p) {
    m_placeholder = std::move(p);
    ui::markChanged();
}

void TextField::setFont(Font f) {
    m_font = std::move(f);
    ui::markChanged();
}

void TextField::setTextColor(Color c) {
    m_textColor = c;
    ui::markChanged();
}

void TextField::setTextAlignment(TextAlignment a) {
    m_alignment = a;
    ui::markChanged();
}

void TextField::setBorderStyle(TextBorderStyle s) {
    m_border = s;
    ui::markChanged();
}

void TextField::setBackground(std::shared_ptr<Image> image) {
    m_background = std::move(image);
    ui::markChanged();
}

void TextField::setClearButtonMode(TextFieldViewMode m) {
    m_clearMode = m;
    ui::markChanged();
}

void TextField::setSecureTextEntry(bool on) {
    m_secure = on;
    ui::markChanged();
}

void TextField::setLeftView(std::shared_ptr<View> v) {
    // The old side view is removed only if it is still a child of this field. If it has since
    // moved to another parent, removing it would take it out of there.
    if (m_leftView && m_leftView->superview().get() == this)
        m_leftView->removeFromSuperview();
    m_leftView = std::move(v);
    if (m_leftView)
        addSubview(m_leftView);
    setNeedsLayout();
    layoutIfNeeded();
}

void TextField::setRightView(std::shared_ptr<View> v) {
    if (m_rightView && m_rightView->superview().get() == this)
        m_rightView->removeFromSuperview();
    m_rightView = std::move(v);
    if (m_rightView)
        addSubview(m_rightView);
    setNeedsLayout();
    layoutIfNeeded();
}

void TextField::setLeftViewMode(TextFieldViewMode m) {
    m_leftMode = m;
    setNeedsLayout();
    layoutIfNeeded();
}

void TextField::setRightViewMode(TextFieldViewMode m) {
    m_rightMode = m;
    setNeedsLayout();
    layoutIfNeeded();
}

// Layout and textRect both ask this, so a side view that is hidden by its mode also gives up its
// room to the text.
bool TextField::showsByMode(TextFieldViewMode m) const {
    switch (m) {
        case TextFieldViewMode::Never:
            return false;
        case TextFieldViewMode::Always:
            return true;
        case TextFieldViewMode::WhileEditing:
            return m_editing;
        case TextFieldViewMode::UnlessEditing:
            return !m_editing;
    }
    return false;
}

void TextField::layoutSubviews() {
    Rect b = bounds();
    if (m_leftView) {
        Rect f = m_leftView->frame();
        // The side view keeps its own size and is centred vertically: 20 high in a field of 44
        // gives y = 12. setFrameDirect places it at once even inside an animation block.
        m_leftView->setFrameDirect({0, (b.height - f.height) / 2, f.width, f.height});
        m_leftView->setHidden(!showsByMode(m_leftMode));
    }
    if (m_rightView) {
        Rect f = m_rightView->frame();
        m_rightView->setFrameDirect({b.width - f.width, (b.height - f.height) / 2, f.width, f.height});
        m_rightView->setHidden(!showsByMode(m_rightMode));
    }
}

// A side view that shows replaces the border's inset on its side. In a 200 wide bordered field
// with a 30 wide left view showing, left is 30 and right stays 8, so the text gets 162. Side views
// wider than the field give width 0, not a negative one.
Rect TextField::textRect() const {
    Rect b{0, 0, frame().width, frame().height};
    double left = m_border == TextBorderStyle::None ? 0 : 8;
    double right = left;
    if (m_leftView && showsByMode(m_leftMode))
        left = m_leftView->frame().maxX();
    if (m_rightView && showsByMode(m_rightMode))
        right = b.width - m_rightView->frame().x;
    return {left, 0, std::max(0.0, b.width - left - right), b.height};
}

bool TextField::canBecomeFirstResponder() const { return isEnabled(); }

bool TextField::becomeFirstResponder() {
    // A tap in a field already being edited ends here, so it neither repeats the callbacks nor
    // clears the text again.
    if (m_editing && isFirstResponder())
        return true;
    if (!isEnabled() || !window())
        return false;
    auto keep = self();
    if (auto d = delegate(); d && !d->textFieldShouldBeginEditing(keep))
        return false;
    // The base call asks the current first responder to resign and fails if it refuses. By then
    // this field's delegate has already agreed to begin.
    if (!View::becomeFirstResponder())
        return false;
    // The state and the cleared text are set before did-begin, so the delegate sees the field as
    // editing. This clearing sends no editing-changed.
    m_editing = true;
    if (m_clearsOnBegin)
        m_text.clear();
    setNeedsLayout();
    ui::markChanged();
    if (auto d = delegate())
        d->textFieldDidBeginEditing(keep);
    sendActionsForControlEvents(ControlEventEditingDidBegin);
    return true;
}

bool TextField::resignFirstResponder() {
    if (!m_editing) {
        View::resignFirstResponder();
        return true;
    }
    auto keep = self();
    if (auto d = delegate(); d && !d->textFieldShouldEndEditing(keep))
        return false;
    // Cleared before did-end, so a delegate that resigns again from that callback takes the early
    // return above and is not asked twice.
    m_editing = false;
    View::resignFirstResponder();
    setNeedsLayout();
    ui::markChanged();
    if (auto d = delegate())
        d->textFieldDidEndEditing(keep);
    sendActionsForControlEvents(ControlEventEditingDidEnd);
    return true;
}

void TextField::didTapInside(Point) { becomeFirstResponder(); }

bool TextField::replace(TextRange r, const std::string& with) {
    if (!m_editing)
        return false;
    // Checking the location first keeps the subtraction from wrapping, where location + length
    // could overflow. With 5 bytes of text, {3, 2} passes and {3, 3} is refused.
    if (r.location > m_text.size() || r.length > m_text.size() - r.location)
        return false;
    auto keep = self();
    if (auto d = delegate(); d && !d->textFieldShouldChangeCharactersInRangeReplacementString(keep, r, with))
        return false;
    m_text.replace(r.location, r.length, with);
    ui::markChanged();
    sendActionsForControlEvents(ControlEventEditingChanged);
    return true;
}

bool TextField::insertText(const std::string& s) {
    // Only a string that is exactly one newline is the return key; a newline within longer text is
    // passed on to replace.
    if (s == "\n") {
        pressReturn();
        return true;
    }
    return replace({m_text.size(), 0}, s);
}

bool TextField::deleteBackward() {
    if (m_text.empty())
        return false;
    // One whole UTF-8 character.
    size_t i = m_text.size() - 1;
    // Bytes of the form 10xxxxxx continue a character, so step back to its first byte. For the
    // bytes 61 C3 A9, i goes from 2 to 1 and the range {1, 2} removes both bytes of the last
    // character.
    while (i > 0 && (static_cast<unsigned char>(m_text[i]) & 0xC0) == 0x80)
        i--;
    return replace({i, m_text.size() - i}, "");
}

void TextField::pressReturn() {
    if (!m_editing)
        return;
    auto keep = self();
    if (auto d = delegate())
        d->textFieldShouldReturn(keep);
    // If the delegate already ended editing in should-return, the resign below finds m_editing
    // false and sends no second set of end callbacks.
    if (hasActionsForControlEvents(ControlEventEditingDidEndOnExit)) {
        sendActionsForControlEvents(ControlEventEditingDidEndOnExit);
        resignFirstResponder();
    }
}

// Works without editing too, and asks should-clear rather than should-change; the event goes out
// only while editing.
bool TextField::clear() {
    auto keep = self();
    if (auto d = delegate(); d && !d->textFieldShouldClear(keep))
        return false;
    m_text.clear();
    ui::markChanged();
    if (m_editing)
        sendActionsForControlEvents(ControlEventEditingChanged);
    return true;
}

}  // namespace jc
