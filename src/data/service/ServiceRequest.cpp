/*
 * Forms request addresses, fetches them and writes them to the log. A missing address travels as
 * an empty optional: the forming functions return none on input they can't use, joined() passes
 * that on, and fetch() turns it into an empty answer, so callers need no check between the steps.
 * There are two ways to form an address: escapedAddress() and queryValue() change characters,
 * while formableAddress() only accepts or refuses the text as it is.
 */
#include "data/service/ServiceRequest.h"

#include <array>

#include "data/Functions.h"
#include "platform/core/Http.h"
#include "platform/core/Log.h"

namespace jc::service {

namespace {

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// "%" and "#" are left out because formableAddress() accepts them only under conditions. Bytes
// outside ASCII match no range and are refused.
bool mayStandInAddress(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    switch (c) {
        case '!':
        case '$':
        case '&':
        case '\'':
        case '(':
        case ')':
        case '*':
        case '+':
        case ',':
        case '-':
        case '.':
        case '/':
        case ':':
        case ';':
        case '=':
        case '?':
        case '@':
        case '_':
        case '~':
            return true;
        default:
            return false;
    }
}

constexpr size_t kLoggedAnswerLimit = 16 * 1024;

}  // namespace

std::optional<std::string> escapedAddress(const std::string& address) {
    return Functions::urlEncodeValue(address);
}

// Checks without changing anything: "a%20b" is returned as it stands, while "a b", "a%2" and
// "a#b#c" give none. An empty address passes and comes back empty, which is not the same as none.
std::optional<std::string> formableAddress(const std::string& address) {
    bool fragment = false;
    for (size_t i = 0; i < address.size(); ++i) {
        char c = address[i];
        if (mayStandInAddress(c)) continue;
        // Both digits must lie inside the text, so a "%" among the last two characters is refused.
        // The skip of 2, plus the loop's own step, moves past the whole escape.
        if (c == '%' && i + 2 < address.size() && isHex(address[i + 1]) && isHex(address[i + 2])) {
            i += 2;
            continue;
        }
        if (c == '#' && !fragment) {
            fragment = true;
            continue;
        }
        return std::nullopt;
    }
    return address;
}

std::optional<std::string> queryValue(const std::string& value) {
    auto escaped = Functions::urlEncodeValue(value);
    if (!escaped) return std::nullopt;
    std::string out;
    out.reserve(escaped->size());
    // The second pass handles separators that the address escaping leaves alone: "a&b=c" becomes
    // "a%26b%3Dc". A "%" written by the first pass falls to the default case, so it isn't escaped
    // twice.
    for (char c : *escaped) {
        switch (c) {
            case '&':
                out += "%26";
                break;
            case '=':
                out += "%3D";
                break;
            case '+':
                out += "%2B";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::optional<std::string> joined(std::initializer_list<std::optional<std::string>> pieces) {
    std::string out;
    for (const auto& piece : pieces) {
        if (!piece) return std::nullopt;
        out += *piece;
    }
    return out;
}

std::string fetch(const std::optional<std::string>& address, http::Answer kind) {
    if (!address) return {};
    return http::get(*address, kind);
}

// Copies the query pair by pair, replacing only the values of the listed keys:
// "x?phone=5&tokenid=9" becomes "x?phone=5&tokenid=(hidden)". Text without a "?" is returned
// whole.
std::string addressForLog(std::string_view address) {
    static constexpr std::array<std::string_view, 4> kHidden{"tokenid", "tokennum", "jcwsid", "verifier"};
    size_t q = address.find('?');
    if (q == std::string_view::npos) return std::string(address);
    std::string out(address.substr(0, q + 1));
    std::string_view query = address.substr(q + 1);
    bool first = true;
    while (true) {
        size_t amp = query.find('&');
        // For the last pair `amp` is npos, and substr() then takes all that is left; the same
        // holds for a pair without "=".
        std::string_view pair = query.substr(0, amp);
        if (!first) out += '&';
        first = false;
        size_t eq = pair.find('=');
        std::string_view key = pair.substr(0, eq);
        bool hide = false;
        for (auto h : kHidden) hide = hide || key == h;
        if (hide && eq != std::string_view::npos) {
            out.append(key);
            out += "=(hidden)";
        } else {
            out.append(pair);
        }
        if (amp == std::string_view::npos) break;
        query = query.substr(amp + 1);
    }
    return out;
}

void logAddress(const std::optional<std::string>& address) {
    if (address)
        log::debug(addressForLog(*address));
    else
        log::debug("(no address)");
}

void logAnswer(std::string_view answer) {
    if (answer.size() <= kLoggedAnswerLimit) {
        log::debug(answer);
        return;
    }
    // An answer of 20000 bytes is logged as its first 16384 followed by "... (20000 bytes)", so
    // the full size still shows.
    std::string line(answer.substr(0, kLoggedAnswerLimit));
    line += "... (" + std::to_string(answer.size()) + " bytes)";
    log::debug(line);
}

}  // namespace jc::service
