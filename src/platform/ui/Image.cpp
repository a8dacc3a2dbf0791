#include "platform/ui/Image.h"

#include <map>
#include <mutex>

#include "platform/core/Files.h"
#include "platform/core/Log.h"

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#define STBI_NO_STDIO
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace jc {

namespace {
std::mutex g_cacheMutex;
std::map<std::string, std::shared_ptr<Image>> g_cache;

bool safeResourceName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.find("..") != std::string::npos ||
        name.find('\0') != std::string::npos)
        return false;
    return true;
}
}  // namespace

std::shared_ptr<Image> Image::fromBytes(const std::string& bytes) {
    if (bytes.empty() || bytes.size() > size_t(INT32_MAX))
        return nullptr;
    int w = 0, h = 0, comp = 0;
    unsigned char* px = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), int(bytes.size()), &w,
                                              &h, &comp, 4);
    if (!px)
        return nullptr;
    auto img = std::shared_ptr<Image>(new Image());
    img->m_width = w;
    img->m_height = h;
    img->m_rgba.assign(px, px + size_t(w) * size_t(h) * 4);
    stbi_image_free(px);
    return img;
}

std::shared_ptr<Image> Image::imageWithContentsOfFile(const std::string& path) {
    auto bytes = files::readFile(path);
    if (!bytes)
        return nullptr;
    return fromBytes(*bytes);
}

std::shared_ptr<Image> Image::fromPixels(int width, int height, std::vector<uint8_t> rgba) {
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
    std::string file = name.find('.') == std::string::npos ? name + ".png" : name;
    {
        std::lock_guard lock(g_cacheMutex);
        auto it = g_cache.find(file);
        if (it != g_cache.end())
            return it->second;
    }
    auto img = imageWithContentsOfFile(files::join(files::resourcesDir(), file));
    // The program's drawn images live in the resources' images folder.
    if (!img)
        img = imageWithContentsOfFile(files::join(files::join(files::resourcesDir(), "images"), file));
    if (!img) {
        log::debug("No image named " + file);
        return nullptr;
    }
    img->m_name = file;
    std::lock_guard lock(g_cacheMutex);
    return g_cache.emplace(file, img).first->second;
}

void Image::clearCache() {
    std::lock_guard lock(g_cacheMutex);
    g_cache.clear();
}

}  // namespace jc
