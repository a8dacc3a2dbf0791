// Fonts and text measurement. The model measures text with FreeType on the
// bundled font (resources/fonts), the same files the presenter draws with, so
// sizes the screens compute match what is painted. Any family name maps to
// the bundled sans face; "Bold" in the name, or boldSystemFontOfSize, picks
// its bold face. Any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Geometry.h"

namespace jc {

enum class TextAlignment { Left, Center, Right };
enum class LineBreakMode { WordWrap, CharacterWrap, Clip, HeadTruncation, TailTruncation, MiddleTruncation };

struct Font {
    std::string familyName = "Helvetica";
    double pointSize = 17;
    bool bold = false;
    bool operator==(const Font&) const = default;

    static Font systemFontOfSize(double size) { return {"Helvetica", size, false}; }
    static Font boldSystemFontOfSize(double size) { return {"Helvetica-Bold", size, true}; }
    static Font fontWithName(const std::string& name, double size);
    static double systemFontSize() { return 14; }
    static double labelFontSize() { return 17; }
    static double buttonFontSize() { return 18; }

    // The font file it is drawn with (for the presenter).
    std::string filePath() const;
    double ascender() const;
    double descender() const;  // negative: below the baseline
    double lineHeight() const;
};

namespace text {

// Width of one line of text, without wrapping.
double widthOf(std::string_view text, const Font& font);
// The code points of one line, each with its advance in points: the pieces
// widthOf adds up, for the presenter to place glyphs where they were measured.
struct GlyphAdvance {
    char32_t codePoint;
    double advance;
};
std::vector<GlyphAdvance> glyphAdvances(std::string_view text, const Font& font);
// Size of the text on one line (line breaks in it start new lines).
Size sizeWithFont(std::string_view text, const Font& font);
// Size of the text wrapped into a box of the given width, as many whole
// lines as fit in the given height; the width is that of the widest line.
Size sizeWithFontConstrainedToSize(std::string_view text, const Font& font, Size box,
                                   LineBreakMode mode = LineBreakMode::WordWrap);
// The lines as they are shown: wrapped to the width, at most maxLines (0: no
// limit), the last one shortened with "…" when the mode truncates and text
// is left over.
std::vector<std::string> layoutLines(std::string_view text, const Font& font, double width, LineBreakMode mode,
                                     int maxLines);

}  // namespace text

}  // namespace jc
