// Loads an image into an image view. main() fetches the bytes on a queue
// thread; they are decoded on a thread of the loader's own, so the queue's
// slot is free for the next fetch. On the main thread it then removes the busy
// indicator (when it holds one), puts a decoded image into the view (unless
// the view has been given another image or load since) and hands the
// operation to the target. A view or target that has gone by then is
// left alone.
//
// The form made with a width alone also keeps the address text and caches
// what it fetched in the documents folder under cacheFileName(), unless a
// file of that name that decodes is already there. Only bytes that decoded
// within the limits of the loader's use are cached. Screens look the name up
// first with cachedImage() and make no loader when it gives an image.
//
// The cache file is written on a thread of its own after the image has been
// handed to the main thread, and only once no other image is being fetched
// or decoded (or after a second), so the file may still be on its way when
// the handler runs. The operation counts as finished (isFinished(), the
// queue's idle wait) only once it has been handed back and its file is
// written.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Action.h"
#include "platform/core/OperationQueue.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"

namespace jc {

class LoadImageOperation final : public Operation {
public:
    using Handler = Action<std::shared_ptr<LoadImageOperation>>;

    static std::shared_ptr<LoadImageOperation> initWithImageUrl(const std::string& url,
                                                                const std::shared_ptr<ImageView>& imageView,
                                                                Handler handler);
    static std::shared_ptr<LoadImageOperation> initWithImageUrl(
        const std::string& url, const std::shared_ptr<ImageView>& imageView, Handler handler,
        std::shared_ptr<ActivityIndicatorView> activityView);
    static std::shared_ptr<LoadImageOperation> initWithImageUrl(
        const std::string& url, const std::shared_ptr<ImageView>& imageView, Handler handler,
        std::shared_ptr<ActivityIndicatorView> activityView, int32_t width);
    static std::shared_ptr<LoadImageOperation> initWithImageUrl(const std::string& url,
                                                                const std::shared_ptr<ImageView>& imageView,
                                                                Handler handler, int32_t width);

    // "w" + width + the last path component of the address text ("w51x.gif");
    // the component alone when the width is 0.
    static std::string cacheFileName(int32_t width, const std::string& url);
    // The text after the last "/" once trailing "/" are dropped, query and all.
    static std::string lastPathComponent(const std::string& url);
    // The image cached under `cacheName`, decoded within the thumbnail
    // limits; none when the file is missing or does not decode (cut short,
    // or past the limits), which counts as no cache file: load it again.
    static std::shared_ptr<Image> cachedImage(const std::string& cacheName);

    void main() override;
    // Kept for its callers; main() has the cache file written.
    void cacheImage() {}

    const std::optional<std::string>& image_url() const { return m_image_url; }
    const std::shared_ptr<Image>& image() const { return m_image; }
    void setImage(std::shared_ptr<Image> v) { m_image = std::move(v); }
    std::shared_ptr<ImageView> imageView() const { return m_imageView.lock(); }
    const std::shared_ptr<ActivityIndicatorView>& activityView() const { return m_activityView; }
    void setActivityView(std::shared_ptr<ActivityIndicatorView> v) { m_activityView = std::move(v); }
    // What the image is for, which sets its limits; a thumbnail unless set.
    ImageUse use() const { return m_use; }
    void setUse(ImageUse v) { m_use = v; }
    int32_t width() const { return m_width; }
    void setWidth(int32_t v) { m_width = v; }
    const std::optional<std::string>& image_url_string() const { return m_image_url_string; }

private:
    LoadImageOperation() = default;
    // After the fetch, off the queue's slot: decodes, hands back, caches.
    // `hold` keeps the operation unfinished until the file is written.
    void finish(std::string bytes, std::shared_ptr<void> hold);
    // On the cache writer's thread.
    static void writeCache(const std::string& name, const std::string& bytes);

    Handler m_handler;
    std::optional<std::string> m_image_url;
    std::shared_ptr<Image> m_image;
    std::weak_ptr<ImageView> m_imageView;
    // The view shows the image only if it still waits for this load.
    uint64_t m_viewTicket = 0;
    std::shared_ptr<ActivityIndicatorView> m_activityView;
    int32_t m_width = 0;
    ImageUse m_use = ImageUse::Thumbnail;
    std::optional<std::string> m_image_url_string;
};

}  // namespace jc
