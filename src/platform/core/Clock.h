// Time for everything that waits: timers, polls, animations. Production uses
// the steady clock; tests use a ManualClock that moves only when told to.
#pragma once

#include <atomic>

namespace jc {

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since an arbitrary fixed point; never goes backwards.
    virtual double now() const = 0;
    virtual bool isManual() const { return false; }
};

class SteadyClock final : public Clock {
public:
    double now() const override;
};

// Moves only through RunLoop::advance (which fires due timers on the way).
class ManualClock final : public Clock {
public:
    double now() const override { return m_now.load(); }
    bool isManual() const override { return true; }
    void set(double t) { m_now.store(t); }

private:
    std::atomic<double> m_now{1000.0};
};

}  // namespace jc
