#include "platform/core/Wakeup.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>

namespace jc {

namespace {

long futex(std::atomic<uint32_t>& word, int op, uint32_t value, const timespec* timeout) {
    static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t));
    return ::syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), op, value, timeout, nullptr, 0);
}

}  // namespace

void Wakeup::sleep(std::unique_lock<std::mutex>& lock, const std::chrono::nanoseconds* timeout) {
    // Taken while the caller still holds the mutex: a wake-up given after the
    // caller last looked at its condition changes the sequence, and the
    // futex then does not sleep.
    const uint32_t ticket = m_sequence.load(std::memory_order_acquire);
    m_sleepers.fetch_add(1, std::memory_order_seq_cst);
    lock.unlock();
    timespec limit{};
    if (timeout) {
        const auto ns = std::max<int64_t>(0, timeout->count());
        limit.tv_sec = time_t(ns / 1000000000);
        limit.tv_nsec = long(ns % 1000000000);
    }
    // A relative time-out; EINTR, EAGAIN and ETIMEDOUT all mean "look again".
    futex(m_sequence, FUTEX_WAIT_PRIVATE, ticket, timeout ? &limit : nullptr);
    m_sleepers.fetch_sub(1, std::memory_order_relaxed);
    lock.lock();
}

void Wakeup::wake(int count) {
    m_sequence.fetch_add(1, std::memory_order_seq_cst);
    // Seen as 0 only if no waiter has counted itself in yet; such a waiter
    // took its ticket before this add and its futex wait will not sleep.
    if (m_sleepers.load(std::memory_order_seq_cst) > 0)
        futex(m_sequence, FUTEX_WAKE_PRIVATE, uint32_t(count), nullptr);
}

}  // namespace jc
