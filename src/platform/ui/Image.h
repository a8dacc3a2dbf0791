// A decoded image: RGBA pixels (8 bits each, not premultiplied, rows top
// first) and its size in points (one point per pixel). Immutable once made,
// so any thread may share one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"

namespace jc {

class Image {
public:
    // An image of the resources by file name ("Default.png"; a name without
    // extension gets ".png"). Decoded once and kept; none when the file is
    // missing or is no image. Any thread.
    static std::shared_ptr<Image> imageNamed(const std::string& name);
    // PNG, JPEG, GIF (its first frame) or BMP bytes; none when they do not decode.
    static std::shared_ptr<Image> fromBytes(const std::string& bytes);
    static std::shared_ptr<Image> imageWithData(const std::string& bytes) { return fromBytes(bytes); }
    static std::shared_ptr<Image> imageWithContentsOfFile(const std::string& path);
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
