#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace jc {

// Appends the code point as UTF-8 (callers pass values up to 0x10FFFF).
inline void appendUtf8(std::string& out, unsigned cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// Length in bytes of the character that starts at `i`: its whole UTF-8
// sequence, or 1 for a stray byte that starts no valid sequence, so that
// cutting at character bounds never halves a character.
inline size_t utf8CharLength(std::string_view s, size_t i) {
    auto c = static_cast<unsigned char>(s[i]);
    size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    if (i + len > s.size())
        return 1;
    for (size_t k = 1; k < len; ++k) {
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
            return 1;
    }
    return len;
}

// The text split into its characters (code points, as above).
inline std::vector<std::string_view> utf8Characters(std::string_view s) {
    std::vector<std::string_view> out;
    for (size_t i = 0; i < s.size();) {
        size_t len = utf8CharLength(s, i);
        out.push_back(s.substr(i, len));
        i += len;
    }
    return out;
}

// The number of characters (code points, as above) in the text.
inline size_t utf8Length(std::string_view s) {
    size_t n = 0;
    for (size_t i = 0; i < s.size(); i += utf8CharLength(s, i))
        ++n;
    return n;
}

}  // namespace jc
