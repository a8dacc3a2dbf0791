// The diagnostic log: plain lines, diagnostics only, nothing reads them back.
// Callers never pass secrets (service key, salt, identifier, token ids, card
// data, the text a verifier is made from). Any thread may log.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace jc::log {

// Writes one line to the log (standard error unless a sink is set).
void debug(std::string_view line);

// Replaces where lines go; an empty function restores standard error.
// Tests use it to capture what the program logged.
void setSink(std::function<void(std::string_view)> sink);

// Collects every line logged while it lives; restores the previous sink after.
class Capture {
public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    std::string text() const;  // all lines, each ending in "\n"
    bool contains(std::string_view needle) const;

private:
    struct State;
    State* m_state;
};

}  // namespace jc::log
