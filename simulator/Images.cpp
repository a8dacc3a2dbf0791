/*
 * Paints small RGB pictures in memory and encodes them as PNG or GIF files held in strings. A draw
 * function chooses colours and layout, paints a Canvas with primitives that clip at its edges and
 * returns it; an encoder then reads the pixels back row by row. The PNG is put together by hand
 * from uncompressed blocks, while the GIF is reduced to a palette and compressed by giflib. A
 * Canvas clamps its size when constructed, so layout code should ask it for width and height
 * instead of using the numbers it passed in.
 */
#include "Images.h"

#include "Util.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>

#include <gif_lib.h>

namespace jc::sim {

namespace {

// The write callback for giflib. UserData is the string given to EGifOpen, and returning n tells
// the library that the whole piece was written.
int appendGif(GifFileType* gif, const GifByteType* data, int n) {
    static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), size_t(n));
    return n;
}

struct Glyph {
    char c;
    std::array<uint8_t, 7> rows;  // bit 4 is the left column
};

// Letters are stored as capitals only, since glyphFor folds lower case first. The entry for '?'
// has to stay, because it stands in for characters that are not listed.
constexpr Glyph kFont[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}}, {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}}, {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {' ', {0, 0, 0, 0, 0, 0, 0}},                      {'-', {0, 0, 0, 0x1F, 0, 0, 0}},
    {'.', {0, 0, 0, 0, 0, 0x0C, 0x0C}},                {'!', {0x04, 0x04, 0x04, 0x04, 0x04, 0, 0x04}},
    {'?', {0x0E, 0x11, 0x01, 0x02, 0x04, 0, 0x04}},    {':', {0, 0x0C, 0x0C, 0, 0x0C, 0x0C, 0}},
    {'/', {0, 0x01, 0x02, 0x04, 0x08, 0x10, 0}},       {'&', {0x0C, 0x12, 0x14, 0x08, 0x15, 0x12, 0x0D}},
    {'\'', {0x04, 0x04, 0x08, 0, 0, 0, 0}},            {'+', {0, 0x04, 0x04, 0x1F, 0x04, 0x04, 0}},
    {',', {0, 0, 0, 0, 0x0C, 0x04, 0x08}},             {'%', {0x18, 0x19, 0x02, 0x04, 0x08, 0x13, 0x03}},
    {'$', {0x04, 0x0F, 0x14, 0x0E, 0x05, 0x1E, 0x04}},
};

const Glyph& glyphFor(char c) {
    if (c >= 'a' && c <= 'z')
        c = static_cast<char>(c - 'a' + 'A');
    for (const auto& g : kFont)
        if (g.c == c)
            return g;
    for (const auto& g : kFont)
        if (g.c == '?')
            return g;
    // Reached only if the table had no '?', so that the function still returns a valid reference.
    return kFont[0];
}

// Most significant byte first, the order PNG uses for its lengths, sizes and checksums: 0x01020304
// goes out as 01 02 03 04.
void put32(std::string& out, uint32_t v) {
    out.push_back(static_cast<char>(v >> 24));
    out.push_back(static_cast<char>(v >> 16));
    out.push_back(static_cast<char>(v >> 8));
    out.push_back(static_cast<char>(v));
}

// Least significant byte first, as the length fields of a stored deflate block require; put32 has
// the opposite order.
void put16le(std::string& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

uint32_t crc32(std::string_view data) {
    // Built once, on the first call. The initialization of a local static is thread-safe, so
    // several request threads may get here together.
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : data)
        c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// The length counts the data alone, whereas the checksum covers the type and the data. An empty
// chunk such as IEND therefore takes 12 bytes: four of length, four of type and four of checksum.
// The type must have at least four characters.
void pngChunk(std::string& out, const char* type, const std::string& data) {
    put32(out, static_cast<uint32_t>(data.size()));
    std::string body = std::string(type, 4) + data;
    out += body;
    put32(out, crc32(body));
}

// The lower bound keeps an image from being empty and the upper one limits a request to about a
// million pixels.
int clampSize(int v) {
    return std::clamp(v, 1, 1024);
}

// Expects a percentage from 0 to 100; the integer division rounds down. Mixing 196 with 255 at 30
// percent gives (196 * 70 + 255 * 30) / 100 = 213.
Rgb mix(Rgb a, Rgb b, int percentB) {
    auto m = [&](uint8_t x, uint8_t y) { return static_cast<uint8_t>((x * (100 - percentB) + y * percentB) / 100); };
    return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

// The 32-bit FNV-1a hash. Its result depends on the text alone, so a category keeps its thumbnail
// colour from run to run, which std::hash does not promise. The arithmetic is unsigned, so
// overflow wraps as intended.
uint32_t hashText(std::string_view s) {
    uint32_t h = 2166136261u;
    for (unsigned char c : s)
        h = (h ^ c) * 16777619u;
    return h;
}

}  // namespace

// The pixel count is computed from the clamped members, not from the parameters. That relies on
// m_width and m_height being declared before m_pixels, as members are initialized in declaration
// order.
Canvas::Canvas(int width, int height, Rgb background)
    : m_width(clampSize(width)), m_height(clampSize(height)),
      m_pixels(static_cast<size_t>(m_width) * m_height, background) {}

// Points outside are dropped, so line may run off the canvas. Reading with at has no such check,
// and its callers have to stay inside.
void Canvas::set(int x, int y, Rgb c) {
    if (x >= 0 && y >= 0 && x < m_width && y < m_height)
        m_pixels[static_cast<size_t>(y) * m_width + x] = c;
}

// The rectangle is cut to the canvas before the loops: x = -3 with w = 10 fills columns 0 to 6.
// One that lies wholly outside leaves an empty range and paints nothing.
void Canvas::fillRect(int x, int y, int w, int h, Rgb c) {
    int x0 = std::max(0, x), y0 = std::max(0, y);
    int x1 = std::min(m_width, x + w), y1 = std::min(m_height, y + h);
    for (int yy = y0; yy < y1; ++yy)
        for (int xx = x0; xx < x1; ++xx)
            m_pixels[static_cast<size_t>(yy) * m_width + xx] = c;
}

// Bresenham's line in whole numbers, with both end points painted. dy is kept negative so that one
// error term serves both axes. From (0,0) to (2,1) the error starts at 2 - 1 = 1, and the points
// are (0,0), (1,1) and (2,1).
void Canvas::line(int x0, int y0, int x1, int y1, Rgb c) {
    int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        set(x0, y0, c);
        if (x0 == x1 && y0 == y1)
            break;
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

int Canvas::textWidth(std::string_view text, int scale) {
    if (text.empty())
        return 0;
    // Each character takes five columns and one of space, and the space after the last one is
    // taken off: two characters at scale 1 are 2 * 6 - 1 = 11 wide. Centring depends on that.
    return static_cast<int>(text.size()) * 6 * scale - scale;
}

void Canvas::text(int x, int y, std::string_view text, int scale, Rgb c) {
    // Goes byte by byte, so a character of several UTF-8 bytes is drawn as that many question
    // marks.
    for (char ch : text) {
        const Glyph& g = glyphFor(ch);
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col)
                if (g.rows[row] & (0x10 >> col))
                    fillRect(x + col * scale, y + row * scale, scale, scale, c);
        x += 6 * scale;
    }
}

std::string encodePng(const Canvas& canvas) {
    std::string out("\x89PNG\r\n\x1a\n", 8);
    std::string ihdr;
    put32(ihdr, static_cast<uint32_t>(canvas.width()));
    put32(ihdr, static_cast<uint32_t>(canvas.height()));
    // The explicit length is needed because the zero bytes would end the string after two
    // characters.
    ihdr += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB, no interlace
    pngChunk(out, "IHDR", ihdr);

    std::string raw;
    raw.reserve(static_cast<size_t>(canvas.height()) * (1 + 3 * canvas.width()));
    for (int y = 0; y < canvas.height(); ++y) {
        raw.push_back(0);  // filter: none
        for (int x = 0; x < canvas.width(); ++x) {
            Rgb p = canvas.at(x, y);
            raw.push_back(static_cast<char>(p.r));
            raw.push_back(static_cast<char>(p.g));
            raw.push_back(static_cast<char>(p.b));
        }
    }
    // A zlib stream of stored blocks: no compression library needed, and the
    // images are small.
    std::string z("\x78\x01", 2);
    size_t pos = 0;
    do {
        // A stored block has a 16-bit length, so larger data is split. A 102 x 72 image has 72 *
        // (1 + 306) = 22104 bytes and fits one block; 1024 x 1024 needs 49.
        size_t n = std::min<size_t>(65535, raw.size() - pos);
        bool last = pos + n == raw.size();
        z.push_back(last ? 1 : 0);
        put16le(z, static_cast<uint16_t>(n));
        // The length is repeated with its bits inverted; decoders compare the two and reject the
        // stream if they differ.
        put16le(z, static_cast<uint16_t>(~n & 0xFFFF));
        z.append(raw, pos, n);
        pos += n;
    } while (pos < raw.size());
    // Adler-32 over the unpacked bytes, filter bytes included, which ends a zlib stream. It is
    // written high byte first, unlike the block lengths.
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    put32(z, (b << 16) | a);
    pngChunk(out, "IDAT", z);
    pngChunk(out, "IEND", "");
    return out;
}

std::string encodeGif(const Canvas& canvas) {
    // Palette of the colours in order of appearance, 128 at most.
    std::vector<Rgb> palette;
    std::vector<uint8_t> indexes;
    indexes.reserve(static_cast<size_t>(canvas.width()) * canvas.height());
    // Remembers the index of each colour seen, including those mapped to a neighbour, so the
    // search through a full palette runs once per distinct colour.
    std::map<uint32_t, uint8_t> known;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            Rgb p = canvas.at(x, y);
            uint32_t key = (uint32_t(p.r) << 16) | (uint32_t(p.g) << 8) | p.b;
            auto it = known.find(key);
            if (it != known.end()) {
                indexes.push_back(it->second);
                continue;
            }
            uint8_t idx;
            if (palette.size() < 128) {
                idx = static_cast<uint8_t>(palette.size());
                palette.push_back(p);
            } else {
                // Nearest by squared RGB distance. That is at most 3 * 255 * 255 = 195075, so the
                // starting value is beaten by the first entry.
                int best = 0, bestDist = 1 << 30;
                for (size_t i = 0; i < palette.size(); ++i) {
                    int dr = palette[i].r - p.r, dg = palette[i].g - p.g, db = palette[i].b - p.b;
                    int d = dr * dr + dg * dg + db * db;
                    if (d < bestDist) {
                        bestDist = d;
                        best = static_cast<int>(i);
                    }
                }
                idx = static_cast<uint8_t>(best);
            }
            known[key] = idx;
            indexes.push_back(idx);
        }
    }
    // Filled up with black to 128 entries, because a GIF colour table has a power of two as its
    // size; 128 matches the 7 bits given to the screen descriptor.
    palette.resize(128);

    // giflib's encoder: real LZW codes, as the service's images have.
    std::string out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, appendGif, &error);
    if (!gif) return {};
    std::array<GifColorType, 128> colours{};
    for (size_t i = 0; i < palette.size(); ++i) colours[i] = {palette[i].r, palette[i].g, palette[i].b};
    ColorMapObject* map = GifMakeMapObject(int(colours.size()), colours.data());
    // Has to come before the screen descriptor, as that call writes the file's signature with the
    // version in it.
    EGifSetGifVersion(gif, true);
    bool ok = map && EGifPutScreenDesc(gif, canvas.width(), canvas.height(), 7, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, canvas.width(), canvas.height(), false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < canvas.height(); ++y)
        ok = EGifPutLine(gif, indexes.data() + size_t(y) * canvas.width(), canvas.width()) == GIF_OK;
    // The close stands first in the expression so that it runs even after a failure: it releases
    // the encoder, and on success it writes the end of the file.
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    GifFreeMapObject(map);
    return ok ? out : std::string();
}

Canvas drawThumbnail(std::string_view title, std::string_view category, int width, int height) {
    static const Rgb kColours[] = {{196, 64, 52}, {52, 120, 196}, {60, 150, 80}, {150, 80, 170}, {210, 140, 40}};
    Rgb bg = kColours[hashText(category) % 5];
    Canvas c(width, height, bg);
    int w = c.width(), h = c.height();
    Rgb light = mix(bg, {255, 255, 255}, 30);
    // Diagonal stripes that run down to the left. The start goes on to w + h because the stripes
    // beginning right of the image are the ones that cover its lower right corner.
    for (int k = 0; k < w + h; k += 6)
        c.line(k, 0, k - h, h, light);
    Rgb dark = mix(bg, {0, 0, 0}, 45);
    c.fillRect(0, 0, w, 1, dark);
    c.fillRect(0, h - 1, w, 1, dark);
    c.fillRect(0, 0, 1, h, dark);
    c.fillRect(w - 1, 0, 1, h, dark);

    // Initials of the first two words of the title.
    std::string initials;
    // A word starts at a letter or digit that follows anything else, so "Wrong Pizza Order" gives
    // "WP".
    bool atWord = true;
    for (char ch : title) {
        bool alnum = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9');
        if (alnum && atWord && initials.size() < 2)
            initials.push_back(ch);
        atWord = !alnum;
    }
    if (initials.empty())
        initials.assign(1, '?');
    // The largest scale that leaves a margin, then a cap by height. For 102 x 72 and two initials,
    // 98 / 11 = 8 and 68 / 7 = 9 give 8, and the cap 1 + 72 / 12 lowers it to 7. The outer max
    // keeps tiny images at 1.
    int scale = std::max(1, std::min((w - 4) / std::max(1, Canvas::textWidth(initials, 1)), (h - 4) / 7));
    scale = std::min(scale, 1 + h / 12);
    int tw = Canvas::textWidth(initials, scale), th = Canvas::textHeight(scale);
    int x = (w - tw) / 2, y = (h - th) / 2;
    c.text(x + std::max(1, scale / 2), y + std::max(1, scale / 2), initials, scale, dark);
    c.text(x, y, initials, scale, {255, 255, 255});
    return c;
}

Canvas drawCaptcha(std::string_view code) {
    const int scale = 5;
    int w = std::max(160, 12 + static_cast<int>(code.size()) * 32);
    Canvas c(w, 60, {238, 236, 226});
    // The dots are painted before the code and the lines after it, so the characters cover the
    // dots but are crossed by the lines.
    for (int i = 0; i < 260; ++i)
        c.set(static_cast<int>(randomNumber(static_cast<uint32_t>(w))), static_cast<int>(randomNumber(60)),
              {static_cast<uint8_t>(120 + randomNumber(100)), static_cast<uint8_t>(120 + randomNumber(100)),
               static_cast<uint8_t>(120 + randomNumber(100))});
    int x = 10;
    for (char ch : code) {
        int y = 6 + static_cast<int>(randomNumber(14));
        Rgb colour{static_cast<uint8_t>(randomNumber(110)), static_cast<uint8_t>(randomNumber(110)),
                   static_cast<uint8_t>(randomNumber(110))};
        c.text(x + static_cast<int>(randomNumber(5)), y, std::string_view(&ch, 1), scale, colour);
        // A glyph is 5 * 5 = 25 pixels wide here, so a step of 32 leaves 7 for the random shift.
        // The canvas width above counts on the same step.
        x += 32;
    }
    for (int i = 0; i < 5; ++i) {
        Rgb colour{static_cast<uint8_t>(80 + randomNumber(120)), static_cast<uint8_t>(80 + randomNumber(120)),
                   static_cast<uint8_t>(80 + randomNumber(120))};
        c.line(0, static_cast<int>(randomNumber(60)), w - 1, static_cast<int>(randomNumber(60)), colour);
    }
    return c;
}

Canvas drawBanner(std::string_view text, int colourIndex, int width, int height) {
    static const Rgb kColours[] = {{20, 20, 20}, {30, 60, 120}, {120, 30, 40}, {20, 90, 60}, {90, 50, 120}};
    // The cast makes a negative index large instead of negative, so the remainder stays inside the
    // table.
    Rgb bg = kColours[static_cast<unsigned>(colourIndex) % 5];
    Canvas c(width, height, bg);
    int w = c.width(), h = c.height();
    Rgb accent = mix(bg, {255, 210, 60}, 80);
    c.fillRect(0, h - 3, w, 3, accent);
    const std::string_view badge = "AD";
    c.fillRect(w - 22, 3, 19, 11, accent);
    c.text(w - 20, 5, badge, 1, bg);
    int scale = 2;
    // Falls back to scale 1 when the text would not fit. At a width of 320 the limit is 290, so 24
    // characters (286 pixels) stay at scale 2 and 25 (298) do not. Scale 1 is used even if that is
    // too wide as well.
    while (scale > 1 && (Canvas::textWidth(text, scale) > w - 30 || Canvas::textHeight(scale) > h - 6))
        --scale;
    int tw = Canvas::textWidth(text, scale);
    c.text(std::max(4, (w - 24 - tw) / 2), (h - Canvas::textHeight(scale)) / 2, text, scale, {255, 255, 255});
    return c;
}

}  // namespace jc::sim
