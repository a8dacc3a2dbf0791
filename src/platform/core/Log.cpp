/*
 * Sends each line to the current sink or to standard error, under one mutex that also guards
 * replacing the sink. A capture swaps in its own sink and puts the former one back when destroyed,
 * so nested captures must end in reverse order.
 */
#include "platform/core/Log.h"

#include <cstdio>
#include <mutex>
#include <vector>

namespace jc::log {

namespace {
std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}
std::function<void(std::string_view)>& sink() {
    static std::function<void(std::string_view)> s;
    return s;
}
}  // namespace

void debug(std::string_view line) {
    std::lock_guard lock(sinkMutex());
    if (sink()) {
        // Runs with the mutex held, so a sink must not call debug() or setSink() itself.
        sink()(line);
        return;
    }
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
}

void setSink(std::function<void(std::string_view)> s) {
    std::lock_guard lock(sinkMutex());
    sink() = std::move(s);
}

struct Capture::State {
    std::mutex mutex;
    std::string text;
    std::function<void(std::string_view)> previous;
};

Capture::Capture() : m_state(new State) {
    std::lock_guard lock(sinkMutex());
    m_state->previous = sink();
    State* st = m_state;
    sink() = [st](std::string_view line) {
        std::lock_guard l(st->mutex);
        st->text.append(line);
        st->text.push_back('\n');
    };
}

Capture::~Capture() {
    {
        std::lock_guard lock(sinkMutex());
        sink() = m_state->previous;
    }
    // debug() holds the mutex throughout a sink call, so after the swap no line can still be using
    // this state.
    delete m_state;
}

std::string Capture::text() const {
    std::lock_guard l(m_state->mutex);
    return m_state->text;
}

bool Capture::contains(std::string_view needle) const { return text().find(needle) != std::string::npos; }

}  // namespace jc::log
