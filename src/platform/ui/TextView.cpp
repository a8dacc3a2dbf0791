/*
 * Keeps a text area's text, its scrollable height and its editing state in step. Setting the text
 * or font measures the content again, and typing does so through replace, which checks the range,
 * asks the delegate, changes the text and then reports it. A touch that ends inside starts
 * editing; m_editing gates all typing.
 */
#include "platform/ui/TextView.h"

namespace jc {

namespace {
constexpr double kInset = 8;
}

TextView::TextView() { setBackgroundColor(Color::white()); }

std::shared_ptr<TextView> TextView::create() { return std::shared_ptr<TextView>(new TextView()); }

std::shared_ptr<TextView> TextView::initWithFrame(Rect frame) {
    auto t = create();
    t->setFrame(frame);
    return t;
}

// The text wraps in the width less both insets, with a height limit too large to matter. A 320
// wide view wraps at 304, and text 100 high gives a content height of 116.
void TextView::updateContentSize() {
    Size s = text::sizeWithFontConstrainedToSize(m_text, m_font, {frame().width - 2 * kInset, 1e9},
                                                 LineBreakMode::WordWrap);
    setContentSize({frame().width, s.height + 2 * kInset});
}

void TextView::setText(std::string text) {
    m_text = std::move(text);
    updateContentSize();
    ui::markChanged();
}

void TextView::setFont(Font f) {
    m_font = std::move(f);
    updateContentSize();
    ui::markChanged();
}

void TextView::setTextColor(Color c) {
    m_textColor = c;
    ui::markChanged();
}

void TextView::setTextAlignment(TextAlignment a) {
    m_alignment = a;
    ui::markChanged();
}

void TextView::setEditable(bool on) {
    m_editable = on;
    // m_editable is already false here, so a did-end callback cannot start editing again.
    if (!on && isFirstResponder())
        resignFirstResponder();
    ui::markChanged();
}

// Must wrap at the same width as updateContentSize, or the painted lines would not match the
// measured height.
std::vector<std::string> TextView::displayLines() const {
    return text::layoutLines(m_text, m_font, frame().width - 2 * kInset, LineBreakMode::WordWrap, 0);
}

bool TextView::becomeFirstResponder() {
    if (m_editing && isFirstResponder())
        return true;
    if (!m_editable || !window())
        return false;
    auto keep = self();
    if (auto d = textViewDelegate(); d && !d->textViewShouldBeginEditing(keep))
        return false;
    if (!View::becomeFirstResponder())
        return false;
    m_editing = true;
    if (auto d = textViewDelegate())
        d->textViewDidBeginEditing(keep);
    return true;
}

bool TextView::resignFirstResponder() {
    if (!m_editing) {
        View::resignFirstResponder();
        return true;
    }
    auto keep = self();
    if (auto d = textViewDelegate(); d && !d->textViewShouldEndEditing(keep))
        return false;
    m_editing = false;
    View::resignFirstResponder();
    if (auto d = textViewDelegate())
        d->textViewDidEndEditing(keep);
    return true;
}

void TextView::endTracking(Point, bool inside) {
    if (inside)
        becomeFirstResponder();
}

bool TextView::replace(TextRange r, const std::string& with) {
    if (!m_editing || r.location > m_text.size() || r.length > m_text.size() - r.location)
        return false;
    auto keep = self();
    if (auto d = textViewDelegate(); d && !d->textViewShouldChangeTextInRangeReplacementText(keep, r, with))
        return false;
    m_text.replace(r.location, r.length, with);
    // Measured before did-change, so the delegate can scroll by the new content size.
    updateContentSize();
    ui::markChanged();
    if (auto d = textViewDelegate())
        d->textViewDidChange(keep);
    return true;
}

// A newline is plain text here; it does not act as a return key.
bool TextView::insertText(const std::string& s) { return replace({m_text.size(), 0}, s); }

bool TextView::deleteBackward() {
    if (m_text.empty())
        return false;
    // Steps back over UTF-8 continuation bytes, so a character of several bytes goes as a whole.
    size_t i = m_text.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(m_text[i]) & 0xC0) == 0x80)
        i--;
    return replace({i, m_text.size() - i}, "");
}

}  // namespace jc
