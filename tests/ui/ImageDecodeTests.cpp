// Decoding PNG, JPEG and GIF within the limits of an image's use.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/ui/Image.h"
#include "support/ImageFiles.h"

namespace jc::testing {
namespace {

// One encoder per format, called as make(width, height, colour) and returning the file's bytes, so
// that a test can loop over the formats instead of being written three times.
struct Format {
    const char* name;
    std::function<std::string(int, int, Rgb)> make;
    int tolerance;  // JPEG is lossy
};
// PNG and GIF must give the colour back exactly; a JPEG channel may be off by up to 6.
const Format kFormats[] = {{"PNG", pngFile, 0}, {"JPEG", jpegFile, 6}, {"GIF", gifFile, 0}};

TEST(ImageDecode, EachFormatGivesItsSizeAndColours) {
    const Rgb colour{0x20, 0x80, 0xe0};
    for (const auto& f : kFormats) {
        SCOPED_TRACE(f.name);
        auto image = Image::fromBytes(f.make(7, 5, colour), ImageUse::Thumbnail);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixelWidth(), 7);
        EXPECT_EQ(image->pixelHeight(), 5);
        ASSERT_EQ(image->rgba().size(), 7u * 5 * 4);
        // For 7 x 5 pixels of 4 bytes this is byte 136 of 140. The last pixel is read because a
        // decode that stopped early or confused rows with columns would show there first.
        const uint8_t* last = image->rgba().data() + image->rgba().size() - 4;
        EXPECT_NEAR(last[0], colour.r, f.tolerance);
        EXPECT_NEAR(last[1], colour.g, f.tolerance);
        EXPECT_NEAR(last[2], colour.b, f.tolerance);
        EXPECT_EQ(last[3], 255);
    }
}

TEST(ImageDecode, TheProgramsOwnImagesAllDecode) {
    // Palette, grey and alpha PNGs as they ship.
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(files::join(files::resourcesDir(), "images"))) {
        auto bytes = files::readFile(entry.path().string());
        ASSERT_TRUE(bytes);
        auto image = Image::fromBytes(*bytes, ImageUse::Resource);
        ASSERT_TRUE(image) << entry.path();
        EXPECT_EQ(image->rgba().size(), size_t(image->pixelWidth()) * image->pixelHeight() * 4);
        ++count;
    }
    // An empty directory would run no check above, so the count keeps the test from passing on
    // nothing.
    EXPECT_GT(count, 0);
    auto launch = Image::imageNamed("Default.png");
    ASSERT_TRUE(launch);
    EXPECT_EQ(launch->size(), (Size{320, 460}));
}

TEST(ImageDecode, ASizePastTheUsesLimitIsRefusedWithALogLine) {
    struct Case {
        int width, height;
        ImageUse use;
        bool decodes;
    };
    // The pairs stand on both sides of a limit: a Thumbnail passes at 1024 and fails at 1025,
    // while a Resource still passes at 1025 and fails at 2049. The other side stays at 2, so a
    // single dimension past the limit must be enough, be it width or height.
    const Case cases[] = {
        {1024, 2, ImageUse::Thumbnail, true},  {1025, 2, ImageUse::Thumbnail, false},
        {2, 1025, ImageUse::Captcha, false},   {1025, 2, ImageUse::Banner, false},
        {1025, 2, ImageUse::Resource, true},   {2049, 2, ImageUse::Resource, false},
    };
    for (const auto& f : kFormats)
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(f.name) + " " + std::to_string(c.width) + " x " + std::to_string(c.height) +
                         " " + Image::useName(c.use));
            // The capture is made before the decode and anew for each case, so a line logged for
            // one case cannot satisfy another.
            log::Capture captured;
            auto image = Image::fromBytes(f.make(c.width, c.height, {}), c.use);
            EXPECT_EQ(bool(image), c.decodes);
            // Comparing with !decodes checks both ways: a refusal must log this line, and an image
            // that decodes must not.
            EXPECT_EQ(captured.contains(std::string("Image refused (") + Image::useName(c.use) + "): " +
                                        std::to_string(c.width) + " x " + std::to_string(c.height) +
                                        " pixels is past the limit"),
                      !c.decodes)
                << captured.text();
        }
}

TEST(ImageDecode, AFileCutShortIsNoImage) {
    for (const auto& f : kFormats) {
        const std::string whole = f.make(64, 48, {});
        // The literal is cast because a braced list in a range-for needs one type, and the other
        // two entries are size_t.
        for (size_t keep : {whole.size() / 2, whole.size() - 13, size_t(20)}) {
            SCOPED_TRACE(std::string(f.name) + " cut to " + std::to_string(keep));
            EXPECT_FALSE(Image::fromBytes(whole.substr(0, keep), ImageUse::Thumbnail));
        }
    }
}

// Patches the 16-bit size fields of a file made small into a large one.
std::string withSize(std::string bytes, size_t at, bool bigEndian, int width, int height, size_t heightAt) {
    // For v = 8192 (0x2000) the big-endian order writes 20 00 and the little-endian order 00 20.
    auto put = [&](size_t i, int v) {
        bytes[i + (bigEndian ? 0 : 1)] = char(v >> 8);
        bytes[i + (bigEndian ? 1 : 0)] = char(v & 0xff);
    };
    put(at, width);
    put(heightAt, height);
    return bytes;
}

TEST(ImageDecode, CraftedHeadersDeclaringHugeImagesAreRefused) {
    // A JPEG whose frame header declares 8192 x 8192 over the data of 8 x 8.
    std::string jpeg = jpegFile(8, 8, {});
    // The marker takes two bytes, the segment length two and the precision one, so the height
    // stands at sof + 5 and the width after it at sof + 7.
    const size_t sof = jpeg.find("\xff\xc0");
    ASSERT_NE(sof, std::string::npos);
    // A GIF of a 2 x 2 screen whose frame declares 8192 x 8192, and one whose
    // screen declares it.
    const std::string gif = gifFile(2, 2, {});
    // The search starts past the 6-byte signature and the 7-byte screen descriptor. From the comma
    // on, the frame has its left at +1, top at +3, width at +5 and height at +7; the screen's own
    // size is at 6 and 8.
    const size_t frame = gif.find(',', 13);
    ASSERT_NE(frame, std::string::npos);
    const std::string cases[] = {
        withSize(jpeg, sof + 7, true, 8192, 8192, sof + 5),
        withSize(gif, frame + 5, false, 8192, 8192, frame + 7),
        withSize(gif, 6, false, 8192, 8192, 8),
        pngBomb(8192, 8192),
    };
    for (const auto& bytes : cases) {
        log::Capture captured;
        EXPECT_FALSE(Image::fromBytes(bytes, ImageUse::Thumbnail));
        // The message matters as much as the refusal: these files could also fail for broken data,
        // and the text shows that the declared size was what stopped them.
        EXPECT_TRUE(captured.contains("8192 x 8192 pixels is past the limit")) << captured.text();
    }
    // A frame that stands partly off its screen is cut to the screen.
    auto offset = Image::fromBytes(withSize(gif, frame + 1, false, 1, 1, frame + 3), ImageUse::Thumbnail);
    ASSERT_TRUE(offset);
    EXPECT_EQ(offset->size(), (Size{2, 2}));
    // The 2 x 2 frame was moved to (1, 1), so it covers just the last of the four pixels. Byte 3
    // is the alpha of pixel (0, 0) and byte 15 that of pixel (1, 1).
    EXPECT_EQ(offset->rgba()[3], 0) << "outside the frame stays transparent";
    EXPECT_EQ(offset->rgba()[15], 255);
}

}  // namespace
}  // namespace jc::testing
