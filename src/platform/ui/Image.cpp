/*
 * Makes images from encoded bytes, files, raw pixels or resource names, returning null on failure.
 * Files and named resources end up in fromBytes, which decodes within the limits for their use.
 * Named images are shared through a cache, so repeated requests get the same object until the
 * cache is cleared.
 */
#include "platform/ui/Image.h"

#include <map>
#include <mutex>

#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/ui/ImageDecoders.h"

namespace jc {

namespace {
std::mutex g_cacheMutex;
std::map<std::string, std::shared_ptr<Image>> g_cache;

// The name is joined to the resources folder, so a leading slash or ".." could lead out of it, and
// a NUL would end the path early in C calls. Any ".." is refused, even inside a name such as
// "a..b".
bool safeResourceName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.find("..") != std::string::npos ||
        name.find('\0') != std::string::npos)
        return false;
    return true;
}
}  // namespace

ImageLimits Image::limits(ImageUse use) {
    // Anything from the service is shown at most screen-sized: 1024 x 1024
    // pixels (4 MB of RGBA) is ample and bounds what a hostile answer costs.
    // The program's own images are trusted more, but not without an end.
    switch (use) {
    case ImageUse::Thumbnail:
    case ImageUse::Captcha:
    case ImageUse::Banner:
        return {1024, 1024, size_t(4) << 20};
    case ImageUse::Resource:
        // 2048 x 2048 pixels at four bytes each come to exactly these 16 MB.
        return {2048, 2048, size_t(16) << 20};
    }
    return {};
}

const char* Image::useName(ImageUse use) {
    switch (use) {
    case ImageUse::Thumbnail: return "thumbnail";
    case ImageUse::Captcha: return "captcha";
    case ImageUse::Banner: return "banner";
    case ImageUse::Resource: return "resource";
    }
    return "image";
}

std::shared_ptr<Image> Image::fromBytes(const std::string& bytes, ImageUse use) {
    image::Decoded decoded;
    std::string why;
    if (!image::decode(bytes, limits(use), decoded, why)) {
        log::debug(std::string("Image refused (") + useName(use) + "): " + why);
        return nullptr;
    }
    auto img = std::shared_ptr<Image>(new Image());
    img->m_width = decoded.width;
    img->m_height = decoded.height;
    img->m_rgba = std::move(decoded.rgba);
    return img;
}

std::shared_ptr<Image> Image::imageWithContentsOfFile(const std::string& path, ImageUse use) {
    auto bytes = files::readFile(path);
    if (!bytes)
        return nullptr;
    return fromBytes(*bytes, use);
}

std::shared_ptr<Image> Image::fromPixels(int width, int height, std::vector<uint8_t> rgba) {
    // Negative sizes are refused first, since the cast would turn them into huge values;
    // multiplying as size_t avoids int overflow. A 3 x 2 image needs 24 bytes, and 0 x 0 with no
    // bytes is accepted.
    if (width < 0 || height < 0 || rgba.size() != size_t(width) * size_t(height) * 4)
        return nullptr;
    auto img = std::shared_ptr<Image>(new Image());
    img->m_width = width;
    img->m_height = height;
    img->m_rgba = std::move(rgba);
    return img;
}

std::shared_ptr<Image> Image::imageNamed(const std::string& name) {
    if (!safeResourceName(name))
        return nullptr;
    // Any dot counts as an extension. The completed name is the cache key, so "icon" and
    // "icon.png" share one entry.
    std::string file = name.find('.') == std::string::npos ? name + ".png" : name;
    {
        // The lock ends with this block, so reading and decoding a file doesn't hold up other
        // threads' lookups.
        std::lock_guard lock(g_cacheMutex);
        auto it = g_cache.find(file);
        if (it != g_cache.end())
            return it->second;
    }
    auto img = imageWithContentsOfFile(files::join(files::resourcesDir(), file), ImageUse::Resource);
    // The program's drawn images live in the resources' images folder.
    if (!img)
        img = imageWithContentsOfFile(files::join(files::join(files::resourcesDir(), "images"), file),
                                      ImageUse::Resource);
    // Failures are not cached: the next request for the name tries both folders again.
    if (!img) {
        log::debug("No image named " + file);
        return nullptr;
    }
    // Set before the image enters the cache, after which other threads may be reading it.
    img->m_name = file;
    std::lock_guard lock(g_cacheMutex);
    // If another thread loaded the same file meanwhile, emplace keeps the earlier image and this
    // one is dropped, so both callers share one object.
    return g_cache.emplace(file, img).first->second;
}

void Image::clearCache() {
    std::lock_guard lock(g_cacheMutex);
    // Releases only the cache's references; images still held elsewhere live on, and a later
    // request loads a new object.
    g_cache.clear();
}

}  // namespace jc
