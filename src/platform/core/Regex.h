// Regular expressions on PCRE2 (no recursion per input character, unlike
// std::regex, so long inputs cannot exhaust the stack).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace jc {

class Regex {
public:
    // Compiles the pattern (UTF-8); nullopt when it does not compile.
    static std::optional<Regex> compile(std::string_view pattern);
    // True when the whole text matches, not just a part of it.
    bool matchesWhole(std::string_view text) const;

private:
    struct Code;
    explicit Regex(std::shared_ptr<Code> code) : m_code(std::move(code)) {}
    std::shared_ptr<Code> m_code;
};

}  // namespace jc
