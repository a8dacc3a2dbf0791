// The real audio engine: plays an address (MP3 and the like) with Qt
// Multimedia, loaded on first use. When the media library cannot be loaded,
// nothing plays and the failure is logged once.
#pragma once

#include <memory>

#include "platform/web/WebEngine.h"
#include "shell/AudioPlayer.h"

namespace jc::shell {

class QtAudioEngine final : public AudioEngine {
public:
    QtAudioEngine();
    ~QtAudioEngine() override;

    void play(const std::string& url, double timeoutSeconds) override;
    void stop() override;
    bool isPlaying() const override;

    // How many engines play now (tests, benchmarks).
    static int playingCount();

private:
    std::unique_ptr<AudioPlayer> m_player;
};

}  // namespace jc::shell
