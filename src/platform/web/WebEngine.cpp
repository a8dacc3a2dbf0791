/*
 * Makes the web and audio engines, from a factory set earlier or else as headless ones. The
 * factories are globals guarded by g_mutex. make() copies one under the lock and calls it after
 * release, so a factory may itself call setFactory() without deadlock.
 */
#include "platform/web/WebEngine.h"

#include <algorithm>
#include <cctype>
#include <mutex>

#include "platform/web/HeadlessAudioEngine.h"
#include "platform/web/HeadlessWebEngine.h"

namespace jc {

namespace {
std::mutex g_mutex;
WebEngine::Factory g_webFactory;
AudioEngine::Factory g_audioFactory;
}  // namespace

std::unique_ptr<WebEngine> WebEngine::make(WebEngineClient& client) {
    Factory f;
    {
        std::lock_guard lock(g_mutex);
        f = g_webFactory;
    }
    // With no factory set, or one that returns null, the headless engine is used.
    if (f)
        if (auto e = f(client))
            return e;
    return std::make_unique<HeadlessWebEngine>(client);
}

void WebEngine::setFactory(Factory factory) {
    std::lock_guard lock(g_mutex);
    g_webFactory = std::move(factory);
}

std::unique_ptr<AudioEngine> AudioEngine::make() {
    Factory f;
    {
        std::lock_guard lock(g_mutex);
        f = g_audioFactory;
    }
    if (f)
        if (auto e = f())
            return e;
    return std::make_unique<HeadlessAudioEngine>();
}

void AudioEngine::setFactory(Factory factory) {
    std::lock_guard lock(g_mutex);
    g_audioFactory = std::move(factory);
}

bool AudioEngine::isAudioURL(const std::string& url) {
    // The path's extension, without query or fragment.
    std::string path = url.substr(0, url.find_first_of("?#"));
    auto dot = path.rfind('.');
    auto slash = path.rfind('/');
    // A dot before the last slash belongs to a folder, so /v1.2/song has no extension, while
    // /a/song.MP3?x=1 loses its query and gives mp3, a match.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return false;
    std::string ext = path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    static const char* audio[] = {"mp3", "m4a", "aac", "wav", "ogg", "oga", "flac"};
    return std::any_of(std::begin(audio), std::end(audio), [&](const char* a) { return ext == a; });
}

}  // namespace jc
