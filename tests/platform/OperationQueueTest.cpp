#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "platform/core/Action.h"
#include "platform/core/OperationQueue.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Wakeup.h"

using namespace jc;

namespace {

struct CountingOp : Operation {
    std::atomic<int>* running;
    std::atomic<int>* peak;
    std::atomic<int> runs{0};
    CountingOp(std::atomic<int>* r, std::atomic<int>* p) : running(r), peak(p) {}
    void main() override {
        ++runs;
        int now = ++*running;
        int old = peak->load();
        while (now > old && !peak->compare_exchange_weak(old, now)) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        --*running;
    }
};

TEST(OperationQueue, RunsEachOperationOnceWithBoundedConcurrency) {
    auto queue = OperationQueue::create(10);
    std::atomic<int> running{0}, peak{0};
    std::vector<std::shared_ptr<CountingOp>> ops;
    for (int i = 0; i < 40; ++i) {
        ops.push_back(std::make_shared<CountingOp>(&running, &peak));
        queue->addOperation(ops.back());
        queue->addOperation(ops.back());  // a second add is ignored
    }
    queue->waitUntilAllOperationsAreFinished();
    for (auto& op : ops) {
        EXPECT_EQ(op->runs, 1);
        EXPECT_TRUE(op->isFinished());
    }
    EXPECT_LE(peak.load(), 10);
    EXPECT_GE(peak.load(), 2);
    EXPECT_EQ(queue->operationCount(), 0u);
}

TEST(OperationQueue, WidthOfOneRunsOneAtATime) {
    auto queue = OperationQueue::create(1);
    std::atomic<int> running{0}, peak{0};
    for (int i = 0; i < 5; ++i)
        queue->addOperation(std::make_shared<CountingOp>(&running, &peak));
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_EQ(peak.load(), 1);
}

// Work main() leaves to another thread: the slot goes on, the operation and
// the queue's idle wait wait for it.
struct HoldingOp : Operation {
    std::shared_ptr<void> hold;
    std::atomic<bool> ran{false};
    void main() override {
        hold = holdFinish();
        ran = true;
    }
};

TEST(OperationQueue, AHeldOperationFreesItsSlotButNotTheIdleWait) {
    auto queue = OperationQueue::create(1);
    auto held = std::make_shared<HoldingOp>();
    std::atomic<int> running{0}, peak{0};
    auto next = std::make_shared<CountingOp>(&running, &peak);
    queue->addOperation(held);
    queue->addOperation(next);
    for (int i = 0; i < 500 && !next->isFinished(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(next->isFinished()) << "the held operation kept its slot";
    EXPECT_FALSE(held->isFinished());
    EXPECT_EQ(queue->operationCount(), 1u);

    std::atomic<bool> idle{false};
    std::thread waiter([&] {
        queue->waitUntilAllOperationsAreFinished();
        idle = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(idle.load()) << "idle while a hold was out";
    // Released on another thread than the queue's, as a writer thread does.
    std::thread([&] { held->hold.reset(); }).join();
    waiter.join();
    EXPECT_TRUE(idle.load());
    EXPECT_TRUE(held->isFinished());
    EXPECT_EQ(queue->operationCount(), 0u);

    // A queue let go with a hold still out waits for it.
    auto last = std::make_shared<HoldingOp>();
    queue->addOperation(last);
    for (int i = 0; i < 500 && !last->ran; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        last->hold.reset();
    });
    queue.reset();
    EXPECT_TRUE(last->isFinished());
    releaser.join();
}

// The shape every request takes: work on the queue, then a hand-back to a
// weakly held target on the main thread.
struct Receiver {
    int calls = 0;
    void loaded(int value) { calls += value; }
};

struct HandBackOp : Operation {
    Action<int> handler;
    void main() override {
        auto h = handler;
        RunLoop::main().perform([h] { h(7); });
    }
};

TEST(OperationQueue, HandBackReachesALiveTargetAndSkipsAGoneOne) {
    RunLoop::main().reset(std::make_shared<ManualClock>());
    auto queue = OperationQueue::create(10);
    auto alive = std::make_shared<Receiver>();
    auto gone = std::make_shared<Receiver>();
    auto op1 = std::make_shared<HandBackOp>();
    op1->handler = Action<int>(alive, &Receiver::loaded);
    auto op2 = std::make_shared<HandBackOp>();
    op2->handler = Action<int>(gone, &Receiver::loaded);
    std::weak_ptr<Receiver> watch = gone;
    gone.reset();
    queue->addOperation(op1);
    queue->addOperation(op2);
    queue->waitUntilAllOperationsAreFinished();
    RunLoop::main().drain();
    EXPECT_EQ(alive->calls, 7);
    EXPECT_TRUE(watch.expired());
}

}  // namespace

namespace {

// Two threads hand a turn back and forth, each sleeping until it is its
// own. A wake-up lost between looking at the turn and going to sleep leaves
// the sleeper waiting out its time-out: the game then stops and fails.
TEST(Wakeup, NoWakeUpIsLostBetweenLookingAndSleeping) {
    constexpr int kTurns = 20000;
    std::mutex mutex;
    Wakeup wakeup;
    int turn = 0;  // even: the first thread's, odd: the second's
    std::atomic<int> timedOut{0};
    auto play = [&](int side) {
        std::unique_lock lock(mutex);
        while (turn < kTurns && timedOut == 0) {
            if (turn % 2 == side) {
                ++turn;
                lock.unlock();
                wakeup.wakeAll();
                lock.lock();
                continue;
            }
            const auto before = std::chrono::steady_clock::now();
            wakeup.waitFor(lock, std::chrono::seconds(5));
            // The turn came to this side while it slept, and no wake-up
            // ended the sleep: the other side waits for it, so only the
            // time-out could.
            const bool sleptItOut = std::chrono::steady_clock::now() - before >= std::chrono::seconds(5);
            if (turn % 2 == side && turn < kTurns && sleptItOut) {
                ++timedOut;
                lock.unlock();
                wakeup.wakeAll();
                lock.lock();
            }
        }
    };
    std::thread other(play, 1);
    play(0);
    other.join();
    EXPECT_EQ(timedOut.load(), 0) << "a wake-up was lost at turn " << turn;
    EXPECT_EQ(turn, kTurns);
}

TEST(Wakeup, AWaitWithATimeOutEndsWithoutAWakeUp) {
    std::mutex mutex;
    Wakeup wakeup;
    std::unique_lock lock(mutex);
    const auto before = std::chrono::steady_clock::now();
    wakeup.waitFor(lock, std::chrono::milliseconds(30));
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(25));
    EXPECT_TRUE(lock.owns_lock());
}

}  // namespace
