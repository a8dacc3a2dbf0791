/*
 * Logs play requests from all engines in one shared list and counts the engines now playing, both
 * under one mutex.
 */
#include "platform/web/HeadlessAudioEngine.h"

#include <mutex>

namespace jc {

namespace {
std::mutex g_mutex;
std::vector<HeadlessAudioEngine::Played> g_played;
int g_playing = 0;
}  // namespace

// Keeps the shared count right when an engine is destroyed while playing.
HeadlessAudioEngine::~HeadlessAudioEngine() { stop(); }

void HeadlessAudioEngine::play(const std::string& url, double timeoutSeconds) {
    std::lock_guard lock(g_mutex);
    g_played.push_back({url, timeoutSeconds});
    // Counts engines, not requests: two plays on one engine log two entries but add one, which a
    // single stop removes.
    if (!m_playing)
        g_playing++;
    m_playing = true;
}

void HeadlessAudioEngine::stop() {
    std::lock_guard lock(g_mutex);
    if (m_playing)
        g_playing--;
    m_playing = false;
}

std::vector<HeadlessAudioEngine::Played> HeadlessAudioEngine::played() {
    std::lock_guard lock(g_mutex);
    return g_played;
}

int HeadlessAudioEngine::playingCount() {
    std::lock_guard lock(g_mutex);
    return g_playing;
}

void HeadlessAudioEngine::clearLog() {
    std::lock_guard lock(g_mutex);
    g_played.clear();
}

}  // namespace jc
