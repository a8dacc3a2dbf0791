/*
 * Reads JSON text into a tree of values, looks up and changes entries in that tree, and writes it
 * back as text. Reading goes from parse() into a recursive-descent Parser whose methods share one
 * position and one error; the first failure ends the whole parse. Writing recurses through
 * dumpTo(), which appends to a single string. Objects keep their entries in the order they were
 * added, so keys are found by scanning and come out in the order they were read.
 */
#include "platform/ui/Json.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/core/Utf8.h"

namespace jc::json {

// Null means either that the key is absent or that this value isn't an object. The pointer leads
// into the object's own storage, so don't hold it across a set().
const Value* Value::find(const std::string& key) const {
    if (!isObject())
        return nullptr;
    for (auto& [k, v] : asObject())
        if (k == key)
            return &v;
    return nullptr;
}

void Value::set(const std::string& key, Value v) {
    // A value of another kind is discarded here and becomes an empty object, so set() always ends
    // with the key stored.
    if (!isObject())
        *this = Value(Object{});
    for (auto& [k, old] : asObject())
        if (k == key) {
            // Replacing in place keeps the key's position and keeps keys unique, which find()
            // relies on since it stops at the first match.
            old = std::move(v);
            return;
        }
    asObject().emplace_back(key, std::move(v));
}

std::string quote(const std::string& s) {
    std::string out = "\"";
    // The bytes are taken as unsigned so that those of multi-byte UTF-8 characters, 0x80 and up,
    // pass the test below and are copied unchanged; as negative chars they would count as control
    // characters.
    for (unsigned char c : s) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += char(c);
                }
        }
    }
    return out + "\"";
}

// The depth is that of the value being written: its children go one level deeper and its closing
// bracket returns to its own level. With indent 2, an entry of the outermost object starts after 2
// spaces and one inside a nested object after 4.
void Value::dumpTo(std::string& out, int indent, int depth) const {
    auto newline = [&](int d) {
        if (indent > 0) {
            out += '\n';
            out.append(size_t(indent * d), ' ');
        }
    };
    if (isNull()) {
        out += "null";
    } else if (isBool()) {
        out += asBool() ? "true" : "false";
    } else if (isNumber()) {
        double d = asNumber();
        // JSON has no spelling for infinity or NaN, so these are written as null and don't come
        // back as numbers.
        if (!std::isfinite(d)) {
            out += "null";
        } else if (d == std::floor(d) && std::fabs(d) < 1e15) {
            // Whole numbers skip the %.10g form, which keeps ten significant digits and would turn
            // 12345678901 into 1.23456789e+10. The 1e15 bound also keeps the cast within the range
            // of long long.
            out += std::to_string(static_cast<long long>(d));
        } else {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%.10g", d);
            out += buf;
        }
    } else if (isString()) {
        out += quote(asString());
    } else if (isArray()) {
        auto& a = asArray();
        out += '[';
        for (size_t i = 0; i < a.size(); i++) {
            if (i)
                out += ',';
            newline(depth + 1);
            a[i].dumpTo(out, indent, depth + 1);
        }
        // An empty array stays "[]" on one line even when indenting.
        if (!a.empty())
            newline(depth);
        out += ']';
    } else {
        auto& o = asObject();
        out += '{';
        for (size_t i = 0; i < o.size(); i++) {
            if (i)
                out += ',';
            newline(depth + 1);
            out += quote(o[i].first);
            out += indent > 0 ? ": " : ":";
            o[i].second.dumpTo(out, indent, depth + 1);
        }
        if (!o.empty())
            newline(depth);
        out += '}';
    }
}

std::string Value::dump(int indent) const {
    std::string out;
    dumpTo(out, indent, 0);
    return out;
}

namespace {

// The position i is the next unread byte, and a method that succeeds leaves it just past what it
// read. The text is held by reference and must outlive the parser. An empty optional means that
// fail() has already been called; literal() and hex4() only return false and leave the report to
// their caller.
struct Parser {
    const std::string& s;
    size_t i = 0;
    std::string error;
    int depth = 0;

    void fail(const std::string& what) {
        // Only the first failure is kept, as it is the closest to the cause.
        if (!error.empty())
            return;
        int line = 1, col = 1;
        for (size_t k = 0; k < i && k < s.size(); k++) {
            if (s[k] == '\n') {
                line++;
                col = 1;
            } else {
                col++;
            }
        }
        error = "line " + std::to_string(line) + ", column " + std::to_string(col) + ": " + what;
    }

    void ws() {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r'))
            i++;
    }

    bool literal(const char* word) {
        size_t n = std::char_traits<char>::length(word);
        // Near the end of the text compare() sees fewer than n characters and doesn't match. What
        // follows the word isn't looked at: in "truex" the "x" is left for the caller to reject.
        if (s.compare(i, n, word) == 0) {
            i += n;
            return true;
        }
        return false;
    }

    static void utf8(std::string& out, unsigned cp) { appendUtf8(out, cp); }

    bool hex4(unsigned& out) {
        // Checking the length once lets the loop read four bytes without testing for the end. A
        // bad digit leaves i just after it.
        if (i + 4 > s.size())
            return false;
        out = 0;
        for (int k = 0; k < 4; k++) {
            char c = s[i++];
            out <<= 4;
            if (c >= '0' && c <= '9')
                out |= unsigned(c - '0');
            else if (c >= 'a' && c <= 'f')
                out |= unsigned(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                out |= unsigned(c - 'A' + 10);
            else
                return false;
        }
        return true;
    }

    std::optional<std::string> string() {
        if (i >= s.size() || s[i] != '"') {
            fail("expected a string");
            return std::nullopt;
        }
        i++;
        std::string out;
        while (i < s.size()) {
            char c = s[i++];
            if (c == '"')
                return out;
            // A raw line break or tab inside quotes is refused; it has to be written as an escape.
            if (static_cast<unsigned char>(c) < 0x20) {
                fail("control character in a string");
                return std::nullopt;
            }
            if (c != '\\') {
                out += c;
                continue;
            }
            // A backslash as the last byte leaves the loop and is reported as an unterminated
            // string.
            if (i >= s.size())
                break;
            char e = s[i++];
            switch (e) {
                case '"':
                case '\\':
                case '/':
                    out += e;
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'u': {
                    unsigned cp;
                    if (!hex4(cp)) {
                        fail("bad \\u escape");
                        return std::nullopt;
                    }
                    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < s.size() && s[i] == '\\' && s[i + 1] == 'u') {
                        i += 2;
                        unsigned lo;
                        if (!hex4(lo) || lo < 0xDC00 || lo > 0xDFFF) {
                            fail("bad surrogate pair");
                            return std::nullopt;
                        }
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                    }
                    utf8(out, cp);
                    break;
                }
                default:
                    fail("bad escape");
                    return std::nullopt;
            }
        }
        fail("unterminated string");
        return std::nullopt;
    }

    std::optional<Value> value() {
        ws();
        if (i >= s.size()) {
            fail("unexpected end");
            return std::nullopt;
        }
        // Each nested array or object takes another round of recursion, so the limit keeps deeply
        // nested input from using up the stack. Level 200 is still read; level 201 fails.
        if (++depth > 200) {
            fail("nested too deeply");
            return std::nullopt;
        }
        // Lowers the depth on every return below, so siblings don't add up and only real nesting
        // counts.
        struct Leave {
            int& d;
            ~Leave() { d--; }
        } leave{depth};
        char c = s[i];
        if (c == '{') {
            i++;
            Object o;
            ws();
            if (i < s.size() && s[i] == '}') {
                i++;
                return Value(std::move(o));
            }
            while (true) {
                // After a comma another key is required, so {"a":1,} fails with "expected a
                // string".
                ws();
                auto k = string();
                if (!k)
                    return std::nullopt;
                ws();
                if (i >= s.size() || s[i] != ':') {
                    fail("expected ':'");
                    return std::nullopt;
                }
                i++;
                auto v = value();
                if (!v)
                    return std::nullopt;
                // The check runs before k and v are moved into the object. As the value has been
                // read by then, the reported place is after it, not at the repeated key.
                for (auto& [key, old] : o)
                    if (key == *k) {
                        fail("duplicate key \"" + *k + "\"");
                        return std::nullopt;
                    }
                o.emplace_back(std::move(*k), std::move(*v));
                ws();
                if (i < s.size() && s[i] == ',') {
                    i++;
                    continue;
                }
                if (i < s.size() && s[i] == '}') {
                    i++;
                    return Value(std::move(o));
                }
                fail("expected ',' or '}'");
                return std::nullopt;
            }
        }
        if (c == '[') {
            i++;
            Array a;
            ws();
            if (i < s.size() && s[i] == ']') {
                i++;
                return Value(std::move(a));
            }
            while (true) {
                // A comma must be followed by another value: in [1,] this call meets the "]" and
                // fails with "unexpected character".
                auto v = value();
                if (!v)
                    return std::nullopt;
                a.push_back(std::move(*v));
                ws();
                if (i < s.size() && s[i] == ',') {
                    i++;
                    continue;
                }
                if (i < s.size() && s[i] == ']') {
                    i++;
                    return Value(std::move(a));
                }
                fail("expected ',' or ']'");
                return std::nullopt;
            }
        }
        if (c == '"') {
            auto str = string();
            if (!str)
                return std::nullopt;
            return Value(std::move(*str));
        }
        if (literal("true"))
            return Value(true);
        if (literal("false"))
            return Value(false);
        if (literal("null"))
            return Value(nullptr);
        if (c == '-' || (c >= '0' && c <= '9')) {
            size_t start = i;
            if (s[i] == '-')
                i++;
            // Takes the whole run of characters that can occur in a number and lets strtod judge
            // it. For "1-2" strtod stops at the second "-", so the end isn't reached and the
            // number is refused.
            while (i < s.size() && (isdigit(static_cast<unsigned char>(s[i])) || s[i] == '.' || s[i] == 'e' ||
                                    s[i] == 'E' || s[i] == '+' || s[i] == '-'))
                i++;
            std::string num = s.substr(start, i - start);
            char* end = nullptr;
            double d = std::strtod(num.c_str(), &end);
            if (!end || *end != '\0' || num == "-") {
                // Goes back so that the message points at the first character of the number.
                i = start;
                fail("bad number");
                return std::nullopt;
            }
            return Value(d);
        }
        fail("unexpected character");
        return std::nullopt;
    }
};

}  // namespace

// The text must hold exactly one value, with nothing but whitespace around it. On success the
// error is empty; on failure the value is empty and the error names the place.
ParseResult parse(const std::string& text) {
    Parser p{text, 0, {}, 0};
    auto v = p.value();
    ParseResult r;
    if (v) {
        p.ws();
        if (p.i != text.size()) {
            p.fail("text after the value");
            // The value itself was well formed, but it is dropped so that a result never carries
            // both a value and an error. For "[1] x" the error is at column 5.
            v.reset();
        }
    }
    r.value = std::move(v);
    r.error = p.error;
    return r;
}

}  // namespace jc::json
