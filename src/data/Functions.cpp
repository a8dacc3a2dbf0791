/*
 * Turns raw values into display text, checks input, and reads or writes whole files. Phone
 * formatting strips punctuation, sets a leading country prefix aside and picks a layout by
 * character count, cutting through the same UTF-8 splitter as the shortening of long texts.
 * Substring helpers all rest on one search, and both file helpers check the folder and the name
 * before touching a file. Nothing is kept here between calls but the e-mail pattern, compiled
 * once.
 */
#include "data/Functions.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>

#include "data/Constants.h"
#include "platform/core/Device.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/core/Md5.h"
#include "platform/core/Regex.h"

namespace jc {

namespace {

// Splits UTF-8 text into its characters so that cutting never halves one.
// A stray byte that starts no valid sequence counts as a character of its own.
std::vector<std::string_view> characters(std::string_view s) {
    // The pieces are views into the caller's text, so that text must outlive the returned list.
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        // The lead byte's top bits give the length: 110 means two bytes, 1110 three, 11110 four.
        // Any other byte from 0x80 up, such as a lone continuation byte, counts as one.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        // A sequence cut off by the end of the text falls back to one byte, which also keeps the
        // continuation check below from reading past the end.
        if (i + len > s.size())
            len = 1;
        for (size_t k = 1; k < len; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
                len = 1;
                break;
            }
        }
        out.push_back(s.substr(i, len));
        i += len;
    }
    return out;
}

// The count is compared with npos before it is added to from: 6 + npos would wrap round to 5 and
// end the loop at once.
std::string joinChars(const std::vector<std::string_view>& chars, size_t from, size_t count = std::string::npos) {
    std::string out;
    for (size_t i = from; i < chars.size() && (count == std::string::npos || i < from + count); ++i)
        out.append(chars[i]);
    return out;
}

// "(555) 123-4567" from at least seven characters.
// Built by appending: GCC 12 warns falsely (-Wrestrict) on "(" + std::string.
std::string fullForm(const std::vector<std::string_view>& c) {
    std::string out = "(";
    out += joinChars(c, 0, 3);
    out += ") ";
    out += joinChars(c, 3, 3);
    out += "-";
    out += joinChars(c, 6);
    return out;
}

// "(555) 1234" from four to six characters.
std::string shortForm(const std::vector<std::string_view>& c) {
    std::string out = "(";
    out += joinChars(c, 0, 3);
    out += ") ";
    out += joinChars(c, 3);
    return out;
}

// Keeps a joined path directly inside the documents folder. A NUL is refused too, because system
// calls would end the name there.
bool isPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// The error_code form reports an unreadable path as false where the plain form would throw.
bool documentsFolderExists(const std::string& dir) {
    std::error_code ec;
    return !dir.empty() && std::filesystem::is_directory(dir, ec);
}

}  // namespace

std::optional<std::string> Functions::urlEncodeValue(const std::optional<std::string>& value) {
    if (!value)
        return std::nullopt;
    static constexpr std::string_view kept = "!$&'()*+,-./:;=?@_~";
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value->size());
    // The percent sign is not in the kept set, so "a b" gives "a%20b" and escaping that again
    // gives "a%2520b". Escape a text once only.
    for (char ch : *value) {
        auto c = static_cast<unsigned char>(ch);
        if (c >= 0x80)
            return std::nullopt;
        if (std::isalnum(c) || kept.find(ch) != std::string_view::npos) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

int64_t Functions::roundDouble(double value) {
    auto whole = static_cast<int64_t>(value);
    return value - static_cast<double>(whole) > 0.5 ? whole + 1 : whole;
}

std::string Functions::timeAgo(int64_t s) {
    if (s < 300)
        return "in the last 5 minutes ";
    struct Row {
        int64_t below;
        int64_t unit;
        const char* words;
    };
    // Rows are tried in order and the first whose limit lies above s wins, so the limits must keep
    // rising. A month here is 28 days and a year twelve of those, 336 days. For 5400 seconds the
    // 7200 row applies: 5400 / 3600 is 1.5, which rounds down to "1 hour ago ".
    static constexpr Row rows[] = {
        {3600, 60, "minutes ago "},          {7200, 3600, "hour ago "},
        {86400, 3600, "hours ago "},         {172800, 86400, "day ago "},
        {604800, 86400, "days ago "},        {1209600, 604800, "week ago "},
        {2419200, 604800, "weeks ago "},     {4838400, 2419200, "month ago "},
        {29030400, 2419200, "months ago "},  {58060800, 29030400, "year ago "},
        {INT64_MAX, 29030400, "years ago "},
    };
    for (const Row& r : rows) {
        // The second test lets the last row take even s equal to INT64_MAX, so the loop always
        // returns.
        if (s < r.below || r.below == INT64_MAX) {
            auto n = roundDouble(static_cast<double>(s) / static_cast<double>(r.unit));
            return std::to_string(n) + " " + r.words;
        }
    }
    return {};
}

std::optional<std::string> Functions::formatAsUSPhoneNumber(const std::optional<std::string>& phone) {
    if (!phone || phone->empty())
        return phone;
    // Stripping comes first so that "+1 (555) 123-4567" becomes "+15551234567" and the prefix and
    // length tests see only what counts.
    const std::string s = stripPhoneNumber(*phone);
    std::string prefix;
    std::string_view r = s;
    if (s.size() > 1 && s.starts_with("+1")) {
        prefix = "+1";
        r.remove_prefix(2);
    } else if (s.starts_with("1")) {
        prefix = "1";
        r.remove_prefix(1);
    }
    if (!prefix.empty()) {
        if (r.empty())
            return prefix;
        auto c = characters(r);
        std::string body;
        // After a prefix, 7 to 10 characters take the full form and 4 to 6 the short one; other
        // lengths stay ungrouped. "1555123" leaves "555123" and gives "1 (555) 123".
        if (c.size() > 10 || c.size() < 4)
            body = std::string(r);
        else if (c.size() >= 7)
            body = fullForm(c);
        else
            body = shortForm(c);
        return prefix + " " + body;
    }
    auto c = characters(s);
    // Without a prefix seven characters are a local number, "555-1234", and the area code form
    // starts at eight. Texts outside 4 to 10 characters come back stripped, not as they were
    // given.
    if (c.size() >= 11 || c.size() <= 3)
        return s;
    if (c.size() >= 8)
        return fullForm(c);
    return joinChars(c, 0, 3) + "-" + joinChars(c, 3);
}

bool Functions::validateEmailAddress(std::string_view email) {
    // Written out in five pieces; the two lone double quotes sit between them.
    static const std::string pattern =
        std::string(R"re((?:[a-z0-9!#$%\&'*+/=?\^_`{|}~-]+(?:\.[a-z0-9!#$%\&'*+/=?\^_`{|}~-]+)*|)re") + "\"" +
        R"re((?:[\x01-\x08\x0b\x0c\x0e-\x1f\x21\x23-\x5b\x5d-\x7f]|\\[\x01-\x09\x0b\x0c\x0e-\x7f])*)re" + "\"" +
        R"re()@(?:(?:[a-z0-9](?:[a-z0-9-]*[a-z0-9])?\.)+[a-z0-9](?:[a-z0-9-]*[a-z0-9])?|\[(?:(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\.){3}(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?|[a-z0-9-]*[a-z0-9]:(?:[\x01-\x08\x0b\x0c\x0e-\x1f\x21-\x5a\x53-\x7f]|\\[\x01-\x09\x0b\x0c\x0e-\x7f])+)\]))re";
    // Compiled on the first call and reused. If compiling fails, the value stays absent and every
    // address is refused.
    static const std::optional<Regex> regex = Regex::compile(pattern);
    return regex && regex->matchesWhole(email);
}

std::shared_ptr<ActivityIndicatorView> Functions::getActivityViewInCenterOfView(const std::shared_ptr<View>& view) {
    Rect f = view ? view->frame() : Rect{};
    auto indicator = ActivityIndicatorView::initWithActivityIndicatorStyle(ActivityIndicatorStyle::Gray);
    // Subtracting 10, half the indicator's size, centres it. The frame's own origin is included,
    // so the position is in the coordinates the frame is measured in: a frame at 0, 0 of 320 x 480
    // puts it at 150, 230.
    indicator->setFrame({f.x + f.width / 2 - 10, f.y + f.height / 2 - 10, 20, 20});
    indicator->startAnimating();
    return indicator;
}

bool Functions::writeApplicationData(const std::string& data, const std::string& fileName) {
    const std::string dir = files::documentsDir();
    if (!documentsFolderExists(dir)) {
        log::debug("Documents directory not found!");
        return false;
    }
    if (!isPlainFileName(fileName))
        return false;
    // The documents folder holds caches of what can be fetched again: the
    // write is atomic, but not waited for on the disk.
    return files::replaceFile(files::join(dir, fileName), data);
}

std::optional<std::string> Functions::applicationDataFromFile(const std::string& fileName) {
    const std::string dir = files::documentsDir();
    if (!documentsFolderExists(dir) || !isPlainFileName(fileName))
        return std::nullopt;
    const std::string path = files::join(dir, fileName);
    std::error_code ec;
    // A missing file or a directory of that name gives an absent result, which differs from the
    // empty text of an empty file.
    if (!std::filesystem::is_regular_file(path, ec))
        return std::nullopt;
    return files::readFile(path);
}

int64_t Functions::indexOfString(std::string_view needle, std::string_view text) {
    // A plain find would report an empty needle at 0; with -1, contains is false for it and
    // stringBetweenStrings gives an empty text. The result is a byte offset, as the substr in
    // stringBetweenStrings needs.
    if (needle.empty())
        return -1;
    auto at = text.find(needle);
    return at == std::string_view::npos ? -1 : static_cast<int64_t>(at);
}

// Takes the text first and the needle second, the reverse of indexOfString; both are string views,
// so the compiler won't notice a swap.
int64_t Functions::strpos(std::string_view text, std::string_view needle) { return indexOfString(needle, text); }

bool Functions::contains(std::string_view text, std::string_view needle) { return indexOfString(needle, text) >= 0; }

std::string Functions::stringBetweenStrings(std::string_view a, std::string_view b, std::string_view text) {
    auto start = indexOfString(a, text);
    if (start < 0)
        return {};
    // Searching only behind the first marker ignores an earlier closing one: with "[" and "]", the
    // text "]x[ab]" gives "ab".
    std::string_view rest = text.substr(static_cast<size_t>(start) + a.size());
    auto end = indexOfString(b, rest);
    if (end < 0)
        return {};
    return std::string(rest.substr(0, static_cast<size_t>(end)));
}

std::string Functions::padToLength(int64_t n, std::string_view text) {
    auto c = characters(text);
    // A negative n means no limit. The dots come on top of n, so "hello" cut to 3 becomes the six
    // characters "hel...".
    if (n < 0 || static_cast<int64_t>(c.size()) <= n)
        return std::string(text);
    return joinChars(c, 0, static_cast<size_t>(n)) + "...";
}

std::string Functions::stripPhoneNumber(std::string_view phone) {
    std::string out;
    out.reserve(phone.size());
    for (char c : phone) {
        if (c != '(' && c != ')' && c != '-' && c != ' ')
            out.push_back(c);
    }
    return out;
}

std::shared_ptr<Image> Functions::resizeImageWithMaxWidth(int maxWidth, const std::shared_ptr<Image>& image) {
    if (!image || maxWidth < 1 || image->pixelWidth() < 1 || image->pixelHeight() < 1)
        return nullptr;
    const double w = image->pixelWidth(), h = image->pixelHeight();
    // The longer side decides, so 800 x 600 at 320 gives a scale of 0.4 and 320 x 240. Smaller
    // images are enlarged by the same rule.
    const double scale = maxWidth / (w > h ? w : h);
    // A very thin image could round to nothing: 1000 x 1 at 100 has a height of 0.1, which is
    // raised to 1.
    const int outW = std::max(1, static_cast<int>(std::lround(w * scale)));
    const int outH = std::max(1, static_cast<int>(std::lround(h * scale)));
    // Bilinear sampling at the centre of each new pixel.
    const auto& src = image->rgba();
    const int sw = image->pixelWidth(), sh = image->pixelHeight();
    std::vector<uint8_t> out(static_cast<size_t>(outW) * outH * 4);
    for (int y = 0; y < outH; ++y) {
        // Maps the centre of a new row to the old rows; halving four rows puts row 0 at 0.5,
        // midway between old rows 0 and 1. The clamp keeps edge rows inside the image when
        // enlarging.
        const double fy = std::clamp((y + 0.5) * h / outH - 0.5, 0.0, h - 1);
        const int y0 = static_cast<int>(fy), y1 = std::min(y0 + 1, sh - 1);
        const double ty = fy - y0;
        for (int x = 0; x < outW; ++x) {
            const double fx = std::clamp((x + 0.5) * w / outW - 0.5, 0.0, w - 1);
            const int x0 = static_cast<int>(fx), x1 = std::min(x0 + 1, sw - 1);
            const double tx = fx - x0;
            for (int c = 0; c < 4; ++c) {
                auto at = [&](int px, int py) { return double(src[(static_cast<size_t>(py) * sw + px) * 4 + c]); };
                const double top = at(x0, y0) * (1 - tx) + at(x1, y0) * tx;
                const double bottom = at(x0, y1) * (1 - tx) + at(x1, y1) * tx;
                // The weights add up to 1, so the blend stays within 0 to 255 and fits the byte
                // after rounding.
                out[(static_cast<size_t>(y) * outW + x) * 4 + c] =
                    static_cast<uint8_t>(std::lround(top * (1 - ty) + bottom * ty));
            }
        }
    }
    return Image::fromPixels(outW, outH, std::move(out));
}

std::string Functions::randomString() {
    static constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyz123";
    const uint32_t length = 50 + random::next32() % 30;
    std::string out;
    out.reserve(length);
    for (uint32_t i = 0; i < length; ++i)
        out.push_back(alphabet[random::next32() % 29]);
    return out;
}

std::string md5(std::string_view text) { return md5Hex(text); }

std::string requestVerifier(const std::vector<std::string>& values, std::string_view separator) {
    std::string joined;
    for (const auto& v : values) {
        joined += v;
        // The separator follows each value, the last one included, so "a" and "b" hash as "a:b:"
        // and then the key. The order of the values changes the digest.
        joined += separator;
    }
    joined += SKEY();
    std::string digest = md5(joined);
    std::transform(digest.begin(), digest.end(), digest.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return digest;
}

}  // namespace jc
