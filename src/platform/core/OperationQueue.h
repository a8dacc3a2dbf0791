// Operations and the operation queue. An operation is one unit of work whose
// main() the queue runs once, on one of its worker threads. The queue runs at
// most maxConcurrentOperationCount() operations at once and holds each one
// until it has run. Handing a result back to the main thread goes through
// RunLoop::main().perform(), which never waits.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace jc {

class Operation : public std::enable_shared_from_this<Operation> {
public:
    virtual ~Operation() = default;
    virtual void main() = 0;
    bool isFinished() const { return m_finished.load(); }

private:
    friend class OperationQueue;
    std::atomic<bool> m_finished{false};
    std::atomic<bool> m_started{false};
};

class OperationQueue {
public:
    static std::shared_ptr<OperationQueue> create(int maxConcurrent = 10);
    ~OperationQueue();  // waits for running operations, drops those not started

    void setMaxConcurrentOperationCount(int count);
    int maxConcurrentOperationCount() const;
    // Any thread. An operation added twice runs once.
    void addOperation(std::shared_ptr<Operation> operation);
    // Operations queued or running.
    size_t operationCount() const;
    // Blocks until nothing is queued or running (tests, shutdown).
    void waitUntilAllOperationsAreFinished();

private:
    explicit OperationQueue(int maxConcurrent);
    void workerLoop();

    mutable std::mutex m_mutex;
    std::condition_variable m_work;
    std::condition_variable m_idle;
    std::deque<std::shared_ptr<Operation>> m_pending;
    std::vector<std::thread> m_workers;
    int m_max;
    int m_running = 0;
    bool m_shutdown = false;
};

}  // namespace jc
