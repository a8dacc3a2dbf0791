// The live formatter of a number field: while a number is typed, a 0.3 s
// timer rewrites the field's text into the US display form, and short results
// lose their brackets and spaces so that typing "1555" does not jump about.
// The calling screen and the own-number verification screen both use it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace jc {

class Timer;

class LiveNumberFormatter {
public:
    static constexpr double kInterval = 0.3;

    // One pass of the formatter: "(", ")", "-" and spaces removed, a leading
    // "+1" or "1" kept as "+1 " / "1 ", the rest arranged by its length.
    // Empty text stays empty; any other character stays and is counted.
    static std::string format(std::string_view text);
    // What one tick of the format timer leaves in the field: format(), then,
    // for results of 8 characters or fewer, every "(", ")" and space removed.
    static std::string tick(std::string_view text);
    // The send check on a stripped number: 10 characters, or 11 beginning with "1".
    static bool phoneNumberValid(std::string_view stripped);

    // The format timer: repeats every 0.3 s on the main run loop, first tick
    // at once. Starting it stops a running one, so at most one runs.
    void start(std::function<void()> onTick);
    void stop();
    bool isRunning() const;

    LiveNumberFormatter() = default;
    ~LiveNumberFormatter();
    LiveNumberFormatter(const LiveNumberFormatter&) = delete;
    LiveNumberFormatter& operator=(const LiveNumberFormatter&) = delete;

private:
    std::shared_ptr<Timer> m_timer;
};

}  // namespace jc
