// Operations and the operation queue. An operation is one unit of work whose
// main() the queue runs once, on one of its worker threads. The queue runs at
// most maxConcurrentOperationCount() operations at once and holds each one
// until it has run. Handing a result back to the main thread goes through
// RunLoop::main().perform(), which never waits.
//
// main() may leave work to another thread with holdFinish(): its slot goes to
// the next operation as soon as main() returns, but the operation is not
// finished, and the queue not idle, until every hold it took is released.
#pragma once

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/core/Wakeup.h"

namespace jc {

class OperationQueue;

class Operation : public std::enable_shared_from_this<Operation> {
public:
    virtual ~Operation() = default;
    virtual void main() = 0;
    bool isFinished() const { return m_finished.load(); }

protected:
    // From main(), on the queue's thread: the operation stays unfinished
    // until the returned hold (and every copy of it) is released, whichever
    // thread does it. Outside a queue the hold does nothing.
    std::shared_ptr<void> holdFinish();
    // From main(): whether other operations wait in the queue for a slot.
    bool othersWaiting() const;

private:
    friend class OperationQueue;
    std::atomic<bool> m_finished{false};
    std::atomic<bool> m_started{false};
    // Set by the queue before main() runs. Holds are counted without the
    // queue's lock; the one that lets go of the last finishes the operation.
    OperationQueue* m_queue = nullptr;
    std::atomic<int> m_holds{0};
};

class OperationQueue {
public:
    static std::shared_ptr<OperationQueue> create(int maxConcurrent = 10);
    ~OperationQueue();  // waits for running operations, drops those not started

    void setMaxConcurrentOperationCount(int count);
    int maxConcurrentOperationCount() const;
    // Any thread. An operation added twice runs once.
    void addOperation(std::shared_ptr<Operation> operation);
    // Operations queued, running or waiting for a hold to be released.
    size_t operationCount() const;
    // Blocks until nothing is queued, running or held (tests, shutdown).
    void waitUntilAllOperationsAreFinished();

private:
    friend class Operation;
    explicit OperationQueue(int maxConcurrent);
    void workerLoop();
    // Under m_mutex: the last hold on an operation was let go.
    void finishedLocked();

    mutable std::mutex m_mutex;
    Wakeup m_work;
    Wakeup m_idle;
    std::deque<std::shared_ptr<Operation>> m_pending;
    // m_pending's size, for othersWaiting() without the lock.
    std::atomic<size_t> m_waiting{0};
    std::vector<std::thread> m_workers;
    int m_max;
    int m_running = 0;
    // Started and not finished: running, or past main() and held.
    int m_unfinished = 0;
    bool m_shutdown = false;
};

}  // namespace jc
