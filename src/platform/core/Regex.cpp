// Turns a UTF-8 pattern into PCRE2 code that copies of a Regex share, and runs it on whole texts
// with fresh match data for each call.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "platform/core/Regex.h"

#include <pcre2.h>

namespace jc {

struct Regex::Code {
    pcre2_code* code = nullptr;
    ~Code() { pcre2_code_free(code); }
};

std::optional<Regex> Regex::compile(std::string_view pattern) {
    int err = 0;
    PCRE2_SIZE offset = 0;
    // Anchored at both ends: the whole text must match.
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                     PCRE2_UTF | PCRE2_ANCHORED | PCRE2_ENDANCHORED, &err, &offset, nullptr);
    if (!code)
        return std::nullopt;
    // The result is ignored: where JIT is not available, pcre2_match interprets the same code.
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
    auto c = std::make_shared<Code>();
    c->code = code;
    return Regex(std::move(c));
}

bool Regex::matchesWhole(std::string_view text) const {
    pcre2_match_data* md = pcre2_match_data_create_from_pattern(m_code->code, nullptr);
    if (!md)
        return false;
    int rc = pcre2_match(m_code->code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, 0, md, nullptr);
    pcre2_match_data_free(md);
    // Negative codes cover both "no match" and errors such as invalid UTF-8 in the text.
    return rc >= 0;
}

}  // namespace jc
