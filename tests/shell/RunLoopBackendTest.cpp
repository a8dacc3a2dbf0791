/*
 * Checks that Qt's event loop carries out the run loop's tasks and timers while a backend object
 * exists. A test creates the backend, gives the run loop some work and then turns only Qt's loop,
 * so what runs was set off through the backend. The manual clock case is the opposite: there Qt
 * must arm nothing, and the test moves the time itself.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <thread>

#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "shell/QtRunLoopBackend.h"

namespace jc::shell {
namespace {

// Spins Qt's event loop (not the run loop) until `done` or a time limit.
bool spinQtUntil(const std::function<bool()>& done, int ms = 3000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    // Asks once more, so a condition met during the last turn counts even if the time ran out.
    return done();
}

class RunLoopBackendTest : public ::testing::Test {
protected:
    // The main run loop is shared by the whole process, so it is reset on both sides of a test to
    // keep timers and clocks from leaking into another.
    void SetUp() override { RunLoop::main().reset(std::make_shared<SteadyClock>()); }
    void TearDown() override { RunLoop::main().reset(std::make_shared<SteadyClock>()); }
};

TEST_F(RunLoopBackendTest, TasksPostedFromOtherThreadsRunOnTheMainThreadInOrder) {
    QtRunLoopBackend backend;
    std::vector<int> order;
    std::atomic<bool> onMain{true};
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i)
            RunLoop::main().perform([&, i] {
                // Once a task has run on another thread the flag stays false, whatever the later
                // ones find.
                onMain = onMain && RunLoop::main().isMainThread();
                order.push_back(i);
            });
    });
    // The main thread blocks here until all 100 tasks are posted, so none can run before Qt's loop
    // turns.
    worker.join();
    ASSERT_TRUE(spinQtUntil([&] { return order.size() == 100; }));
    EXPECT_TRUE(onMain);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(order[size_t(i)], i);
}

TEST_F(RunLoopBackendTest, TimersFireAtTheirDeadlinesAndTheLoopThenSleeps) {
    QtRunLoopBackend backend;
    auto& loop = RunLoop::main();
    std::vector<std::pair<int, double>> fired;
    double start = loop.now();
    // The later timer is added first, so the expected order can come only from the deadlines.
    auto late = loop.addTimer(0.12, false, [&](Timer&) { fired.push_back({2, loop.now()}); });
    auto early = loop.addTimer(0.05, false, [&](Timer&) { fired.push_back({1, loop.now()}); });
    int repeats = 0;
    // Stops itself on the third firing; otherwise the timer count below would never reach 0.
    loop.addTimer(0.02, true, [&](Timer& t) {
        if (++repeats == 3)
            t.invalidate();
    });
    // The wake-up is queued; once Qt ran it, a timer waits for the first deadline.
    QCoreApplication::processEvents();
    EXPECT_TRUE(backend.isArmed());
    ASSERT_TRUE(spinQtUntil([&] { return fired.size() == 2 && repeats == 3; }));
    EXPECT_EQ(fired[0].first, 1);
    // There is only a lower bound, as a busy machine may fire a timer late.
    EXPECT_GE(fired[0].second - start, 0.05);
    EXPECT_EQ(fired[1].first, 2);
    EXPECT_GE(fired[1].second - start, 0.12);
    // Nothing left to wait for: no timer armed, so Qt sleeps.
    QCoreApplication::processEvents();
    EXPECT_FALSE(backend.isArmed());
    EXPECT_EQ(loop.timerCount(), 0u);
}

TEST_F(RunLoopBackendTest, AFirstAtOnceTimerRunsOnTheNextTurnNotInline) {
    QtRunLoopBackend backend;
    int fired = 0;
    // The last argument asks for a first firing at once, yet addTimer has to return before the
    // callback runs.
    RunLoop::main().addTimer(0.1, false, [&](Timer&) { ++fired; }, true);
    EXPECT_EQ(fired, 0);
    ASSERT_TRUE(spinQtUntil([&] { return fired == 1; }, 1000));
}

TEST_F(RunLoopBackendTest, AManualClockArmsNoRealTimer) {
    auto clock = std::make_shared<ManualClock>();
    RunLoop::main().reset(clock);
    QtRunLoopBackend backend;
    int fired = 0;
    RunLoop::main().addTimer(0.01, false, [&](Timer&) { ++fired; });
    QCoreApplication::processEvents();
    EXPECT_FALSE(backend.isArmed());
    EXPECT_EQ(fired, 0);
    // Advancing the clock fires the timer within this call, without Qt.
    RunLoop::main().advance(0.01);
    EXPECT_EQ(fired, 1);
}

}  // namespace
}  // namespace jc::shell
