/*
 * Checks the script parser by handing parseScript whole script texts and looking at the steps or
 * the error it returns. One test walks a good script and checks kinds, arguments, default limits
 * and line numbers; the other gives bad texts, one per case, and compares the full message.
 * Nothing is run here, so no screen or run loop is needed.
 */
#include <gtest/gtest.h>

#include "shell/Script.h"

namespace jc::shell {
namespace {

using K = ScriptStep::Kind;

TEST(ScriptParse, StepsWithQuotesCommentsAndDefaults) {
    auto parsed = parseScript(
        "# a comment line\n"
        "\n"
        "tap \"Choose Prank\"\n"
        "type phoneTextfield \"(555) 123-4567\"   # trailing comment\n"
        "wait-text \"say \\\"hi\\\"\" 2.5\n"
        "wait-alert\n"
        "wait-alert 30\n"
        "wait-sheet \"Sending prank call...\" 4\n"
        "tap-at 160 240.5\n"
        "press Accept\n"
        "sleep 0.2\n"
        "screenshot out.png\r\n"
        "check-layout\n");
    ASSERT_EQ(parsed.error, "");
    // Thirteen lines less the comment and the blank one.
    ASSERT_EQ(parsed.steps.size(), 11u);
    EXPECT_EQ(parsed.steps[10].kind, K::CheckLayout);
    EXPECT_EQ(parsed.steps[0].kind, K::Tap);
    EXPECT_EQ(parsed.steps[0].target, "Choose Prank");
    EXPECT_EQ(parsed.steps[0].line, 3);
    EXPECT_EQ(parsed.steps[1].target, "phoneTextfield");
    EXPECT_EQ(parsed.steps[1].text, "(555) 123-4567");
    EXPECT_EQ(parsed.steps[2].target, "say \"hi\"");
    EXPECT_DOUBLE_EQ(parsed.steps[2].seconds, 2.5);
    EXPECT_EQ(parsed.steps[3].target, "");
    // No limit was given, so the default of 10 seconds holds.
    EXPECT_DOUBLE_EQ(parsed.steps[3].seconds, 10);
    // A lone number after wait-alert is the limit, not a title: the target stays empty.
    EXPECT_EQ(parsed.steps[4].target, "");
    EXPECT_DOUBLE_EQ(parsed.steps[4].seconds, 30);
    EXPECT_EQ(parsed.steps[5].kind, K::WaitSheet);
    EXPECT_EQ(parsed.steps[5].target, "Sending prank call...");
    EXPECT_DOUBLE_EQ(parsed.steps[6].y, 240.5);
    EXPECT_EQ(parsed.steps[9].target, "out.png");
    // The source text is kept without the carriage return of a CRLF line end.
    EXPECT_EQ(parsed.steps[9].source, "screenshot out.png");
}

TEST(ScriptParse, ErrorsNameTheLine) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"tap\n", "line 1: \"tap\" takes 1 arguments"},
        {"sleep 1\nfly away\n", "line 2: unknown step \"fly\""},
        {"tap \"open\n", "line 1: a quote is not closed"},
        {"tap-at 1 two\n", "line 1: tap-at takes two numbers"},
        {"wait-text x soon\n", "line 1: the time limit must be a number of seconds"},
        {"sleep -1\n", "line 1: sleep takes a number of seconds"},
        {"wait-alert a 1 2\n", "line 1: \"wait-alert\" takes 0 to 2 arguments"},
        {"check-layout now\n", "line 1: \"check-layout\" takes 0 arguments"},
    };
    for (const auto& c : cases) {
        auto parsed = parseScript(c.text);
        EXPECT_EQ(parsed.error, c.error) << c.text;
        // A bad line voids the whole script: "sleep 1" before "fly away" is not kept.
        EXPECT_TRUE(parsed.steps.empty()) << c.text;
    }
}

}  // namespace
}  // namespace jc::shell
