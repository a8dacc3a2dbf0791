// The image decoders behind Image: libpng (linked, as the presenter already
// loads it), libjpeg-turbo and giflib (opened the first time a JPEG or a GIF
// is decoded; see platform/core/LazyLibrary.h). Each reads the image's size
// from its header and refuses an image past the limits before it decodes a
// pixel, and refuses bytes that do not decode whole (a file cut short).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Image.h"

namespace jc::image {

struct Decoded {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4, rows top first
};

// Decodes PNG, JPEG or GIF (its first frame) bytes within `limits`. False,
// with `why` saying why, when the bytes are none of those, are past the
// limits, or do not decode.
bool decode(std::string_view bytes, const ImageLimits& limits, Decoded& out, std::string& why);

}  // namespace jc::image
