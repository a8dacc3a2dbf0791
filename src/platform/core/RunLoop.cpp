/*
 * Runs posted tasks and timers in turns: processPending() takes the whole task list, then fires
 * the timers already due. m_mutex guards the tasks, the timer map, the stop flag and the back end
 * pointer, and is let go before a task or action runs, so these may post work and change timers
 * themselves. Adding work signals m_wakeup and then the back end, if one is set. run(), drain(),
 * advance() and runUntil() repeat that turn under different ending conditions.
 */
#include "platform/core/RunLoop.h"

#include <algorithm>
#include <chrono>

#include "platform/core/Log.h"

namespace jc {

void Timer::invalidate() {
    if (!m_valid)
        return;
    m_valid = false;
    m_loop.unschedule(*this);
}

void Timer::fire() {
    if (!m_valid)
        return;
    // Invalidating a one-shot timer drops the loop's reference, possibly the last; this one keeps
    // the timer and its action alive through the call.
    auto keep = shared_from_this();
    if (!m_repeats)
        invalidate();
    m_action(*this);
}

RunLoop& RunLoop::main() {
    static RunLoop loop;
    return loop;
}

void RunLoop::reset(std::shared_ptr<Clock> clock) {
    std::vector<Task> tasks;
    std::map<std::pair<double, uint64_t>, std::shared_ptr<Timer>> timers;
    {
        std::lock_guard lock(m_mutex);
        tasks.swap(m_tasks);
        timers.swap(m_timers);
        m_clock = clock ? std::move(clock) : std::make_shared<SteadyClock>();
        m_mainThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
        m_stopped = false;
    }
    for (auto& [key, t] : timers)
        t->m_valid = false;
    // Released here, outside the lock: their captures may touch the loop.
}

bool RunLoop::isMainThread() const {
    return std::this_thread::get_id() == m_mainThread.load(std::memory_order_relaxed);
}

void RunLoop::setBackend(Backend* backend) {
    {
        std::lock_guard lock(m_mutex);
        m_backend = backend;
    }
    notifyBackend();
}

void RunLoop::perform(Task task) {
    Backend* backend;
    {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
        // Copied under the lock but called after it, so the back end may call methods that take
        // the mutex, such as nextDeadline().
        backend = m_backend;
    }
    m_wakeup.wakeAll();
    if (backend)
        backend->wake(std::nullopt);
}

std::shared_ptr<Timer> RunLoop::addTimer(double interval, bool repeats, std::function<void(Timer&)> action,
                                         bool firstAtOnce) {
    auto timer = std::shared_ptr<Timer>(new Timer(*this, std::max(interval, 0.0), repeats, std::move(action)));
    timer->m_deadline = now() + (firstAtOnce ? 0.0 : timer->m_interval);
    schedule(timer);
    return timer;
}

void RunLoop::schedule(const std::shared_ptr<Timer>& timer) {
    {
        std::lock_guard lock(m_mutex);
        // The map key is built from m_deadline and m_seq, so neither may change while the timer is
        // in the map: unschedule() finds it by the same pair.
        timer->m_seq = m_nextSeq++;
        m_timers[{timer->m_deadline, timer->m_seq}] = timer;
    }
    notifyBackend();
}

void RunLoop::unschedule(Timer& timer) {
    // Declared before the lock, so it is destroyed after the mutex is released: the action's
    // captures may call back into the loop as they go.
    std::shared_ptr<Timer> released;
    std::lock_guard lock(m_mutex);
    auto it = m_timers.find({timer.m_deadline, timer.m_seq});
    if (it != m_timers.end() && it->second.get() == &timer) {
        released = std::move(it->second);
        m_timers.erase(it);
    }
}

void RunLoop::notifyBackend() {
    Backend* backend;
    std::optional<double> next;
    {
        std::lock_guard lock(m_mutex);
        backend = m_backend;
        if (!m_timers.empty())
            next = m_timers.begin()->first.first;
    }
    m_wakeup.wakeAll();
    if (backend)
        backend->wake(next);
}

std::optional<double> RunLoop::nextDeadline() const {
    std::lock_guard lock(m_mutex);
    if (m_timers.empty())
        return std::nullopt;
    return m_timers.begin()->first.first;
}

size_t RunLoop::timerCount() const {
    std::lock_guard lock(m_mutex);
    return m_timers.size();
}

bool RunLoop::fireOneDue(double upTo) {
    std::shared_ptr<Timer> timer;
    {
        std::lock_guard lock(m_mutex);
        if (m_timers.empty() || m_timers.begin()->first.first > upTo)
            return false;
        timer = std::move(m_timers.begin()->second);
        m_timers.erase(m_timers.begin());
    }
    if (timer->m_repeats) {
        // Counted from the old deadline, so late firings do not drift. With interval 1 and
        // deadline 10, firing at 10.3 gives 11; firing at 12.5 on a real clock gives 13.5, since
        // 11 has passed. The 1e-4 floor keeps a zero interval from being due again at the same
        // instant.
        double next = timer->m_deadline + std::max(timer->m_interval, 1e-4);
        // A real clock that fell behind skips the missed firings.
        if (!m_clock->isManual() && next <= now())
            next = now() + std::max(timer->m_interval, 1e-4);
        timer->m_deadline = next;
        // Back in the map before the action runs, so an action that invalidates its own timer
        // removes this next firing.
        schedule(timer);
    } else {
        timer->m_valid = false;
    }
    try {
        timer->m_action(*timer);
    } catch (const std::exception& e) {
        log::debug(std::string("timer action failed: ") + e.what());
    }
    return true;
}

int RunLoop::processPending() {
    int count = 0;
    std::vector<Task> tasks;
    {
        std::lock_guard lock(m_mutex);
        // A task posted by one of these tasks goes into the emptied list and waits for the next
        // turn.
        tasks.swap(m_tasks);
    }
    for (auto& t : tasks) {
        try {
            t();
        } catch (const std::exception& e) {
            log::debug(std::string("main-thread task failed: ") + e.what());
        }
        ++count;
    }
    // Only timers due when we started, so a busy repeating timer cannot starve tasks.
    double upTo = now();
    while (fireOneDue(upTo))
        ++count;
    return count;
}

void RunLoop::run() {
    {
        std::lock_guard lock(m_mutex);
        // Forgets an earlier stop(), so the loop can run again after it was stopped.
        m_stopped = false;
    }
    for (;;) {
        processPending();
        std::unique_lock lock(m_mutex);
        if (m_stopped)
            break;
        // A task posted since the turn took its list has already sent its wake-up, so sleeping now
        // could leave it waiting.
        if (!m_tasks.empty())
            continue;
        if (m_timers.empty()) {
            m_wakeup.wait(lock, [this] { return m_stopped || !m_tasks.empty() || !m_timers.empty(); });
        } else {
            double wait = m_timers.begin()->first.first - m_clock->now();
            if (wait > 0) {
                // Manual time does not pass during a sleep, so the distance to the deadline means
                // nothing here; look again after 50 ms.
                if (m_clock->isManual())
                    wait = 0.05;
                m_wakeup.waitFor(lock, std::chrono::duration_cast<std::chrono::nanoseconds>(
                                           std::chrono::duration<double>(wait)));
            }
        }
        if (m_stopped)
            break;
    }
}

void RunLoop::stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
    }
    m_wakeup.wakeAll();
}

void RunLoop::drain() {
    // Bounds the number of turns, so tasks that keep posting tasks cannot hold the caller forever.
    for (int guard = 0; guard < 100000; ++guard) {
        if (processPending() == 0)
            return;
    }
}

void RunLoop::advance(double seconds) {
    auto* manual = dynamic_cast<ManualClock*>(m_clock.get());
    if (!manual) {
        drain();
        return;
    }
    // From 0 with target 5 and timers at 2 and 4, the clock is set to 2, 4 and then 5. Each pass
    // drains first, so tasks posted by the timer at 2 run before the clock reaches 4.
    double target = manual->now() + std::max(seconds, 0.0);
    for (;;) {
        drain();
        auto next = nextDeadline();
        if (!next || *next > target)
            break;
        if (*next > manual->now())
            manual->set(*next);
        fireOneDue(*next);
    }
    manual->set(target);
    drain();
}

bool RunLoop::runUntil(const std::function<bool()>& predicate, double realSeconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
    for (;;) {
        processPending();
        if (predicate())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::unique_lock lock(m_mutex);
        if (!m_tasks.empty())
            continue;
        // Sleeps 10 ms at most, so the predicate is checked again even when what changes it does
        // not wake the loop.
        double wait = 0.01;
        if (!m_timers.empty() && !m_clock->isManual())
            wait = std::clamp(m_timers.begin()->first.first - m_clock->now(), 0.0, 0.01);
        m_wakeup.waitFor(
            lock, std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(wait)));
    }
}

}  // namespace jc
