// MP3 files of the simulator: the previews and recordings that
// scripts/make-sim-assets speaks, or a few seconds of silence when the
// assets were not made (the files then still play).
#pragma once

#include <string>

namespace jc::sim {

// "previews" or "recordings"; the bytes of DIR/KIND/SHORTNAME.mp3 when that
// file exists, otherwise the silent stand-in.
std::string mp3For(const std::string& assetsDir, const std::string& kind, const std::string& shortname);
// Seconds of MPEG-1 Layer III silence (48 kHz, mono, 32 kbit/s).
std::string silentMp3(double seconds);

}  // namespace jc::sim
