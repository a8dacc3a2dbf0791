#include "shell/TextPainter.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <QImage>
#include <QString>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "shell/ViewPainter.h"

namespace jc::shell::text_painter {

namespace {

// Glyph origins are placed at a quarter of a device pixel.
constexpr int kPhases = 4;
constexpr size_t kMaxCachedGlyphs = 4096;

struct Glyph {
    std::vector<uint8_t> coverage;  // width x height, one byte a pixel
    int width = 0, height = 0;
    int left = 0;  // from the pen position, device pixels
    int top = 0;   // above the baseline, device pixels
    bool missing = false;  // the font has no glyph for the character
};

class Glyphs {
public:
    ~Glyphs() {
        m_glyphs.clear();
        for (auto& [path, f] : m_faces)
            if (f.face)
                FT_Done_Face(f.face);
        if (m_lib)
            FT_Done_FreeType(m_lib);
    }

    // The face of a font file and its number among the faces; null when
    // FreeType or the file cannot be used.
    FT_Face face(const std::string& path, int* index) {
        auto it = m_faces.find(path);
        if (it == m_faces.end()) {
            FT_Face f = nullptr;
            if (!m_lib && FT_Init_FreeType(&m_lib) != 0)
                m_lib = nullptr;
            if (!m_lib || FT_New_Face(m_lib, path.c_str(), 0, &f) != 0)
                f = nullptr;
            it = m_faces.emplace(path, Face{f, int(m_faces.size())}).first;
        }
        *index = it->second.index;
        return it->second.face;
    }

    const Glyph& glyph(FT_Face face, int faceIndex, long size64, int phase, char32_t cp) {
        uint64_t key = (uint64_t(faceIndex) << 56) | (uint64_t(size64 & 0xFFFFFF) << 32) | (uint64_t(phase) << 24) |
                       uint64_t(cp & 0xFFFFFF);
        auto it = m_glyphs.find(key);
        if (it != m_glyphs.end())
            return it->second;
        Glyph g;
        g.missing = cp >= 0x20 && FT_Get_Char_Index(face, FT_ULong(cp)) == 0;
        FT_Vector delta{FT_Pos(phase * 64 / kPhases), 0};
        if (FT_Set_Char_Size(face, 0, size64, 72, 72) == 0) {
            FT_Set_Transform(face, nullptr, &delta);
            if (FT_Load_Char(face, FT_ULong(cp), FT_LOAD_RENDER | FT_LOAD_NO_HINTING | FT_LOAD_TARGET_NORMAL) == 0 &&
                face->glyph->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
                const FT_Bitmap& b = face->glyph->bitmap;
                g.width = int(b.width);
                g.height = int(b.rows);
                g.left = face->glyph->bitmap_left;
                g.top = face->glyph->bitmap_top;
                g.coverage.resize(size_t(g.width) * size_t(g.height));
                for (int y = 0; y < g.height; ++y) {
                    const unsigned char* row = b.buffer + std::ptrdiff_t(y) * b.pitch;
                    std::copy(row, row + g.width, g.coverage.begin() + std::ptrdiff_t(y) * g.width);
                }
            }
            FT_Set_Transform(face, nullptr, nullptr);
        }
        return m_glyphs.emplace(key, std::move(g)).first->second;
    }

    // Forgets every glyph once there are too many. Only between lines: a
    // line being placed holds references into the cache.
    void trim() {
        if (m_glyphs.size() >= kMaxCachedGlyphs)
            m_glyphs.clear();
    }

    size_t count() const { return m_glyphs.size(); }

private:
    struct Face {
        FT_Face face;
        int index;
    };
    FT_Library m_lib = nullptr;
    std::map<std::string, Face> m_faces;
    std::unordered_map<uint64_t, Glyph> m_glyphs;
};

Glyphs& glyphs() {
    static Glyphs g;
    return g;
}

struct Placed {
    const Glyph* glyph;
    int x;  // device pixels from the line's origin
};

// The glyphs of one line and the box they cover, in device pixels from the
// line's origin (y grows downwards from the baseline).
struct PlacedLine {
    std::vector<Placed> glyphs;
    int minX = 0, maxX = 0, minY = 0, maxY = 0;

    void add(const Glyph& g, int x) {
        if (glyphs.empty()) {
            minX = x, maxX = x + g.width, minY = -g.top, maxY = g.height - g.top;
        } else {
            minX = std::min(minX, x), maxX = std::max(maxX, x + g.width);
            minY = std::min(minY, -g.top), maxY = std::max(maxY, g.height - g.top);
        }
        glyphs.push_back({&g, x});
    }
};

struct Fallback {
    char32_t codePoint;
    double x;  // the pen, device pixels from the line's origin
};

// Composes the glyphs into one image of the colour and draws it with its
// origin at `origin` (device pixels).
void drawPlaced(QPainter& p, const PlacedLine& line, QPointF origin, const QTransform& inverse, const QColor& color);

}  // namespace

void drawLine(QPainter& p, const Font& font, QPointF baseline, std::string_view line, const QColor& color) {
    if (line.empty() || color.alpha() == 0 || font.pointSize <= 0)
        return;
    int faceIndex = 0;
    FT_Face face = glyphs().face(font.filePath(), &faceIndex);
    if (!face) {
        // Without the bundled font file the system's default font stands in.
        p.save();
        p.setPen(color);
        p.drawText(baseline, QString::fromUtf8(line.data(), qsizetype(line.size())));
        p.restore();
        return;
    }
    QTransform t = p.deviceTransform();
    double scale = std::hypot(t.m11(), t.m12());
    if (!(scale > 0))
        scale = 1;
    long size64 = std::lround(font.pointSize * scale * 64);
    if (size64 <= 0 || size64 > 0xFFFFFF)
        return;

    // The line's origin on the device, on whole pixels; the pen starts at its
    // fraction and moves by the model's advances.
    QPointF dev = t.map(baseline);
    if (!(std::abs(dev.x()) < 1e7 && std::abs(dev.y()) < 1e7))
        return;  // far off any device (or not a number): nothing shows
    double originX = std::floor(dev.x()), originY = std::round(dev.y());
    double pen = dev.x() - originX;
    glyphs().trim();
    PlacedLine placed;
    std::vector<Fallback> fallbacks;
    for (const auto& a : text::glyphAdvances(line, font)) {
        double whole = std::floor(pen);
        int phase = int(std::lround((pen - whole) * kPhases));
        if (phase == kPhases) {
            phase = 0;
            whole += 1;
        }
        const Glyph& g = glyphs().glyph(face, faceIndex, size64, phase, a.codePoint);
        if (g.missing)
            fallbacks.push_back({a.codePoint, pen});
        pen += a.advance * scale;
        if (g.missing || g.width <= 0 || g.height <= 0)
            continue;
        placed.add(g, int(whole) + g.left);
    }
    QTransform inverse = t.inverted();
    if (!placed.glyphs.empty())
        drawPlaced(p, placed, QPointF(originX, originY), inverse, color);
    if (fallbacks.empty())
        return;
    // Characters the bundled font lacks come from Qt's fonts, which fall back
    // on the system's; they take the advance the model measured.
    p.save();
    p.setPen(color);
    p.setFont(ViewPainter::font(font));
    for (const auto& f : fallbacks) {
        char32_t cp = f.codePoint;
        p.drawText(inverse.map(QPointF(originX + f.x, dev.y())), QString::fromUcs4(&cp, 1));
    }
    p.restore();
}

void drawCentered(QPainter& p, const Font& font, QRectF box, std::string_view line, const QColor& color) {
    double w = text::widthOf(line, font);
    double top = box.top() + (box.height() - font.lineHeight()) / 2;
    drawLine(p, font, QPointF(box.left() + (box.width() - w) / 2, top + font.ascender()), line, color);
}

size_t cachedGlyphCount() { return glyphs().count(); }

namespace {

void drawPlaced(QPainter& p, const PlacedLine& line, QPointF origin, const QTransform& inverse, const QColor& color) {
    const int minX = line.minX, minY = line.minY;
    // Coverage of the whole line, then the colour over it.
    const int w = line.maxX - minX, h = line.maxY - minY;
    std::vector<uint8_t> coverage(size_t(w) * size_t(h), 0);
    for (const auto& pl : line.glyphs) {
        const Glyph& g = *pl.glyph;
        int ox = pl.x - minX, oy = -g.top - minY;
        for (int y = 0; y < g.height; ++y) {
            uint8_t* dst = coverage.data() + std::ptrdiff_t(oy + y) * w + ox;
            const uint8_t* src = g.coverage.data() + std::ptrdiff_t(y) * g.width;
            for (int x = 0; x < g.width; ++x)
                dst[x] = uint8_t(std::min(255, dst[x] + src[x]));
        }
    }
    // The colour at each of the 256 coverages, premultiplied.
    QRgb shade[256];
    const int r = color.red(), gr = color.green(), b = color.blue(), al = color.alpha();
    for (int c = 0; c < 256; ++c) {
        int a = (c * al + 127) / 255;
        shade[c] = qRgba((r * a + 127) / 255, (gr * a + 127) / 255, (b * a + 127) / 255, a);
    }
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        const uint8_t* cov = coverage.data() + std::ptrdiff_t(y) * w;
        for (int x = 0; x < w; ++x)
            row[x] = shade[cov[x]];
    }
    QPointF deviceTopLeft = origin + QPointF(minX, minY);
    const QTransform& t = p.deviceTransform();
    if (t.type() <= QTransform::TxScale && t.m11() > 0 && t.m22() > 0) {
        // Unrotated: the image is copied onto whole device pixels, one image
        // pixel to one device pixel, without going through the painter's scale.
        double dpr = p.device() ? p.device()->devicePixelRatio() : 1.0;
        img.setDevicePixelRatio(dpr);
        p.save();
        p.setWorldTransform(QTransform());
        p.drawImage(deviceTopLeft / dpr, img);
        p.restore();
        return;
    }
    // Otherwise back to the painter's points, drawn through its transform.
    QPointF topLeft = inverse.map(deviceTopLeft);
    QPointF bottomRight = inverse.map(origin + QPointF(line.maxX, line.maxY));
    p.drawImage(QRectF(topLeft, bottomRight).normalized(), img);
}

}  // namespace

}  // namespace jc::shell::text_painter
