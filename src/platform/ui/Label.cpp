/*
 * Keeps a label's text settings and works out from them the font, the lines and the size the text
 * takes. Setters store a value and call ui::markChanged; no layout is cached, so displayFont,
 * displayLines and sizeThatFits work from the current fields at each call. The first two also
 * depend on the current frame, so set it before asking them.
 */
#include "platform/ui/Label.h"

#include <cmath>

namespace jc {

Label::Label() {
    setUserInteractionEnabled(false);
    setBackgroundColor(Color::white());
}

// Uses new because the constructor is protected, which std::make_shared could not call.
std::shared_ptr<Label> Label::create() { return std::shared_ptr<Label>(new Label()); }

std::shared_ptr<Label> Label::initWithFrame(Rect frame) {
    auto l = create();
    l->setFrame(frame);
    return l;
}

void Label::setText(std::string text) {
    m_text = std::move(text);
    ui::markChanged();
}

void Label::setFont(Font font) {
    m_font = std::move(font);
    ui::markChanged();
}

void Label::setTextColor(Color c) {
    m_textColor = c;
    ui::markChanged();
}

void Label::setHighlightedTextColor(Color c) {
    m_highlightedTextColor = c;
    ui::markChanged();
}

void Label::setHighlighted(bool on) {
    m_highlighted = on;
    ui::markChanged();
}

void Label::setEnabled(bool on) {
    m_enabled = on;
    ui::markChanged();
}

void Label::setTextAlignment(TextAlignment a) {
    m_alignment = a;
    ui::markChanged();
}

void Label::setNumberOfLines(int n) {
    // A negative count becomes 0, which displayLines and sizeThatFits read as no set limit.
    m_lines = n < 0 ? 0 : n;
    ui::markChanged();
}

void Label::setLineBreakMode(LineBreakMode m) {
    m_lineBreak = m;
    ui::markChanged();
}

void Label::setShadowColor(Color c) {
    m_shadowColor = c;
    ui::markChanged();
}

void Label::setShadowOffset(Size s) {
    m_shadowOffset = s;
    ui::markChanged();
}

Font Label::displayFont() const {
    if (!m_adjusts || m_lines != 1 || m_text.empty())
        return m_font;
    Font f = m_font;
    // An unset minimum gives the font's own size, so nothing shrinks; a minimum above that size
    // cannot enlarge the text. At 17 points with a minimum of 10, the loop tries 17, 16.5 and so
    // on down to 10.
    double floor = std::max(1.0, std::min(m_minimumFontSize > 0 ? m_minimumFontSize : m_font.pointSize, m_font.pointSize));
    while (f.pointSize > floor && text::widthOf(m_text, f) > frame().width)
        f.pointSize = std::max(floor, f.pointSize - 0.5);
    return f;
}

std::vector<std::string> Label::displayLines() const {
    if (m_text.empty())
        return {};
    // Text still too wide at the smallest size is cut at its tail.
    if (m_adjusts && m_lines == 1)
        return text::layoutLines(m_text, displayFont(), frame().width, LineBreakMode::TailTruncation, 1);
    double lh = m_font.lineHeight();
    // The tiny addition keeps a quotient such as 2.9999999999 at three lines. A frame lower than
    // one line still gets one.
    int fit = lh > 0 ? std::max(1, int(std::floor(frame().height / lh + 1e-9))) : 1;
    int limit = m_lines == 0 ? fit : std::min(m_lines, fit);
    if (m_lines == 1)
        return text::layoutLines(m_text, m_font, frame().width,
                                 m_lineBreak == LineBreakMode::Clip ? LineBreakMode::Clip : LineBreakMode::TailTruncation,
                                 1);
    // Over several lines a truncating label wraps its words and cuts only its last line.
    LineBreakMode mode = m_lineBreak;
    if (mode == LineBreakMode::TailTruncation || mode == LineBreakMode::HeadTruncation ||
        mode == LineBreakMode::MiddleTruncation)
        mode = LineBreakMode::WordWrap;
    return text::layoutLines(m_text, m_font, frame().width, mode, limit);
}

Size Label::sizeThatFits(Size size) const {
    if (m_lines == 1)
        return text::sizeWithFont(m_text, m_font);
    // 1e9 stands for unbounded, also for a width of zero or less.
    double maxH = m_lines == 0 ? 1e9 : m_font.lineHeight() * m_lines;
    return text::sizeWithFontConstrainedToSize(m_text, m_font, {size.width > 0 ? size.width : 1e9, maxH},
                                               LineBreakMode::WordWrap);
}

}  // namespace jc
