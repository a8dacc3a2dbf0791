/*
 * Measures and breaks UTF-8 text using advances held per em, which are multiplied by the point
 * size on use. The measuring functions take one shared lock, fetch the regular or bold face, and
 * hand the work to helpers that expect the lock to be held. Text is decoded to code points, split
 * into lines, and shortened with an ellipsis where the mode asks for it. If FreeType or a font
 * file can't be loaded, fixed estimates stand in, so callers still get a size.
 */
#include "platform/ui/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <mutex>
#include <unordered_map>

#include "platform/core/Files.h"
#include "platform/core/Log.h"

namespace jc {

namespace {

const char* kRegular = "fonts/DejaVuSans.ttf";
const char* kBold = "fonts/DejaVuSans-Bold.ttf";

// One FreeType library and the two faces, loaded on first use. Advances are
// kept in font units, so one table serves every size.
struct Faces {
    // Guards the library, both faces and their advance tables. It is not recursive, so code
    // holding it must not call a public function that locks again, such as Font::lineHeight.
    std::mutex mutex;
    FT_Library lib = nullptr;
    struct Face {
        FT_Face face = nullptr;
        // Set before loading and never cleared, so a missing font is looked for and logged once,
        // not at each measurement.
        bool tried = false;
        double unitsPerEm = 2048;
        // The estimates add up to 0.76 + 0.24 = 1 em, so without a font a line is as high as its
        // point size.
        double ascender = 0.76, descender = -0.24;  // in em, until loaded
        std::unordered_map<char32_t, double> advances;  // in em
    } faces[2];

    ~Faces() {
        // Faces go before the library, because FT_Done_FreeType also destroys the faces still open
        // and would leave these pointers dangling.
        for (auto& f : faces)
            if (f.face)
                FT_Done_Face(f.face);
        if (lib)
            FT_Done_FreeType(lib);
    }

    Face& get(bool bold) {
        Face& f = faces[bold ? 1 : 0];
        if (f.tried)
            return f;
        f.tried = true;
        // Both faces share the library, so the second one to load skips the start-up.
        if (!lib && FT_Init_FreeType(&lib) != 0) {
            lib = nullptr;
            log::debug("FreeType could not start; text sizes are estimates");
            return f;
        }
        std::string path = files::join(files::resourcesDir(), bold ? kBold : kRegular);
        if (FT_New_Face(lib, path.c_str(), 0, &f.face) != 0) {
            f.face = nullptr;
            log::debug("No font at " + std::string(bold ? kBold : kRegular) + "; text sizes are estimates");
            return f;
        }
        // A face that reports no em size keeps 2048, so the divisions below never divide by zero.
        f.unitsPerEm = f.face->units_per_EM ? f.face->units_per_EM : 2048;
        f.ascender = f.face->ascender / f.unitsPerEm;
        f.descender = f.face->descender / f.unitsPerEm;
        return f;
    }

    double advance(Face& f, char32_t c) {
        auto it = f.advances.find(c);
        if (it != f.advances.end())
            return it->second;
        // The estimate, in em, for a character without a loaded face or whose glyph fails to load.
        // It is cached like a real advance.
        double a = 0.55;
        if (f.face) {
            // A character the font lacks gets index 0, the missing-glyph shape, and is measured by
            // that shape's advance.
            FT_UInt g = FT_Get_Char_Index(f.face, FT_ULong(c));
            // FT_LOAD_NO_SCALE leaves the advance in font units, so no size has to be set on the
            // face: 1024 units of a 2048 em are 0.5, or 9 points at size 18.
            if (FT_Load_Glyph(f.face, g, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0)
                a = f.face->glyph->advance.x / f.unitsPerEm;
        }
        f.advances.emplace(c, a);
        return a;
    }
};

Faces& faces() {
    static Faces f;
    return f;
}

// Decodes UTF-8; a broken sequence counts as one U+FFFD per byte.
std::vector<char32_t> decode(std::string_view s, std::vector<size_t>* starts = nullptr) {
    std::vector<char32_t> out;
    size_t i = 0;
    while (i < s.size()) {
        if (starts)
            starts->push_back(i);
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the length. A stray continuation byte, or one no sequence
        // starts with, gives 0 and is treated as broken.
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + size_t(len) > s.size()) {
            out.push_back(0xFFFD);
            i++;
            continue;
        }
        // The mask strips the length bits from the lead byte. For "é", C3 A9: C3 & 1F = 3, then (3
        // << 6) | 29 = E9.
        char32_t cp = len == 1 ? c : c & (0xFF >> (len + 1));
        bool ok = true;
        for (int k = 1; k < len; k++) {
            unsigned char cc = static_cast<unsigned char>(s[i + size_t(k)]);
            if ((cc >> 6) != 2) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Moves on by one byte, not by len, so a good character right after a broken lead byte
            // is still read.
            i++;
            continue;
        }
        out.push_back(cp);
        i += size_t(len);
    }
    if (starts)
        starts->push_back(s.size());
    return out;
}

double widthLocked(Faces& fs, Faces::Face& f, std::string_view s, double size) {
    double w = 0;
    for (char32_t c : decode(s))
        w += fs.advance(f, c);
    return w * size;
}

// Breaks one paragraph into lines no wider than `width`.
void wrapParagraph(Faces& fs, Faces::Face& f, std::string_view para, double size, double width, bool byWord,
                   std::vector<std::string>& out) {
    // A blank line must still yield an entry, or it would add no height.
    if (para.empty()) {
        out.emplace_back();
        return;
    }
    std::vector<size_t> starts;
    auto cps = decode(para, &starts);
    size_t n = cps.size();
    size_t lineStart = 0;
    while (lineStart < n) {
        double w = 0;
        size_t i = lineStart;
        size_t lastBreak = std::string::npos;  // index after a space where a line may end
        while (i < n) {
            double a = fs.advance(f, cps[i]) * size;
            if (cps[i] == U' ') {
                // Holds the index of the space itself; the trimming below takes it off this line
                // and skips it for the next.
                lastBreak = i;
            }
            // Spaces may run past the width, as they are trimmed later. A line takes at least one
            // code point even if that is too wide, otherwise the loop would never advance. The
            // small tolerance absorbs rounding in the sum.
            if (w + a > width + 1e-6 && i > lineStart && cps[i] != U' ')
                break;
            w += a;
            i++;
        }
        if (i >= n) {
            size_t last = n;
            while (last > lineStart && cps[last - 1] == U' ')
                last--;
            out.emplace_back(para.substr(starts[lineStart], starts[last] - starts[lineStart]));
            break;
        }
        size_t end = i;        // first code point of the next line
        size_t cut = i;        // end of the text kept on this line
        // With 10-point characters and width 50, "abc defg" overflows at "e" (index 5). The last
        // space is at 3, so the line keeps "abc" and the next starts at "d". A word with no space
        // before it on the line is split at the overflow instead.
        if (byWord && lastBreak != std::string::npos && lastBreak > lineStart) {
            cut = lastBreak;
            end = lastBreak;
        }
        // Trailing spaces stay on the line they end and are not drawn.
        while (cut > lineStart && cps[cut - 1] == U' ')
            cut--;
        while (end < n && cps[end] == U' ')
            end++;
        out.emplace_back(para.substr(starts[lineStart], starts[cut] - starts[lineStart]));
        lineStart = end;
    }
}

std::vector<std::string> wrapAll(Faces& fs, Faces::Face& f, std::string_view s, double size, double width,
                                 LineBreakMode mode) {
    std::vector<std::string> lines;
    bool wraps = mode == LineBreakMode::WordWrap || mode == LineBreakMode::CharacterWrap;
    size_t pos = 0;
    while (true) {
        size_t nl = s.find('\n', pos);
        std::string_view para = s.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        // Without a positive width nothing is wrapped, and only line breaks in the text split it.
        if (wraps && width > 0)
            wrapParagraph(fs, f, para, size, width, mode == LineBreakMode::WordWrap, lines);
        else
            lines.emplace_back(para);
        // Tested after the paragraph is added, so "a\n" gives "a" and an empty line, and empty
        // text gives one empty line.
        if (nl == std::string_view::npos)
            break;
        pos = nl + 1;
    }
    return lines;
}

std::string truncateTail(Faces& fs, Faces::Face& f, std::string_view line, double size, double width) {
    const std::string ellipsis = "\xE2\x80\xA6";
    double ew = widthLocked(fs, f, ellipsis, size);
    std::vector<size_t> starts;
    auto cps = decode(line, &starts);
    double w = 0;
    size_t i = 0;
    for (; i < cps.size(); i++) {
        double a = fs.advance(f, cps[i]) * size;
        // Room for the ellipsis is reserved at every step: at width 50, with all advances 10, four
        // characters are kept. If even the ellipsis doesn't fit, it is returned alone.
        if (w + a + ew > width + 1e-6)
            break;
        w += a;
    }
    return std::string(line.substr(0, starts[i])) + ellipsis;
}

}  // namespace

Font Font::fontWithName(const std::string& name, double size) {
    return {name, size, name.find("Bold") != std::string::npos || name.find("bold") != std::string::npos};
}

std::string Font::filePath() const { return files::join(files::resourcesDir(), bold ? kBold : kRegular); }

double Font::ascender() const {
    auto& fs = faces();
    std::lock_guard lock(fs.mutex);
    return fs.get(bold).ascender * pointSize;
}

double Font::descender() const {
    auto& fs = faces();
    std::lock_guard lock(fs.mutex);
    return fs.get(bold).descender * pointSize;
}

double Font::lineHeight() const {
    auto& fs = faces();
    std::lock_guard lock(fs.mutex);
    auto& f = fs.get(bold);
    return (f.ascender - f.descender) * pointSize;
}

namespace text {

double widthOf(std::string_view s, const Font& font) {
    auto& fs = faces();
    std::lock_guard lock(fs.mutex);
    return widthLocked(fs, fs.get(font.bold), s, font.pointSize);
}

std::vector<GlyphAdvance> glyphAdvances(std::string_view s, const Font& font) {
    auto& fs = faces();
    std::lock_guard lock(fs.mutex);
    auto& f = fs.get(font.bold);
    std::vector<GlyphAdvance> out;
    for (char32_t c : decode(s))
        out.push_back({c, fs.advance(f, c) * font.pointSize});
    return out;
}

Size sizeWithFont(std::string_view s, const Font& font) {
    // The huge box and Clip mode mean that only line breaks in the text start new lines.
    return sizeWithFontConstrainedToSize(s, font, {1e9, 1e9}, LineBreakMode::Clip);
}

Size sizeWithFontConstrainedToSize(std::string_view s, const Font& font, Size box, LineBreakMode mode) {
    auto& fs = faces();
    std::lock_guard lock(fs.mutex);
    auto& f = fs.get(font.bold);
    double lh = (f.ascender - f.descender) * font.pointSize;
    auto lines = wrapAll(fs, f, s, font.pointSize, box.width, mode);
    // Empty text has no height, although wrapAll returns one empty line for it.
    if (s.empty())
        return {0, 0};
    size_t fit = lines.size();
    if (lh > 0 && box.height > 0) {
        // At least one line counts even in a box lower than a line; a height of 50 with 20-point
        // lines holds two. The tiny addition keeps an exact multiple from losing a line to
        // rounding.
        size_t maxLines = size_t(std::max(1.0, std::floor(box.height / lh + 1e-9)));
        fit = std::min(fit, maxLines);
    }
    double w = 0;
    for (size_t i = 0; i < fit; i++)
        w = std::max(w, widthLocked(fs, f, lines[i], font.pointSize));
    // An unwrapped line, or a single glyph wider than the box, can exceed the width.
    if (box.width > 0)
        w = std::min(w, box.width);
    // Rounded up to whole points, so a view given this size is not a fraction too small for its
    // text.
    return {std::ceil(w), std::ceil(lh * double(fit))};
}

std::vector<std::string> layoutLines(std::string_view s, const Font& font, double width, LineBreakMode mode,
                                     int maxLines) {
    auto& fs = faces();
    std::lock_guard lock(fs.mutex);
    auto& f = fs.get(font.bold);
    auto lines = wrapAll(fs, f, s, font.pointSize, width, mode);
    bool truncates = mode == LineBreakMode::TailTruncation || mode == LineBreakMode::HeadTruncation ||
                     mode == LineBreakMode::MiddleTruncation;
    if (maxLines > 0 && lines.size() > size_t(maxLines)) {
        lines.resize(size_t(maxLines));
        // Word wrap also marks dropped lines with an ellipsis, even when the last kept line would
        // fit as it is; character wrap and clip just drop them.
        if (truncates || mode == LineBreakMode::WordWrap)
            lines.back() = truncateTail(fs, f, lines.back(), font.pointSize, width);
    }
    if (truncates && width > 0) {
        // Truncating modes don't wrap, so each line of the text can be too wide and is checked on
        // its own, even when no lines were dropped.
        for (auto& l : lines)
            if (widthLocked(fs, f, l, font.pointSize) > width + 1e-6)
                l = truncateTail(fs, f, l, font.pointSize, width);
    }
    return lines;
}

}  // namespace text

}  // namespace jc
