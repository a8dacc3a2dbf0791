// What the presenter asks of the real audio player. The player lives in a
// library of its own (engines/), loaded when the first sound is played, so
// the program starts without the media libraries' weight.
#pragma once

#include <string>

namespace jc::shell {

class AudioPlayer {
public:
    virtual ~AudioPlayer() = default;
    // Starts playing the address; gives up a fetch that has not started
    // playing within the time-out. Returns at once.
    virtual void play(const std::string& url, double timeoutSeconds) = 0;
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;
};

// The library's one entry point; `log` takes the player's diagnostics.
using MakeAudioPlayer = AudioPlayer* (*)(void (*log)(const char* line));
inline constexpr const char* kMakeAudioPlayerSymbol = "jc_make_audio_player";

}  // namespace jc::shell
