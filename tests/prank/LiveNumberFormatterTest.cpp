/*
 * Checks how a phone number is formatted while it is typed, when it counts as valid, and how the
 * timer that repeats the formatting runs. One table holds the expected results of both format and
 * tick, and a later test feeds each tick's result back in with the next key. The timer test uses a
 * manual clock, so it waits no real time.
 */
#include <gtest/gtest.h>

#include <memory>

#include "app/LiveNumberFormatter.h"
#include "platform/core/RunLoop.h"

namespace jc {
namespace {

// Both results come from separate calls on the same typed text, and they can differ: "1555"
// formats to "1 555", but a tick leaves it "1555".
struct FormatCase {
    const char* before;
    const char* formatted;
    const char* afterTick;
};

// The calling screen's table of typed texts, to the letter.
const FormatCase kCases[] = {
    {"555", "555", "555"},
    {"5551", "555-1", "555-1"},
    {"5551234", "555-1234", "555-1234"},
    {"55512345", "(555) 123-45", "(555) 123-45"},
    {"5551234567", "(555) 123-4567", "(555) 123-4567"},
    {"55512345678", "55512345678", "55512345678"},
    {"15", "1 5", "15"},
    {"1555", "1 555", "1555"},
    {"15551", "1 (555) 1", "1 (555) 1"},
    {"15551234567", "1 (555) 123-4567", "1 (555) 123-4567"},
    {"+1555", "+1 555", "+1555"},
    {"+15551234567", "+1 (555) 123-4567", "+1 (555) 123-4567"},
    {"+4420", "+44-20", "+44-20"},
    {"(555) 123-4567", "(555) 123-4567", "(555) 123-4567"},
    {"( ) - ()", "", ""},
    {" ", "", ""},
    {"-", "", ""},
    {"()", "", ""},
    {"", "", ""},
    {"1", "1", "1"},
    {"+1", "+1", "+1"},
};

TEST(LiveNumberFormatter, FollowsTheTableOfTypedTexts) {
    for (const auto& c : kCases) {
        EXPECT_EQ(LiveNumberFormatter::format(c.before), c.formatted) << "before: '" << c.before << "'";
        EXPECT_EQ(LiveNumberFormatter::tick(c.before), c.afterTick) << "before: '" << c.before << "'";
    }
}

TEST(LiveNumberFormatter, TypingDigitByDigitSettlesAtEachTick) {
    // Typing 1, 5, 5, 5, 1 with a tick after each key.
    std::string field;
    const char* shown[] = {"1", "15", "155", "1555", "1 (555) 1"};
    const char keys[] = "15551";
    for (int i = 0; i < 5; ++i) {
        field += keys[i];
        // At the fifth key the field is "15551", the first text here that a tick changes, to "1
        // (555) 1".
        field = LiveNumberFormatter::tick(field);
        EXPECT_EQ(field, shown[i]);
    }
}

TEST(LiveNumberFormatter, ValidityCountsCharactersNotDigits) {
    // Length decides, so ten letters pass; eleven characters pass with a leading 1 but not with a
    // leading 2.
    struct {
        const char* stripped;
        bool valid;
    } cases[] = {
        {"5551234567", true},  {"15551234567", true}, {"+15551234567", false}, {"5551234", false},
        {"abcdefghij", true},  {"25551234567", false}, {"", false},             {"155512345678", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LiveNumberFormatter::phoneNumberValid(c.stripped), c.valid) << c.stripped;
}

TEST(LiveNumberFormatter, TimerTicksAtOnceThenEveryThirdOfASecondAndRestartsAlone) {
    RunLoop::main().reset(std::make_shared<ManualClock>());
    LiveNumberFormatter f;
    int ticks = 0;
    f.start([&] { ++ticks; });
    RunLoop::main().drain();
    EXPECT_EQ(ticks, 1);
    // One tick at once and three within 0.9 seconds fit a step of 0.3; a full third would give
    // only three in all.
    RunLoop::main().advance(0.9);
    EXPECT_EQ(ticks, 4);
    int second = 0;
    f.start([&] { ++second; });  // replaces the first
    RunLoop::main().advance(0.3);
    EXPECT_EQ(ticks, 4);
    EXPECT_EQ(second, 2);
    EXPECT_EQ(RunLoop::main().timerCount(), 1u);
    f.stop();
    EXPECT_FALSE(f.isRunning());
    EXPECT_EQ(RunLoop::main().timerCount(), 0u);
}

}  // namespace
}  // namespace jc
