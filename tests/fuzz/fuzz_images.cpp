// The image decoders (PNG, JPEG, GIF) over arbitrary bytes, within the
// limits of a thumbnail. Seeds are in corpus/images.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/core/Log.h"
#include "platform/ui/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (jc::log::setSink([](std::string_view) {}), true);
    (void)quiet;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const jc::ImageLimits limits = jc::Image::limits(jc::ImageUse::Thumbnail);
    if (auto image = jc::Image::fromBytes(bytes, jc::ImageUse::Thumbnail)) {
        const size_t w = size_t(image->pixelWidth()), h = size_t(image->pixelHeight());
        if (w == 0 || h == 0 || w > size_t(limits.maxWidth) || h > size_t(limits.maxHeight) ||
            image->rgba().size() != w * h * 4)
            __builtin_trap();
    }
    return 0;
}
