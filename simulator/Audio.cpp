#include "Audio.h"

#include <fstream>
#include <iterator>

namespace jc::sim {

std::string silentMp3(double seconds) {
    // A frame of 1152 samples at 48 kHz and 32 kbit/s is 96 bytes. With the
    // side information all zero, every granule has no data: silence.
    const int frames = static_cast<int>(seconds * 48000.0 / 1152.0) + 1;
    std::string frame(96, '\0');
    frame[0] = static_cast<char>(0xFF);
    frame[1] = static_cast<char>(0xFB);  // MPEG-1, Layer III, no CRC
    frame[2] = static_cast<char>(0x14);  // 32 kbit/s, 48 kHz, no padding
    frame[3] = static_cast<char>(0xC0);  // mono
    std::string out;
    out.reserve(static_cast<size_t>(frames) * frame.size());
    for (int i = 0; i < frames; ++i)
        out += frame;
    return out;
}

std::string mp3For(const std::string& assetsDir, const std::string& kind, const std::string& shortname) {
    bool safeName = !shortname.empty();
    for (char c : shortname)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
            safeName = false;
    if (!assetsDir.empty() && safeName) {
        std::ifstream in(assetsDir + "/" + kind + "/" + shortname + ".mp3", std::ios::binary);
        if (in) {
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (!bytes.empty())
                return bytes;
        }
    }
    return silentMp3(kind == "recordings" ? 6.0 : 3.0);
}

}  // namespace jc::sim
