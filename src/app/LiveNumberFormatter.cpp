/*
 * Arranges typed text as a phone number, checks a stripped one, and owns the repeating timer that
 * drives the formatting. The formatting functions are static and touch no field, so the callback
 * given to start() has to read the text and write it back.
 */
#include "app/LiveNumberFormatter.h"

#include "data/Functions.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"

namespace jc {

namespace {

// Characters, not bytes: a typed letter outside ASCII counts once.
size_t characterCount(std::string_view s) {
    // UTF-8 continuation bytes look like 10xxxxxx and are skipped, so a two-byte "é" counts as 1.
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

std::string without(std::string_view s, std::string_view chars) {
    std::string out;
    out.reserve(s.size());
    for (char c : s)
        if (chars.find(c) == std::string_view::npos)
            out += c;
    return out;
}

}  // namespace

std::string LiveNumberFormatter::format(std::string_view text) {
    log::debug("T");
    log::debug("STR TO FORMAT = " + std::string(text));
    if (text.empty())
        return {};
    return Functions::formatAsUSPhoneNumber(std::string(text)).value_or("");
}

std::string LiveNumberFormatter::tick(std::string_view text) {
    std::string s = format(text);
    // The length is taken before anything is removed: "(555) 1" has 7 characters and becomes
    // "5551", while a result of 9 keeps its brackets. Hyphens stay either way.
    if (characterCount(s) <= 8)
        s = without(s, "() ");
    return s;
}

bool LiveNumberFormatter::phoneNumberValid(std::string_view stripped) {
    const size_t n = characterCount(stripped);
    // front() is reached only when n is 11, so empty text never gets that far.
    return n == 10 || (n == 11 && stripped.front() == '1');
}

void LiveNumberFormatter::start(std::function<void()> onTick) {
    stop();
    m_timer = RunLoop::main().addTimer(
        kInterval, true, [onTick = std::move(onTick)](Timer&) { onTick(); }, true);
}

void LiveNumberFormatter::stop() {
    if (m_timer)
        m_timer->invalidate();
    m_timer.reset();
}

bool LiveNumberFormatter::isRunning() const { return m_timer && m_timer->isValid(); }

LiveNumberFormatter::~LiveNumberFormatter() { stop(); }

}  // namespace jc
