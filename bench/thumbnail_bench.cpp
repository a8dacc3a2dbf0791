// 100 cold thumbnails through LoadImageOperation in the caching width form the
// screens use, on a 10-wide queue, against 10 bare libcurl threads fetching
// the same 100 thumbnails from the same local server, each thread reusing its
// handle. The loader's queue and the bare threads live for the whole run, so
// both may keep their connections from round to round. Rounds alternate the
// two arms (which one goes first alternates too) and every loader round
// starts from a fresh, empty cache folder. Prints both
// times and their ratio (min, median, max), then what the parts of the
// loader's work cost on their own. Goal: the loader within 1.3x.
//
// The thumbnails are 51 x 36 GIFs drawn and LZW-coded as the simulator's
// are (giflib's encoder), about 2 KB each.
//
// A loader round is timed from queueing the 100 operations until the main
// thread has run the hand-back of every one (each image is in its view by
// then). The loader writes its cache files behind the loads, once no image
// is being fetched or decoded, so they are still on their way at that point:
// the round waits for them outside the timing (the queue's idle wait covers
// them) and checks that all 100 are there before the next round starts. A bare round is timed from waking the
// threads until all 100 bodies are in and compared.
//
//   thumbnail_bench [ROUNDS]   (default 41: the machine's noise needs many)
//
// Log lines go to a sink that drops them: their text is still made, but the
// terminal's speed is not measured.

#include <httplib.h>
#include <stdlib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Images.h"
#include "data/Functions.h"
#include "data/service/LoadImageOperation.h"
#include "platform/core/Curl.h"
#include "platform/core/Files.h"
#include "platform/core/Http.h"
#include "platform/core/Log.h"
#include "platform/core/OperationQueue.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/ImageView.h"

namespace {

constexpr int kThumbnails = 100;
constexpr int kWidth = 51;  // the width the screens cache under
constexpr int kThreads = 10;

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

class ThumbnailServer {
public:
    ThumbnailServer() {
        for (int i = 0; i < kThumbnails; ++i)
            m_images.push_back(jc::sim::encodeGif(
                jc::sim::drawThumbnail("Prank " + std::to_string(i), i % 2 ? "Songs" : "Calls", kWidth, 36)));
        m_server.Get("/image.php", [this](const httplib::Request& req, httplib::Response& res) {
            const std::string name = req.get_param_value("image");  // thumbs/p<i>.gif
            const int i = std::atoi(name.c_str() + std::min<size_t>(name.size(), 8));
            if (name.rfind("thumbs/p", 0) != 0 || i < 0 || i >= kThumbnails) {
                res.status = 404;
                return;
            }
            res.set_content(m_images[size_t(i)], "image/gif");
        });
        // Many connections at once, each kept alive for as long as the client
        // likes. The library listens with a backlog of 5; the socket is
        // caught as it is made and listened on again with a longer one.
        m_server.new_task_queue = [] { return new httplib::ThreadPool(48); };
        m_server.set_keep_alive_max_count(1000000);
        m_server.set_socket_options([this](int sock) {
            int yes = 1;
            ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
            // Accepted connections inherit it: an answer's head and body go
            // out at once instead of waiting on the client's delayed ACK.
            ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
            m_listening = sock;
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        if (m_port <= 0 || ::listen(m_listening, 1024) != 0) {
            std::fprintf(stderr, "the thumbnail server cannot listen\n");
            std::exit(1);
        }
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~ThumbnailServer() {
        m_server.stop();
        m_thread.join();
    }
    std::string address(int i) const {
        return "http://127.0.0.1:" + std::to_string(m_port) + "/image.php?image=thumbs/p" + std::to_string(i) +
               ".gif&width=51&height=36";
    }
    const std::string& image(int i) const { return m_images[size_t(i)]; }

private:
    std::vector<std::string> m_images;
    httplib::Server m_server;
    int m_port = 0;
    int m_listening = -1;
    std::thread m_thread;
};

class FreshCacheFolder {
public:
    FreshCacheFolder() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "jc-thumbs-XXXXXX").string();
        m_dir = mkdtemp(tmpl.data()) ? tmpl : std::string();
        jc::files::setDocumentsDirForTests(m_dir);
    }
    ~FreshCacheFolder() {
        jc::files::setDocumentsDirForTests("");
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    size_t files() const {
        std::error_code ec;
        return size_t(std::distance(std::filesystem::directory_iterator(m_dir, ec), {}));
    }

private:
    std::string m_dir;
};

struct Screen {
    void imageLoaded(std::shared_ptr<jc::LoadImageOperation> op) {
        ++handed;
        if (op->image())
            ++shown;
    }
    int handed = 0;
    int shown = 0;
};

// The loader arm: from queueing the 100 operations until every one has been
// handed back on the main thread, its image in its view. The cache files are
// waited for (and counted) after the clock stops. The queue lives for the
// whole run, as the program's does.
double loaderRound(const ThumbnailServer& server, jc::OperationQueue& queue) {
    FreshCacheFolder cache;
    auto screen = std::make_shared<Screen>();
    std::vector<std::shared_ptr<jc::ImageView>> views;
    for (int i = 0; i < kThumbnails; ++i)
        views.push_back(jc::ImageView::create());
    const auto t0 = Clock::now();
    for (int i = 0; i < kThumbnails; ++i)
        queue.addOperation(jc::LoadImageOperation::initWithImageUrl(
            server.address(i), views[size_t(i)],
            jc::LoadImageOperation::Handler(screen, &Screen::imageLoaded), kWidth));
    jc::RunLoop::main().runUntil([&] { return screen->handed == kThumbnails; }, 120);
    const double ms = msSince(t0);
    // Idle only once every cache file is written.
    queue.waitUntilAllOperationsAreFinished();
    if (screen->shown != kThumbnails || cache.files() != size_t(kThumbnails)) {
        std::fprintf(stderr, "loader round: %d shown, %zu cached of %d\n", screen->shown, cache.files(),
                     kThumbnails);
        std::exit(1);
    }
    return ms;
}

size_t appendBytes(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

// 10 threads of bare libcurl sharing out the 100 addresses. With `reuse`
// the threads live for the whole run, each with one handle (and so its
// connection) that it keeps, as the loader's queue and its threads do;
// otherwise every round starts its threads and every request makes a handle.
class BareFetchers {
public:
    BareFetchers(const ThumbnailServer& server, bool reuse) : m_server(server), m_reuse(reuse) {
        if (reuse)
            for (int t = 0; t < kThreads; ++t)
                m_threads.emplace_back([this] { keptLoop(); });
    }
    ~BareFetchers() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_start.notify_all();
        for (auto& t : m_threads)
            t.join();
    }

    double round() {
        m_next = 0;
        m_good = 0;
        const auto t0 = Clock::now();
        if (m_reuse) {
            std::unique_lock lock(m_mutex);
            m_finished = 0;
            ++m_generation;
            m_start.notify_all();
            m_done.wait(lock, [this] { return m_finished == kThreads; });
        } else {
            std::vector<std::thread> threads;
            for (int t = 0; t < kThreads; ++t)
                threads.emplace_back([this] { fetchAll(nullptr); });
            for (auto& t : threads)
                t.join();
        }
        const double ms = msSince(t0);
        if (m_good != kThumbnails) {
            std::fprintf(stderr, "bare round: %d of %d fetched\n", m_good.load(), kThumbnails);
            std::exit(1);
        }
        return ms;
    }

private:
    void keptLoop() {
        CURL* handle = jc::curl::api()->curl_easy_init();
        unsigned seen = 0;
        for (;;) {
            {
                std::unique_lock lock(m_mutex);
                m_start.wait(lock, [&] { return m_stop || m_generation != seen; });
                if (m_stop)
                    break;
                seen = m_generation;
            }
            fetchAll(handle);
            std::lock_guard lock(m_mutex);
            if (++m_finished == kThreads)
                m_done.notify_all();
        }
        jc::curl::api()->curl_easy_cleanup(handle);
    }

    void fetchAll(CURL* kept) {
        const jc::curl::Api* api = jc::curl::api();
        for (int i; (i = m_next++) < kThumbnails;) {
            CURL* h = kept ? kept : api->curl_easy_init();
            std::string body;
            const std::string url = m_server.address(i);
            api->curl_easy_setopt(h, CURLOPT_URL, url.c_str());
            api->curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
            api->curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, appendBytes);
            api->curl_easy_setopt(h, CURLOPT_WRITEDATA, &body);
            if (api->curl_easy_perform(h) == CURLE_OK && body == m_server.image(i))
                ++m_good;
            if (!kept)
                api->curl_easy_cleanup(h);
        }
    }

    const ThumbnailServer& m_server;
    const bool m_reuse;
    std::atomic<int> m_next{0}, m_good{0};
    std::mutex m_mutex;
    std::condition_variable m_start, m_done;
    unsigned m_generation = 0;
    int m_finished = 0;
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};

// The program's own fetch (platform/core/Http) on 10 threads, nothing else.
double programFetchRound(const ThumbnailServer& server) {
    std::atomic<int> next{0}, good{0};
    const auto t0 = Clock::now();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i; (i = next++) < kThumbnails;)
                if (jc::http::get(server.address(i)) == server.image(i))
                    ++good;
        });
    for (auto& t : threads)
        t.join();
    return good == kThumbnails ? msSince(t0) : -1;
}

double decodeAll(const ThumbnailServer& server) {
    const auto t0 = Clock::now();
    for (int i = 0; i < kThumbnails; ++i)
        if (!jc::Image::fromBytes(server.image(i), jc::ImageUse::Thumbnail))
            return -1;
    return msSince(t0);
}

double cacheAll(const ThumbnailServer& server) {
    FreshCacheFolder cache;
    const auto t0 = Clock::now();
    for (int i = 0; i < kThumbnails; ++i)
        if (!jc::Functions::writeApplicationData(
                server.image(i), jc::LoadImageOperation::cacheFileName(kWidth, server.address(i))))
            return -1;
    return msSince(t0);
}

struct Figures {
    double min, median, max;
};
Figures figures(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    const double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    return {v.front(), median, v.back()};
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 41;
    jc::log::setSink([](std::string_view) {});
    (void)jc::RunLoop::main();  // this thread is the main thread
    if (!jc::curl::api()) {
        std::fprintf(stderr, "libcurl: %s\n", jc::curl::loadError().c_str());
        return 1;
    }
    ThumbnailServer server;
    auto queue = jc::OperationQueue::create(kThreads);
    BareFetchers bare(server, true), freshHandles(server, false);
    // One round of each unmeasured: libraries opened, caches warm.
    loaderRound(server, *queue);
    bare.round();

    std::vector<double> loader, bareMs, ratio;
    for (int r = 0; r < rounds; ++r) {
        double l, b;
        if (r % 2 == 0) {
            l = loaderRound(server, *queue);
            b = bare.round();
        } else {
            b = bare.round();
            l = loaderRound(server, *queue);
        }
        loader.push_back(l);
        bareMs.push_back(b);
        ratio.push_back(l / b);
    }
    const Figures lf = figures(loader), bf = figures(bareMs), rf = figures(ratio);
    std::printf("%d thumbnails, %d rounds (min / median / max)\n", kThumbnails, rounds);
    std::printf("  LoadImageOperation, 10-wide queue, caching: %8.2f %8.2f %8.2f ms\n", lf.min, lf.median, lf.max);
    std::printf("  bare libcurl, 10 threads, handles reused:  %8.2f %8.2f %8.2f ms\n", bf.min, bf.median, bf.max);
    std::printf("  ratio (loader / bare, per round):          %8.2f %8.2f %8.2f x   (goal <= 1.3)\n", rf.min,
                rf.median, rf.max);

    // Where the loader's time goes: each part alone, medians of the rounds.
    std::vector<double> fetch, fresh, decode, write;
    for (int r = 0; r < rounds; ++r) {
        fetch.push_back(programFetchRound(server));
        fresh.push_back(freshHandles.round());
        decode.push_back(decodeAll(server));
        write.push_back(cacheAll(server));
    }
    std::printf("parts, medians:\n");
    std::printf("  the program's fetch alone, 10 threads:     %8.2f ms\n", figures(fetch).median);
    std::printf("  bare libcurl, a new handle per request:    %8.2f ms\n", figures(fresh).median);
    std::printf("  decoding the 100 on one thread:            %8.2f ms\n", figures(decode).median);
    std::printf("  writing the 100 cache files on one thread: %8.2f ms\n", figures(write).median);
    return 0;
}
