// Small text helpers of the simulator: query parsing, escaping, digests and
// random identifiers. Nothing here keeps state.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace jc::sim {

// The pairs of a query or form body in the order they came. Values are
// percent-decoded; "+" stays "+", since the program sends its values
// unescaped and a "+" in a phone number or an e-mail address means itself.
struct Query {
    std::vector<std::pair<std::string, std::string>> items;

    bool has(std::string_view key) const;
    // The first value of the key, or the empty text.
    std::string value(std::string_view key) const;
    std::optional<std::string> find(std::string_view key) const;
};

Query parseQuery(std::string_view raw);
std::string percentDecode(std::string_view text);
std::string percentEncode(std::string_view text);

// Text for XML character data and attribute values: the five special
// characters escaped, control characters dropped and bytes that are no valid
// UTF-8 replaced by "?", so an answer stays well-formed whatever came in.
std::string xmlEscape(std::string_view text);
// Compact JSON with bytes that are no valid UTF-8 written as U+FFFD, so a
// record of whatever came in stays readable.
std::string dumpJson(const nlohmann::ordered_json& value);
// Printable ASCII only, everything else as %XX: safe for one log line.
std::string logSafe(std::string_view text);

std::string md5Lower(std::string_view text);

// Random text from the system's cryptographic source.
std::string randomHex(int bytes);
std::string randomAlnum(int length);  // upper-case letters and digits
uint32_t randomNumber(uint32_t below);

// Whole-text integer parse: optional sign, decimal digits, nothing else.
std::optional<long long> parseInt(std::string_view text);
std::optional<double> parseDouble(std::string_view text);

bool isDigits(std::string_view text);
bool isLoopbackAddress(std::string_view addr);
std::string toLower(std::string_view text);
std::string trim(std::string_view text);

}  // namespace jc::sim
