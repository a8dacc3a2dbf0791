/*
 * Converts text to numbers without ever reporting failure. Both functions skip white space, take
 * one optional sign and stop at the first character that doesn't fit, so " -12abc" gives -12 and
 * "abc" gives 0.
 */
#include "data/service/TextValues.h"

#include <cfloat>
#include <charconv>
#include <limits>
#include <string>

namespace jc {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

size_t skipSpace(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && isSpace(s[i])) ++i;
    return i;
}

}  // namespace

int32_t intValue(std::string_view s) {
    size_t i = skipSpace(s);
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    int64_t v = 0;
    // One above the largest positive value, so that the magnitude of -2147483648 fits. Pinning `v`
    // here after each digit also keeps the 64-bit product from overflowing, however many digits
    // follow.
    constexpr int64_t kLimit = int64_t(std::numeric_limits<int32_t>::max()) + 1;
    for (; i < s.size() && isDigit(s[i]); ++i) {
        v = v * 10 + (s[i] - '0');
        if (v > kLimit) {
            v = kLimit;  // keep scanning costs nothing; the value is pinned
        }
    }
    if (negative) return v >= kLimit ? std::numeric_limits<int32_t>::min() : static_cast<int32_t>(-v);
    return v >= kLimit ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(v);
}

float floatValue(std::string_view s) {
    size_t i = skipSpace(s);
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    // Starts after the sign, because from_chars does not accept a leading "+"; the sign is applied
    // at the end.
    const size_t start = i;
    int64_t intDigits = 0;  // significant digits before the point
    int64_t fracZeros = 0;  // zeros right after the point before any other digit
    bool seenDigit = false, seenNonZero = false;
    while (i < s.size() && isDigit(s[i])) {
        seenDigit = true;
        if (s[i] != '0') seenNonZero = true;
        if (seenNonZero) ++intDigits;
        ++i;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i])) {
            seenDigit = true;
            if (s[i] != '0')
                seenNonZero = true;
            else if (!seenNonZero)
                ++fracZeros;
            ++i;
        }
    }
    if (!seenDigit) return 0.0f;
    int64_t exponent = 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        bool expNegative = false;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) expNegative = s[j++] == '-';
        // Without a digit after it the "e" is not part of the number, and `i` stays before it:
        // "2e" reads as 2.
        if (j < s.size() && isDigit(s[j])) {
            for (; j < s.size() && isDigit(s[j]); ++j)
                if (exponent < 1000000) exponent = exponent * 10 + (s[j] - '0');
            if (expNegative) exponent = -exponent;
            i = j;
        }
    }
    if (!seenNonZero) return negative ? -0.0f : 0.0f;
    float value = 0.0f;
    auto [ptr, ec] = std::from_chars(s.data() + start, s.data() + i, value, std::chars_format::general);
    (void)ptr;
    if (ec == std::errc::result_out_of_range) {
        // from_chars reports too large and too small alike, so the decimal exponent of the first
        // significant digit decides. "1e50" gives 1 - 1 + 50 = 50 and becomes FLT_MAX; "0.001e-60"
        // gives -60 - 2 - 1 = -63 and becomes 0.
        int64_t magnitude = intDigits > 0 ? intDigits - 1 + exponent : exponent - fracZeros - 1;
        value = magnitude > 0 ? FLT_MAX : 0.0f;
    } else if (ec != std::errc()) {
        value = 0.0f;
    }
    return negative ? -value : value;
}

}  // namespace jc
