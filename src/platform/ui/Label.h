// A label: text in a font and colour, aligned, on one or more lines.
#pragma once

#include <string>

#include "platform/ui/Font.h"
#include "platform/ui/View.h"

namespace jc {

class Label : public View {
public:
    static std::shared_ptr<Label> create();
    static std::shared_ptr<Label> initWithFrame(Rect frame);
    std::string className() const override { return "Label"; }

    const std::string& text() const { return m_text; }
    void setText(std::string text);
    Font font() const { return m_font; }
    void setFont(Font font);
    Color textColor() const { return m_textColor; }
    void setTextColor(Color c);
    Color highlightedTextColor() const { return m_highlightedTextColor; }
    void setHighlightedTextColor(Color c);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool on);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool on);
    TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(TextAlignment a);
    // 0: as many lines as the text needs.
    int numberOfLines() const { return m_lines; }
    void setNumberOfLines(int n);
    LineBreakMode lineBreakMode() const { return m_lineBreak; }
    void setLineBreakMode(LineBreakMode m);
    bool adjustsFontSizeToFitWidth() const { return m_adjusts; }
    void setAdjustsFontSizeToFitWidth(bool on) { m_adjusts = on; }
    double minimumFontSize() const { return m_minimumFontSize; }
    void setMinimumFontSize(double s) { m_minimumFontSize = s; }
    Color shadowColor() const { return m_shadowColor; }
    void setShadowColor(Color c);
    Size shadowOffset() const { return m_shadowOffset; }
    void setShadowOffset(Size s);

    // The lines as painted in the current frame: wrapped, limited and
    // truncated by the label's settings, vertically centred by the painter.
    std::vector<std::string> displayLines() const;
    // The font the text is painted in: the label's font, made smaller (not
    // below minimumFontSize) when a one-line label adjusts it to fit the width.
    Font displayFont() const;
    Size sizeThatFits(Size size) const override;

protected:
    Label();

private:
    std::string m_text;
    Font m_font = Font::systemFontOfSize(17);
    Color m_textColor = Color::black();
    Color m_highlightedTextColor = Color::white();
    Color m_shadowColor = Color::clear();
    Size m_shadowOffset{0, -1};
    bool m_highlighted = false;
    bool m_enabled = true;
    bool m_adjusts = false;
    double m_minimumFontSize = 0;
    TextAlignment m_alignment = TextAlignment::Left;
    int m_lines = 1;
    LineBreakMode m_lineBreak = LineBreakMode::TailTruncation;
};

}  // namespace jc
