// A wake-up call for threads that sleep until another thread has changed
// something guarded by a mutex. It takes the place of a condition variable
// where the waking thread must not be held up: glibc's signal and broadcast
// may wait until threads woken earlier have run, so a worker that hands on
// work can stall for as long as a sleeping thread takes to wake (long on a
// loaded or virtual machine). Here waking is one atomic add, and one system
// call only while a thread sleeps.
//
// The waiter takes a ticket under the mutex, sees the condition is not met,
// unlocks and sleeps on the ticket; a wake-up given after the ticket was
// taken makes the sleep return at once. Waits may return early: check again.
//
//   std::unique_lock lock(m);
//   while (!ready) wakeup.wait(lock);
//   ...
//   { std::lock_guard g(m); ready = true; }
//   wakeup.wakeOne();
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>

namespace jc {

class Wakeup {
public:
    // Sleep, with `lock` released, until a wake-up (or for at most
    // `timeout`). `lock` is held again on return.
    void wait(std::unique_lock<std::mutex>& lock) { sleep(lock, nullptr); }
    void waitFor(std::unique_lock<std::mutex>& lock, std::chrono::nanoseconds timeout) {
        sleep(lock, &timeout);
    }
    template <class Predicate>
    void wait(std::unique_lock<std::mutex>& lock, Predicate ready) {
        while (!ready())
            wait(lock);
    }
    void wakeOne() { wake(1); }
    void wakeAll() { wake(INT32_MAX); }

private:
    void sleep(std::unique_lock<std::mutex>& lock, const std::chrono::nanoseconds* timeout);
    void wake(int count);

    std::atomic<uint32_t> m_sequence{0};
    std::atomic<int> m_sleepers{0};
};

}  // namespace jc
