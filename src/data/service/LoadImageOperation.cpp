#include "data/service/LoadImageOperation.h"

#include "data/Functions.h"
#include "data/service/ServiceRequest.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/core/Wakeup.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace jc {

namespace {

using SteadyTime = std::chrono::steady_clock::time_point;

// Threads that run jobs handed to them, made when first needed, at most
// `threads` of them. With one thread the jobs run in the order given. A job
// offered while `backlog` jobs already wait is refused, and the caller runs
// it itself. A sleeping thread is woken only for jobs beyond one for each
// thread at work: waking one costs the caller a system call, and on a busy
// or virtual machine more than a short job. At exit the jobs left are run,
// then the threads end.
//
// The threads run at `niceness` (the scheduler's nice value, raised from
// the program's): work in the background then gives way at once to the
// threads that fetch and to the main thread when they wake.
//
// Background threads may also be held back while foreground work is under
// way (while a token from foreground() is held, counted): their jobs then
// wait until the foreground is quiet, or until the oldest has waited
// `maxDelay` or the bytes the waiting jobs hold (as offered) reach `maxBytes`.
class JobThreads {
public:
    struct HoldBack {
        std::chrono::milliseconds maxDelay;
        size_t maxBytes;
    };
    JobThreads(int threads, size_t backlog, int niceness, std::optional<HoldBack> holdBack = std::nullopt)
        : m_max(std::max(1, threads)), m_backlog(backlog), m_niceness(niceness), m_holdBack(holdBack) {}
    ~JobThreads() {
        std::vector<std::thread> threads;
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
            threads.swap(m_threads);
        }
        m_wake.wakeAll();
        for (auto& t : threads) t.join();
    }
    bool offer(std::function<void()>& job, size_t bytes = 0) {
        bool wake = true;
        {
            std::lock_guard lock(m_mutex);
            if (m_stop || m_jobs.size() >= m_backlog) return false;
            // A thread at work takes the next job when it is done: one
            // waiting behind each of them needs no sleeper woken.
            wake = m_jobs.size() + 1 > size_t(m_busy);
            m_jobs.push_back({std::move(job), std::chrono::steady_clock::now(), bytes});
            m_waitingBytes += bytes;
            if (int(m_threads.size()) < std::min(m_max, m_busy + int(m_jobs.size())))
                m_threads.emplace_back([this] { loop(); });
        }
        if (wake) m_wake.wakeOne();
        return true;
    }
    // Foreground work under way until the token and its copies are gone.
    std::shared_ptr<void> foreground() {
        m_foreground.fetch_add(1, std::memory_order_relaxed);
        return std::shared_ptr<void>(nullptr, [this](void*) {
            if (m_foreground.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
            // Taken so a thread about to sleep on the count either sees it
            // at zero or is asleep already and gets the wake-up.
            { std::lock_guard lock(m_mutex); }
            m_wake.wakeAll();
        });
    }

private:
    struct Job {
        std::function<void()> run;
        SteadyTime since;
        size_t bytes;
    };

    // Under the mutex: whether the first job must wait, and for how long at most.
    std::optional<std::chrono::nanoseconds> holdFor() const {
        if (!m_holdBack || m_stop || m_foreground.load(std::memory_order_acquire) == 0 ||
            m_waitingBytes >= m_holdBack->maxBytes)
            return std::nullopt;
        auto left = m_jobs.front().since + m_holdBack->maxDelay - std::chrono::steady_clock::now();
        if (left <= std::chrono::nanoseconds::zero()) return std::nullopt;
        return std::chrono::duration_cast<std::chrono::nanoseconds>(left);
    }

    void loop() {
        // On Linux a nice value is a thread's own (0 names this one), and a
        // new thread takes its maker's: it is set from the main thread's.
        // Raising it needs no privilege; a thread that cannot keeps its own.
        if (m_niceness > 0)
            (void)::setpriority(PRIO_PROCESS, 0, ::getpriority(PRIO_PROCESS, ::getpid()) + m_niceness);
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
            if (m_jobs.empty()) return;
            if (auto wait = holdFor()) {
                m_wake.waitFor(lock, *wait);
                continue;
            }
            auto job = std::move(m_jobs.front().run);
            m_waitingBytes -= m_jobs.front().bytes;
            m_jobs.pop_front();
            ++m_busy;
            lock.unlock();
            // The job, and what it holds, is let go as soon as it is done.
            std::exchange(job, nullptr)();
            lock.lock();
            --m_busy;
        }
    }

    const int m_max;
    const size_t m_backlog;
    const int m_niceness;
    const std::optional<HoldBack> m_holdBack;
    std::atomic<int> m_foreground{0};
    std::mutex m_mutex;
    Wakeup m_wake;
    std::deque<Job> m_jobs;
    std::vector<std::thread> m_threads;
    size_t m_waitingBytes = 0;
    int m_busy = 0;
    bool m_stop = false;
};

// Cache files are written one at a time, in the order asked: writes to one
// folder wait for each other on the folder's lock anyway. They are written
// behind the loads: while images are being fetched and decoded the files
// wait (a second at most, 8 MB of them at most), as the file system's work
// slowed the fetches a screen waits for by a third.
JobThreads& cacheWriter() {
    static JobThreads writer(1, SIZE_MAX, 10,
                             JobThreads::HoldBack{std::chrono::milliseconds(1000), 8u << 20});
    return writer;
}

// Decoding, the hand-back and the cache write of images whose bytes are in.
// They run here, not in the queue's slot, so the slot goes to the next fetch
// at once: a fetch that waits for its connection's peer to wake costs more
// the longer the connection was left alone. When too much is waiting here
// the loader does its own. A little below the program's priority (the
// writer further still): in rounds of 100 thumbnails the loads took about a
// twentieth less time.
JobThreads& imageFinisher() {
    // Made after the writer, so it ends first and its last jobs can still write.
    (void)cacheWriter();
    static JobThreads finisher(int(std::clamp(std::thread::hardware_concurrency() / 2, 1u, 4u)), 32, 5);
    return finisher;
}

void runThere(JobThreads& threads, std::function<void()> job, size_t bytes = 0) {
    if (!threads.offer(job, bytes)) job();
}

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
    // Until the image is on its way to its view.
    auto loading = cacheWriter().foreground();
    std::string bytes = service::fetch(m_image_url, http::Answer::Image);
    auto self = std::static_pointer_cast<LoadImageOperation>(shared_from_this());
    // With nothing else to fetch this thread does the rest itself: handing
    // it on would only add a thread's wake-up to the image's way.
    if (!othersWaiting()) {
        finish(std::move(bytes), holdFinish());
        return;
    }
    runThere(imageFinisher(),
             [self, hold = holdFinish(), loading = std::move(loading), bytes = std::move(bytes)]() mutable {
                 self->finish(std::move(bytes), std::move(hold));
             });
}

void LoadImageOperation::finish(std::string bytes, std::shared_ptr<void> hold) {
    if (!bytes.empty()) m_image = Image::fromBytes(bytes, m_use);

    auto self = std::static_pointer_cast<LoadImageOperation>(shared_from_this());
    // One turn of the main thread: the view, then the target.
    RunLoop::main().perform([self] {
        if (self->m_activityView) self->m_activityView->removeFromSuperview();
        if (self->m_image && self->m_image->pixelWidth() > 0) {
            if (auto view = self->m_imageView.lock()) view->finishImageLoad(self->m_viewTicket, self->m_image);
        } else {
            log::debug("LOAD IMAGE retrieved image  = SIZE 0");
        }
        if (self->m_handler) self->m_handler(self);
    });

    // Only bytes that made an image within the limits are kept: an error page
    // or an image bomb cached under an image's name would come back for good.
    if (!m_image_url_string) return;
    if (!m_image) {
        log::debug("fail");
        return;
    }
    const size_t size = bytes.size();
    runThere(
        cacheWriter(),
        [hold = std::move(hold), name = cacheFileName(m_width, *m_image_url_string), bytes = std::move(bytes)] {
            writeCache(name, bytes);
        },
        size);
}

void LoadImageOperation::writeCache(const std::string& name, const std::string& bytes) {
    // A file already there stays unless it no longer decodes.
    if (files::exists(files::join(files::documentsDir(), name)) && cachedImage(name)) return;
    bool ok = !bytes.empty() && Functions::writeApplicationData(bytes, name);
    log::debug(ok ? "success" : "fail");
}

}  // namespace jc
