#include "data/service/LoadImageOperation.h"

#include "data/Functions.h"
#include "data/service/ServiceRequest.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace jc {

namespace {

// Cache files are written one at a time on a thread of their own, in the
// order asked. Writes to one folder wait for each other on the folder's lock
// anyway; on the loader's slot they held up the next fetch. Each job holds
// its operation unfinished until it is done, so the queue's idle wait still
// sees the file. Made on first use; at exit it writes what is left, then
// ends.
class CacheWriter {
public:
    static CacheWriter& shared() {
        static CacheWriter writer;
        return writer;
    }
    void add(std::function<void()> job) {
        {
            std::lock_guard lock(m_mutex);
            m_jobs.push_back(std::move(job));
            if (!m_thread.joinable()) m_thread = std::thread([this] { loop(); });
        }
        m_wake.notify_one();
    }
    ~CacheWriter() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_one();
        if (m_thread.joinable()) m_thread.join();
    }

private:
    void loop() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
            if (m_jobs.empty()) return;
            std::deque<std::function<void()>> jobs;
            jobs.swap(m_jobs);
            lock.unlock();
            // Each job, and the hold it keeps, is let go as soon as it is done.
            for (auto& job : jobs) std::exchange(job, nullptr)();
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    std::thread m_thread;
    bool m_stop = false;
};

}  // namespace

std::shared_ptr<LoadImageOperation> LoadImageOperation::initWithImageUrl(
    const std::string& url, const std::shared_ptr<ImageView>& imageView, Handler handler) {
    std::shared_ptr<LoadImageOperation> op(new LoadImageOperation);
    op->m_image_url = service::formableAddress(url);
    op->m_imageView = imageView;
    op->m_viewTicket = imageView ? imageView->beginImageLoad() : 0;
    op->m_handler = std::move(handler);
    return op;
}

std::shared_ptr<LoadImageOperation> LoadImageOperation::initWithImageUrl(
    const std::string& url, const std::shared_ptr<ImageView>& imageView, Handler handler,
    std::shared_ptr<ActivityIndicatorView> activityView) {
    auto op = initWithImageUrl(url, imageView, std::move(handler));
    op->m_activityView = std::move(activityView);
    return op;
}

std::shared_ptr<LoadImageOperation> LoadImageOperation::initWithImageUrl(
    const std::string& url, const std::shared_ptr<ImageView>& imageView, Handler handler,
    std::shared_ptr<ActivityIndicatorView> activityView, int32_t width) {
    auto op = initWithImageUrl(url, imageView, std::move(handler), std::move(activityView));
    op->m_width = width;
    return op;
}

std::shared_ptr<LoadImageOperation> LoadImageOperation::initWithImageUrl(
    const std::string& url, const std::shared_ptr<ImageView>& imageView, Handler handler, int32_t width) {
    auto op = initWithImageUrl(url, imageView, std::move(handler));
    op->m_width = width;
    op->m_image_url_string = url;
    return op;
}

std::string LoadImageOperation::lastPathComponent(const std::string& url) {
    size_t end = url.find_last_not_of('/');
    if (end == std::string::npos) return url.empty() ? std::string() : "/";
    std::string trimmed = url.substr(0, end + 1);
    size_t slash = trimmed.rfind('/');
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

std::string LoadImageOperation::cacheFileName(int32_t width, const std::string& url) {
    if (width == 0) return lastPathComponent(url);
    return "w" + std::to_string(width) + lastPathComponent(url);
}

std::shared_ptr<Image> LoadImageOperation::cachedImage(const std::string& cacheName) {
    auto bytes = Functions::applicationDataFromFile(cacheName);
    if (!bytes) return nullptr;
    auto image = Image::fromBytes(*bytes, ImageUse::Thumbnail);
    if (!image) log::debug("Cached image " + cacheName + " does not decode; loading it again");
    return image;
}

void LoadImageOperation::main() {
    log::debug("LOAD IMAGE OPERATION MAIN");
    std::string bytes = service::fetch(m_image_url, http::Answer::Image);
    if (!bytes.empty()) m_image = Image::fromBytes(bytes, m_use);

    auto self = std::static_pointer_cast<LoadImageOperation>(shared_from_this());
    RunLoop::main().perform([self] {
        if (self->m_activityView) self->m_activityView->removeFromSuperview();
        if (self->m_image && self->m_image->pixelWidth() > 0) {
            if (auto view = self->m_imageView.lock()) view->finishImageLoad(self->m_viewTicket, self->m_image);
        } else {
            log::debug("LOAD IMAGE retrieved image  = SIZE 0");
        }
    });

    // Only bytes that made an image within the limits are kept: an error page
    // or an image bomb cached under an image's name would come back for good.
    if (m_image_url_string) {
        if (m_image) {
            CacheWriter::shared().add([hold = holdFinish(), name = cacheFileName(m_width, *m_image_url_string),
                                       bytes = std::move(bytes)] { writeCache(name, bytes); });
        } else {
            log::debug("fail");
        }
    }

    service::handBack(self, m_handler);
}

void LoadImageOperation::writeCache(const std::string& name, const std::string& bytes) {
    // A file already there stays unless it no longer decodes.
    if (files::exists(files::join(files::documentsDir(), name)) && cachedImage(name)) return;
    bool ok = !bytes.empty() && Functions::writeApplicationData(bytes, name);
    log::debug(ok ? "success" : "fail");
}

}  // namespace jc
