// Images the simulator draws at request time: prank thumbnails (GIF), captcha
// codes and banner advertisements (PNG). A built-in 5 x 7 pixel font draws the
// text, so no font file and no image file is needed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace jc::sim {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

class Canvas {
public:
    Canvas(int width, int height, Rgb background);
    int width() const { return m_width; }
    int height() const { return m_height; }
    Rgb at(int x, int y) const { return m_pixels[static_cast<size_t>(y) * m_width + x]; }
    void set(int x, int y, Rgb c);
    void fillRect(int x, int y, int w, int h, Rgb c);
    void line(int x0, int y0, int x1, int y1, Rgb c);
    // Draws text in the built-in font, each font pixel a scale x scale square.
    void text(int x, int y, std::string_view text, int scale, Rgb c);
    static int textWidth(std::string_view text, int scale);
    static int textHeight(int scale) { return 7 * scale; }

private:
    int m_width, m_height;
    std::vector<Rgb> m_pixels;
};

std::string encodePng(const Canvas& canvas);
// GIF with a palette of at most 128 colours; further colours take the nearest.
std::string encodeGif(const Canvas& canvas);

// Sizes are clamped to 1..1024.
Canvas drawThumbnail(std::string_view title, std::string_view category, int width, int height);
Canvas drawCaptcha(std::string_view code);
Canvas drawBanner(std::string_view text, int colourIndex, int width, int height);

}  // namespace jc::sim
