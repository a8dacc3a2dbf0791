/*
 * Paints text into white images with text_painter and judges the result by the pixels it left. The
 * ink's bounding box is turned back into the painter's points, so it can be compared with the
 * width and font metrics the model uses for layout, at several scales and pixel densities. Further
 * tests cover the painter's clip, opacity and colour, odd input, and the size of the glyph cache
 * that successive drawLine calls fill.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "platform/ui/Font.h"
#include "shell/TextPainter.h"

namespace jc::shell::testing {
namespace {

// The box of pixels darker than the paper, in points of the painter.
struct Ink {
    bool any = false;
    // The limits start inverted so that the first dark pixel sets all four; they mean nothing
    // while any is false.
    double left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
};

// Scale is the number of image pixels per painter point, density included. A pixel counts with its
// full width: at scale 2, pixel 21 covers 10.5 to 11, which is why right and bottom use the next
// pixel's edge.
Ink inkOf(const QImage& img, double scale) {
    Ink ink;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y).lightness() < 200) {
                ink.any = true;
                ink.left = std::min(ink.left, x / scale);
                ink.right = std::max(ink.right, (x + 1) / scale);
                ink.top = std::min(ink.top, y / scale);
                ink.bottom = std::max(ink.bottom, (y + 1) / scale);
            }
    return ink;
}

QImage paper(double scale, double dpr = 1) {
    // The paper is 200 by 60 points whatever the case: scale 1.5 gives 300 by 90 pixels, density 2
    // gives 400 by 120.
    QImage img(int(200 * scale * dpr), int(60 * scale * dpr), QImage::Format_ARGB32_Premultiplied);
    // With the density set, QPainter works in logical units and multiplies by it itself, so the
    // test only applies its own scale.
    img.setDevicePixelRatio(dpr);
    img.fill(Qt::white);
    return img;
}

struct Case {
    double scale;  // the painter's own scale
    double dpr;    // the image's pixel density
};

class TextPainterAtScale : public ::testing::TestWithParam<Case> {};

TEST_P(TextPainterAtScale, InkLiesWhereTheModelMeasuredTheLine) {
    auto [scale, dpr] = GetParam();
    const Font font = Font::systemFontOfSize(17);
    const std::string line = "Hello, Wildly";
    // A fractional baseline, so the text does not start on a whole pixel at any of the scales.
    const QPointF baseline(10.3, 35.6);
    QImage img = paper(scale, dpr);
    {
        // The painter lives in its own block because it must be finished before the image is read.
        QPainter p(&img);
        p.scale(scale, scale);
        text_painter::drawLine(p, font, baseline, line, Qt::black);
    }
    Ink ink = inkOf(img, scale * dpr);
    ASSERT_TRUE(ink.any);
    double width = text::widthOf(line, font);
    // Side bearings are a pixel or two; the measured advance is the frame.
    EXPECT_NEAR(ink.left, baseline.x(), 2.0);
    EXPECT_NEAR(ink.right, baseline.x() + width, 2.0);
    EXPECT_GE(ink.top, baseline.y() - font.ascender() - 1);
    // The descender is negative, so subtracting it gives a line below the baseline.
    EXPECT_LE(ink.bottom, baseline.y() - font.descender() + 1);
    // Capitals reach well above the baseline; "y" hangs below it.
    EXPECT_LT(ink.top, baseline.y() - 10);
    EXPECT_GT(ink.bottom, baseline.y() + 2);
}

// Scale 2 and density 2 give the same pixel count by different routes; 1.5 puts points between
// pixels.
INSTANTIATE_TEST_SUITE_P(Scales, TextPainterAtScale,
                         ::testing::Values(Case{1, 1}, Case{2, 1}, Case{1, 2}, Case{1.5, 1}));

TEST(TextPainter, ColourOpacityAndClipAreThePaintersOwn) {
    const Font font = Font::boldSystemFontOfSize(30);
    QImage img = paper(1);
    {
        QPainter p(&img);
        // The text is centred in a box 200 wide and the clip ends at 100, so the line is cut in
        // its middle.
        p.setClipRect(QRectF(0, 0, 100, 60));
        text_painter::drawCentered(p, font, QRectF(0, 0, 200, 60), "MMMMMM", QColor(255, 0, 0));
    }
    int red = 0, outside = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            QColor c = img.pixelColor(x, y);
            if (c == Qt::white)
                continue;
            // Even the faintest tint right of the clip counts as outside; on the left, blended
            // edge pixels are not counted as red.
            if (x >= 100)
                ++outside;
            else if (c.red() > 200 && c.green() < 60 && c.blue() < 60)
                ++red;
        }
    EXPECT_GT(red, 100) << "solid strokes take the pen colour";
    EXPECT_EQ(outside, 0) << "ink outside the clip";

    // Half opacity gives a lighter stroke of the same hue.
    QImage faded = paper(1);
    {
        QPainter p(&faded);
        p.setOpacity(0.5);
        text_painter::drawCentered(p, font, QRectF(0, 0, 200, 60), "MMMMMM", QColor(255, 0, 0));
    }
    // Green tells the strength of red ink: white has 255 and solid red 0, so half opacity leaves
    // about 128 at the darkest.
    int darkest = 255;
    for (int y = 0; y < faded.height(); ++y)
        for (int x = 0; x < faded.width(); ++x)
            darkest = std::min(darkest, faded.pixelColor(x, y).green());
    EXPECT_NEAR(darkest, 128, 8);
}

TEST(TextPainter, EmptyTextInvisibleColourAndUnknownCharactersAreHarmless) {
    const Font font = Font::systemFontOfSize(14);
    QImage img = paper(1);
    QPainter p(&img);
    text_painter::drawLine(p, font, QPointF(5, 30), "", Qt::black);
    text_painter::drawLine(p, font, QPointF(5, 30), "abc", QColor(0, 0, 0, 0));
    // The bytes ff and fe never occur in UTF-8, and e2 82 is the start of a three-byte character
    // cut short.
    text_painter::drawLine(p, font, QPointF(5, 30), "\xff\xfe broken \xe2\x82", Qt::black);
    text_painter::drawLine(p, Font::systemFontOfSize(0), QPointF(5, 30), "abc", Qt::black);
    // Far outside the image: nothing to draw, nothing to crash.
    text_painter::drawLine(p, font, QPointF(-1e6, 1e6), "abc", Qt::black);
    // A character the bundled font lacks still takes its measured place.
    text_painter::drawLine(p, font, QPointF(5, 55), "a\u4E2Db", Qt::black);
    // Ends painting before the pixels are read.
    p.end();
    Ink ink = inkOf(img, 1);
    EXPECT_TRUE(ink.any) << "the broken line still shows its readable part";
    EXPECT_GT(text_painter::cachedGlyphCount(), 0u);
}

TEST(TextPainter, TheGlyphCacheStaysBoundedAcrossSizes) {
    QImage img = paper(1);
    QPainter p(&img);
    const std::string line = "The quick brown fox jumps over the lazy dog";
    // Sizes 5.0 to 24.9 in steps of 0.1 are 200 sizes. With 28 different characters in the line
    // that makes 5600 pairs of size and character, more than the bound checked below.
    for (int tenths = 50; tenths < 250; ++tenths)
        text_painter::drawLine(p, Font::systemFontOfSize(tenths / 10.0), QPointF(2, 40), line, Qt::black);
    // The bound may be passed by one line's worth of glyphs, 43 here.
    EXPECT_LE(text_painter::cachedGlyphCount(), 4096u + line.size());
    // Drawing goes on as before once the cache was emptied.
    QImage again = paper(1);
    {
        QPainter q(&again);
        text_painter::drawLine(q, Font::systemFontOfSize(17), QPointF(2, 40), line, Qt::black);
    }
    EXPECT_TRUE(inkOf(again, 1).any);
}

}  // namespace
}  // namespace jc::shell::testing
