#include "platform/core/OperationQueue.h"

#include <algorithm>

#include "platform/core/Log.h"

namespace jc {

std::shared_ptr<OperationQueue> OperationQueue::create(int maxConcurrent) {
    return std::shared_ptr<OperationQueue>(new OperationQueue(maxConcurrent));
}

OperationQueue::OperationQueue(int maxConcurrent) : m_max(std::max(1, maxConcurrent)) {}

OperationQueue::~OperationQueue() {
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(m_mutex);
        m_shutdown = true;
        m_pending.clear();
        m_waiting.store(0, std::memory_order_relaxed);
        workers.swap(m_workers);
    }
    m_work.wakeAll();
    bool onWorker = false;
    for (auto& w : workers) {
        if (w.get_id() == std::this_thread::get_id()) {
            w.detach();
            onWorker = true;
        } else {
            w.join();
        }
    }
    // Holds still out point at this queue: wait for them (the operation
    // running on this very thread, if any, cannot finish while it waits).
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [&] { return m_unfinished <= (onWorker ? 1 : 0); });
}

void OperationQueue::setMaxConcurrentOperationCount(int count) {
    {
        std::lock_guard lock(m_mutex);
        m_max = std::max(1, count);
    }
    m_work.wakeAll();
}

int OperationQueue::maxConcurrentOperationCount() const {
    std::lock_guard lock(m_mutex);
    return m_max;
}

void OperationQueue::addOperation(std::shared_ptr<Operation> operation) {
    if (!operation || operation->m_started.exchange(true))
        return;
    {
        std::lock_guard lock(m_mutex);
        if (m_shutdown)
            return;
        m_pending.push_back(std::move(operation));
        m_waiting.store(m_pending.size(), std::memory_order_relaxed);
        // One worker per concurrent slot, made when first needed.
        int busy = m_running + static_cast<int>(m_pending.size());
        if (static_cast<int>(m_workers.size()) < std::min(m_max, busy))
            m_workers.emplace_back([this] { workerLoop(); });
    }
    m_work.wakeOne();
}

size_t OperationQueue::operationCount() const {
    std::lock_guard lock(m_mutex);
    return m_pending.size() + static_cast<size_t>(m_unfinished);
}

void OperationQueue::waitUntilAllOperationsAreFinished() {
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_pending.empty() && m_unfinished == 0; });
}

std::shared_ptr<void> Operation::holdFinish() {
    OperationQueue* queue = m_queue;
    if (!queue)
        return std::make_shared<int>(0);
    // main() still holds one, so the count cannot reach 0 meanwhile.
    m_holds.fetch_add(1, std::memory_order_relaxed);
    // The hold keeps the operation alive; the queue outlives it, as its
    // destructor waits for every hold.
    auto self = shared_from_this();
    return std::shared_ptr<void>(self.get(), [self, queue](void*) {
        if (self->m_holds.fetch_sub(1, std::memory_order_acq_rel) != 1)
            return;
        std::lock_guard lock(queue->m_mutex);
        self->m_finished = true;
        queue->finishedLocked();
    });
}

bool Operation::othersWaiting() const {
    return m_queue && m_queue->m_waiting.load(std::memory_order_relaxed) > 0;
}

void OperationQueue::finishedLocked() {
    --m_unfinished;
    // The destructor waits on it too, for the last holds.
    if (m_pending.empty())
        m_idle.wakeAll();
}

void OperationQueue::workerLoop() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_work.wait(lock, [this] { return m_shutdown || (!m_pending.empty() && m_running < m_max); });
        if (m_shutdown)
            return;
        auto op = std::move(m_pending.front());
        m_pending.pop_front();
        m_waiting.store(m_pending.size(), std::memory_order_relaxed);
        ++m_running;
        ++m_unfinished;
        op->m_queue = this;
        op->m_holds.store(1, std::memory_order_relaxed);  // main()'s own
        lock.unlock();
        try {
            op->main();
        } catch (const std::exception& e) {
            log::debug(std::string("operation failed: ") + e.what());
        }
        // main()'s own hold. The operation is let go before the queue may
        // count as idle, outside the lock: its captures may queue more.
        const bool last = op->m_holds.fetch_sub(1, std::memory_order_acq_rel) == 1;
        if (last)
            op->m_finished = true;
        op.reset();
        lock.lock();
        --m_running;
        if (last)
            finishedLocked();
    }
}

}  // namespace jc
