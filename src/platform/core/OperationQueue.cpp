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
        workers.swap(m_workers);
    }
    m_work.notify_all();
    for (auto& w : workers) {
        if (w.get_id() == std::this_thread::get_id())
            w.detach();
        else
            w.join();
    }
}

void OperationQueue::setMaxConcurrentOperationCount(int count) {
    {
        std::lock_guard lock(m_mutex);
        m_max = std::max(1, count);
    }
    m_work.notify_all();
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
        // One worker per concurrent slot, made when first needed.
        int busy = m_running + static_cast<int>(m_pending.size());
        if (static_cast<int>(m_workers.size()) < std::min(m_max, busy))
            m_workers.emplace_back([this] { workerLoop(); });
    }
    m_work.notify_one();
}

size_t OperationQueue::operationCount() const {
    std::lock_guard lock(m_mutex);
    return m_pending.size() + static_cast<size_t>(m_running);
}

void OperationQueue::waitUntilAllOperationsAreFinished() {
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_pending.empty() && m_running == 0; });
}

void OperationQueue::workerLoop() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_work.wait(lock, [this] { return m_shutdown || (!m_pending.empty() && m_running < m_max); });
        if (m_shutdown)
            return;
        auto op = std::move(m_pending.front());
        m_pending.pop_front();
        ++m_running;
        lock.unlock();
        try {
            op->main();
        } catch (const std::exception& e) {
            log::debug(std::string("operation failed: ") + e.what());
        }
        op->m_finished = true;
        op.reset();
        lock.lock();
        --m_running;
        if (m_pending.empty() && m_running == 0)
            m_idle.notify_all();
        if (!m_pending.empty())
            m_work.notify_one();
    }
}

}  // namespace jc
