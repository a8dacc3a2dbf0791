/*
 * Turns raw request text into key and value pairs, escapes text for URLs, XML, JSON and log lines,
 * parses numbers, and makes digests and random identifiers. parseQuery splits first and passes
 * each piece through percentDecode afterwards; the Query lookups then scan the pairs in order. The
 * random results all come from randomBytes: randomHex calls it directly, randomAlnum goes through
 * randomNumber. The number parsers answer rejected input with an empty optional.
 */
#include "Util.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace jc::sim {

bool Query::has(std::string_view key) const {
    for (const auto& [k, v] : items)
        if (k == key)
            return true;
    return false;
}

// An absent key and a key with an empty value look the same here; has or find tells them apart.
std::string Query::value(std::string_view key) const {
    auto found = find(key);
    return found ? *found : std::string();
}

std::optional<std::string> Query::find(std::string_view key) const {
    for (const auto& [k, v] : items)
        if (k == key)
            return v;
    return std::nullopt;
}

Query parseQuery(std::string_view raw) {
    Query q;
    size_t pos = 0;
    // pos may equal the size, for empty text or after a trailing "&"; substr allows that and gives
    // an empty part, which is skipped. After the last part pos becomes size + 1 and the loop ends.
    while (pos <= raw.size()) {
        size_t amp = raw.find('&', pos);
        if (amp == std::string_view::npos)
            amp = raw.size();
        std::string_view part = raw.substr(pos, amp - pos);
        if (!part.empty()) {
            // Only the first "=" splits, and it is looked for before decoding: "a=b%26c=d" gives
            // the key a and the value "b&c=d".
            size_t eq = part.find('=');
            if (eq == std::string_view::npos)
                q.items.emplace_back(percentDecode(part), std::string());
            else
                q.items.emplace_back(percentDecode(part.substr(0, eq)), percentDecode(part.substr(eq + 1)));
        }
        pos = amp + 1;
    }
    return q;
}

static int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string percentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text. A cut or malformed escape is kept as it stands:
        // "%4" and "%zz" come out unchanged, while "%41" gives 4 * 16 + 1 = 65, an "A".
        if (text[i] == '%' && i + 2 < text.size()) {
            int hi = hexValue(text[i + 1]);
            int lo = hexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

std::string percentEncode(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // The byte is unsigned so that c >> 4 stays within 0 to 15; a negative char would index
    // outside the table.
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

// Length of the valid UTF-8 sequence that starts at s[i], or 0.
static size_t utf8Length(std::string_view s, size_t i) {
    auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    size_t n;
    uint32_t cp;
    if (c < 0x80)
        return 1;
    if ((c & 0xE0) == 0xC0) {
        n = 2;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (i + n > s.size())
        return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    // Rejects overlong forms, surrogates, values past U+10FFFF and two code points that XML 1.0
    // forbids. C0 80 gives cp 0 with n = 2, below 0x80, so it fails; E2 82 AC gives 0x20AC with n
    // = 3 and passes.
    if ((n == 2 && cp < 0x80) || (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF)
        return 0;
    return n;
}

std::string xmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default:
                // Control characters cannot stand in XML 1.0: they are dropped.
                if (c >= 0x20 || c == '\t' || c == '\n' || c == '\r')
                    out.push_back(static_cast<char>(c));
            }
            ++i;
            continue;
        }
        size_t n = utf8Length(text, i);
        if (n == 0) {
            out.push_back('?');
            ++i;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    return out;
}

std::string dumpJson(const nlohmann::ordered_json& value) {
    // The replace handler matters because the default one throws on invalid UTF-8.
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string logSafe(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        // Space is escaped too, so the result holds no blanks. "%" passes unchanged, so the output
        // cannot be decoded back with certainty.
        if (c > 0x20 && c < 0x7F) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

std::string md5Lower(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(text.data(), text.size(), digest, &len, EVP_md5(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < len; ++i) {
        out.push_back(hex[digest[i] >> 4]);
        out.push_back(hex[digest[i] & 15]);
    }
    return out;
}

static void randomBytes(unsigned char* buf, int n) {
    if (RAND_bytes(buf, n) != 1) {
        // The system source failed; an identifier still has to come out.
        static thread_local std::mt19937_64 fallback{std::random_device{}()};
        for (int i = 0; i < n; ++i)
            buf[i] = static_cast<unsigned char>(fallback());
    }
}

std::string randomHex(int bytes) {
    std::vector<unsigned char> buf(static_cast<size_t>(bytes));
    randomBytes(buf.data(), bytes);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned char c : buf) {
        out.push_back(hex[c >> 4]);
        out.push_back(hex[c & 15]);
    }
    return out;
}

uint32_t randomNumber(uint32_t below) {
    if (below <= 1)
        return 0;
    // Rejection sampling keeps the draw uniform.
    uint32_t limit = UINT32_MAX - UINT32_MAX % below;
    // limit is a multiple of below: for 10 it is 4294967295 - 5 = 4294967290. The six draws from
    // there up are thrown away, since they would favour the remainders 0 to 5.
    for (;;) {
        uint32_t v;
        randomBytes(reinterpret_cast<unsigned char*>(&v), sizeof v);
        if (v < limit)
            return v % below;
    }
}

std::string randomAlnum(int length) {
    // The set has exactly 32 characters, the bound passed to randomNumber below; the two must
    // change together. I, O, 0 and 1 are left out.
    static const char* chars = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::string out;
    for (int i = 0; i < length; ++i)
        out.push_back(chars[randomNumber(32)]);
    return out;
}

std::optional<long long> parseInt(std::string_view text) {
    if (text.empty() || text.size() > 19)
        return std::nullopt;
    size_t i = 0;
    bool neg = false;
    if (text[0] == '-' || text[0] == '+') {
        neg = text[0] == '-';
        i = 1;
    }
    if (i == text.size())
        return std::nullopt;
    long long v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        v = v * 10 + (text[i] - '0');
    }
    return neg ? -v : v;
}

std::optional<double> parseDouble(std::string_view text) {
    if (text.empty() || text.size() > 64)
        return std::nullopt;
    // strtod needs a terminated string, which a view does not promise. It sets errno on a range
    // error but never clears it, hence the reset, and end must reach the full length, so "1.5x"
    // fails.
    std::string s(text);
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(s.c_str(), &end);
    if (errno != 0 || end != s.c_str() + s.size())
        return std::nullopt;
    return v;
}

bool isDigits(std::string_view text) {
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

bool isLoopbackAddress(std::string_view addr) {
    return addr.starts_with("127.") || addr == "::1" || addr.starts_with("::ffff:127.");
}

std::string toLower(std::string_view text) {
    std::string out(text);
    // Only ASCII letters change, whatever the locale; the bytes of other UTF-8 characters pass
    // through.
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string trim(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t' || text[b] == '\r' || text[b] == '\n'))
        ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t' || text[e - 1] == '\r' || text[e - 1] == '\n'))
        --e;
    return std::string(text.substr(b, e - b));
}

}  // namespace jc::sim
