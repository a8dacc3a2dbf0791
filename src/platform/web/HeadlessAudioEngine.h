// The headless audio engine: plays nothing, but records every address it
// was asked to play, so tests see what the program would have played.
#pragma once

#include <string>
#include <vector>

#include "platform/web/WebEngine.h"

namespace jc {

class HeadlessAudioEngine : public AudioEngine {
public:
    ~HeadlessAudioEngine() override;
    void play(const std::string& url, double timeoutSeconds) override;
    void stop() override;
    bool isPlaying() const override { return m_playing; }

    struct Played {
        std::string url;
        double timeoutSeconds;
    };
    // Every address any headless audio engine was asked to play, oldest first.
    static std::vector<Played> played();
    // How many headless engines are playing now.
    static int playingCount();
    static void clearLog();

private:
    bool m_playing = false;
};

}  // namespace jc
