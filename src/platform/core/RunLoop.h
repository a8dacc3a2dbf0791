// The main run loop. One main thread runs it; screens, alerts, timers, result
// handlers and every store call run there. Other threads hand work to it with
// perform(), which never waits for the work.
//
// The loop sleeps until its next timer or posted task. Its back end is
// pluggable: by default run() sleeps on a condition variable; the Qt presenter
// installs a back end that wakes Qt's event loop instead and calls
// processPending() from there.
//
// Tests: RunLoop::main().reset(std::make_shared<ManualClock>()) gives a fresh
// loop on a manual clock; advance(2.0) moves the clock, firing due timers in
// deadline order, each at its own deadline; drain() runs posted tasks.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/Wakeup.h"

namespace jc {

class RunLoop;

// A timer on the main run loop. Its action runs on the main thread.
class Timer : public std::enable_shared_from_this<Timer> {
public:
    // Stops the timer: no further firing. Safe inside its own action.
    void invalidate();
    bool isValid() const { return m_valid; }
    double interval() const { return m_interval; }
    bool repeats() const { return m_repeats; }
    // Fires now, outside the schedule (a one-shot timer is then invalid).
    void fire();

private:
    friend class RunLoop;
    Timer(RunLoop& loop, double interval, bool repeats, std::function<void(Timer&)> action)
        : m_loop(loop), m_interval(interval), m_repeats(repeats), m_action(std::move(action)) {}
    RunLoop& m_loop;
    double m_interval;
    bool m_repeats;
    bool m_valid = true;
    double m_deadline = 0;
    uint64_t m_seq = 0;
    std::function<void(Timer&)> m_action;
};

class RunLoop {
public:
    using Task = std::function<void()>;

    // Lets the presenter drive the loop from its own event loop.
    class Backend {
    public:
        virtual ~Backend() = default;
        // Called from any thread when a task was posted or the earliest deadline
        // changed; the back end then calls processPending() on the main thread,
        // at once for a task, or when `deadline` (clock seconds) is reached.
        virtual void wake(std::optional<double> nextDeadline) = 0;
    };

    static RunLoop& main();

    // Drops every timer and posted task, takes the clock, and makes the calling
    // thread the main thread. For the program's start and for tests.
    void reset(std::shared_ptr<Clock> clock);
    Clock& clock() const { return *m_clock; }
    double now() const { return m_clock->now(); }
    bool isMainThread() const;
    void setBackend(Backend* backend);

    // Any thread: run the task on the main thread, after what is already posted.
    void perform(Task task);

    // Main thread: schedule a timer. `firstAtOnce` makes the first firing due
    // now (it runs on the next turn of the loop, not inside this call); else
    // the first firing is due after `interval`.
    std::shared_ptr<Timer> addTimer(double interval, bool repeats, std::function<void(Timer&)> action,
                                    bool firstAtOnce = false);

    // Runs posted tasks, then every timer due by now in deadline order.
    // Returns the number of tasks and timer firings run.
    int processPending();

    // Runs the loop on the calling (main) thread until stop().
    void run();
    void stop();

    // Tests with a manual clock: move the clock forward by `seconds`, stopping
    // at each timer deadline on the way to fire it (tasks posted meanwhile run
    // too).
    void advance(double seconds);
    // Runs posted tasks and due timers until none are left (no clock movement).
    void drain();
    // Tests that wait on real threads (HTTP requests): run the loop until the
    // predicate holds or `realSeconds` of wall time passed. True if it holds.
    bool runUntil(const std::function<bool()>& predicate, double realSeconds = 10.0);

    std::optional<double> nextDeadline() const;
    size_t timerCount() const;

private:
    friend class Timer;
    void unschedule(Timer& timer);
    void schedule(const std::shared_ptr<Timer>& timer);
    void notifyBackend();
    bool fireOneDue(double upTo);

    std::shared_ptr<Clock> m_clock = std::make_shared<SteadyClock>();
    // Read without the mutex: every request asks whether it is on the main thread.
    std::atomic<std::thread::id> m_mainThread{std::this_thread::get_id()};
    mutable std::mutex m_mutex;
    Wakeup m_wakeup;
    std::vector<Task> m_tasks;
    // (deadline, sequence) -> timer; sequence keeps equal deadlines in order.
    std::map<std::pair<double, uint64_t>, std::shared_ptr<Timer>> m_timers;
    uint64_t m_nextSeq = 0;
    bool m_stopped = false;
    Backend* m_backend = nullptr;
};

}  // namespace jc
