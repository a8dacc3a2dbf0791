// A decoded image: RGBA pixels (8 bits each, not premultiplied, rows top
// first) and its size in points (one point per pixel). Immutable once made,
// so any thread may share one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"

namespace jc {

// What an image is for; each use has limits of its own (Image::limits).
enum class ImageUse { Thumbnail, Captcha, Banner, Resource };

// The largest image a use accepts: its header must declare no more than
// maxWidth x maxHeight pixels and no more than maxPixelBytes of RGBA pixels.
struct ImageLimits {
    int maxWidth = 0;
    int maxHeight = 0;
    size_t maxPixelBytes = 0;
};

class Image {
public:
    // The limits of a use, all kept in one table in Image.cpp.
    static ImageLimits limits(ImageUse use);
    // "thumbnail", "captcha", "banner", "resource" (for log lines).
    static const char* useName(ImageUse use);

    // An image of the resources by file name ("Default.png"; a name without
    // extension gets ".png"). Decoded once and kept; none when the file is
    // missing or is no image. Any thread. Decoded within the resource limits.
    static std::shared_ptr<Image> imageNamed(const std::string& name);
    // PNG, JPEG or GIF (its first frame) bytes. None, with a log line, when
    // they do not decode whole or when their header declares an image past
    // the use's limits; such an image is refused before any pixel is decoded.
    static std::shared_ptr<Image> fromBytes(const std::string& bytes, ImageUse use);
    static std::shared_ptr<Image> imageWithContentsOfFile(const std::string& path, ImageUse use);
    // width * height * 4 bytes; none when the sizes do not match.
    static std::shared_ptr<Image> fromPixels(int width, int height, std::vector<uint8_t> rgba);

    Size size() const { return {double(m_width), double(m_height)}; }
    int pixelWidth() const { return m_width; }
    int pixelHeight() const { return m_height; }
    const std::vector<uint8_t>& rgba() const { return m_rgba; }
    // The resource name it was loaded by (empty for other images).
    const std::string& name() const { return m_name; }

    // Tests: forget the decoded resources.
    static void clearCache();

private:
    Image() = default;
    int m_width = 0;
    int m_height = 0;
    std::vector<uint8_t> m_rgba;
    std::string m_name;
};

}  // namespace jc
