/*
 * Checks the main run loop's timers, its tasks posted from another thread, and its reset and stop.
 * The fixture gives the shared loop a fresh hand-moved clock before each of its tests, so time
 * passes only when a test advances it and deadlines can be compared exactly. Tests add timers or
 * tasks first, then turn the loop with drain, advance or runUntil. The last test stands outside
 * the fixture and runs in real time.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/core/RunLoop.h"

using namespace jc;

namespace {

class RunLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock = std::make_shared<ManualClock>();
        RunLoop::main().reset(clock);
    }
    void TearDown() override { RunLoop::main().reset(nullptr); }
    RunLoop& loop() { return RunLoop::main(); }
    std::shared_ptr<ManualClock> clock;
};

TEST_F(RunLoopTest, TimersFireInDeadlineOrderAtTheirOwnDeadlines) {
    std::vector<std::pair<std::string, double>> fired;
    double start = clock->now();
    auto record = [&](std::string name) {
        return [&, name](Timer&) { fired.emplace_back(name, clock->now() - start); };
    };
    loop().addTimer(2.0, false, record("two"));
    loop().addTimer(0.5, false, record("half"));
    loop().addTimer(1.0, true, record("tick"));
    // The repeating timer's third deadline, 3.0, lies past 2.5, so it is missing from the expected
    // list.
    loop().advance(2.5);
    std::vector<std::pair<std::string, double>> expected{
        {"half", 0.5}, {"tick", 1.0}, {"two", 2.0}, {"tick", 2.0}};
    // "two" was scheduled before "tick"'s second firing, so it comes first at 2.0.
    EXPECT_EQ(fired, expected);
}

TEST_F(RunLoopTest, FirstAtOnceFiresOnTheNextTurnNotInsideTheCall) {
    int ticks = 0;
    auto t = loop().addTimer(0.1, true, [&](Timer&) { ++ticks; }, true);
    EXPECT_EQ(ticks, 0);
    loop().drain();
    EXPECT_EQ(ticks, 1);
    // The first firing was at 0.0, so the next is due at 0.1, exactly where this advance ends.
    loop().advance(0.1);
    EXPECT_EQ(ticks, 2);
    t->invalidate();
    loop().advance(1.0);
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(loop().timerCount(), 0u);
}

TEST_F(RunLoopTest, TimerStoppedInsideItsOwnActionFiresNoMore) {
    int ticks = 0;
    loop().addTimer(
        2.0, true,
        [&](Timer& t) {
            if (++ticks == 3)
                t.invalidate();
        },
        true);
    // It fires at 0, 2 and 4; left running, it would reach 11 firings by 20.
    loop().advance(20.0);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(loop().timerCount(), 0u);
}

TEST_F(RunLoopTest, TimerAddedByATimerAtTheSameDeadlineRunsWithinTheAdvance) {
    std::vector<int> order;
    loop().addTimer(1.0, false, [&](Timer&) {
        order.push_back(1);
        loop().addTimer(0.0, false, [&](Timer&) { order.push_back(2); });
    });
    loop().advance(1.0);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(RunLoopTest, PerformFromAnotherThreadRunsOnTheMainThreadWithoutWaiting) {
    std::atomic<bool> posted{false};
    std::thread::id ranOn;
    std::thread worker([&] {
        loop().perform([&] { ranOn = std::this_thread::get_id(); });
        posted = true;  // perform() returned before the task ran
    });
    // Joining before the loop has turned would hang here if perform() waited for its task.
    worker.join();
    EXPECT_TRUE(posted);
    EXPECT_TRUE(loop().runUntil([&] { return ranOn != std::thread::id(); }, 5.0));
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(RunLoopTest, ResetDropsTimersAndTasks) {
    int ran = 0;
    loop().addTimer(1.0, true, [&](Timer&) { ++ran; });
    loop().perform([&] { ++ran; });
    // The same clock goes back in, so only the reset can explain the silence.
    loop().reset(clock);
    loop().advance(5.0);
    EXPECT_EQ(ran, 0);
}

TEST(RunLoopReal, RunSleepsUntilTheTimerAndStops) {
    RunLoop::main().reset(nullptr);
    int ticks = 0;
    RunLoop::main().addTimer(0.02, true, [&](Timer& t) {
        if (++ticks == 3) {
            t.invalidate();
            RunLoop::main().stop();
        }
    });
    RunLoop::main().run();
    EXPECT_EQ(ticks, 3);
}

}  // namespace
