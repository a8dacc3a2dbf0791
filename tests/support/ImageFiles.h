// Image files made in tests with the formats' own encoders (libpng, libjpeg,
// giflib), so a test can state the size and colour it expects back.
#pragma once

#include <cstdint>
#include <string>

namespace jc::testing {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
};

// A `width` x `height` image of one colour.
std::string pngFile(int width, int height, Rgb colour = {0x20, 0x80, 0xe0});
std::string jpegFile(int width, int height, Rgb colour = {0x20, 0x80, 0xe0});
std::string gifFile(int width, int height, Rgb colour = {0x20, 0x80, 0xe0});

// A PNG of 1-bit grey pixels, all black: a few kilobytes however large it is.
std::string pngBomb(int width, int height);

}  // namespace jc::testing
