/*
 * Checks the delegate's phone-number and address helpers, then the account state it gives out
 * through AppContext. The text helpers are static and are called without a controller. The state
 * test needs a controller installed in Application first, because AppContext::shared() is reached
 * through it and becomes null once the delegate is removed.
 */
#include <gtest/gtest.h>

#include "app/JestoAppDelegate.h"
#include "data/service/AppContext.h"

namespace jc {
namespace {

TEST(JestoAppDelegateText, StripPhoneNumberRemovesOnlyBracketsHyphensAndSpaces) {
    EXPECT_EQ(JestoAppDelegate::stripPhoneNumber("(555) 123-4567"), "5551234567");
    EXPECT_EQ(JestoAppDelegate::stripPhoneNumber("+1 (555) 123-4567"), "+15551234567");
    EXPECT_EQ(JestoAppDelegate::stripPhoneNumber("+1 555"), "+1555");
    EXPECT_EQ(JestoAppDelegate::stripPhoneNumber("a.b/c"), "a.b/c");
}

TEST(JestoAppDelegateText, FormatAsUSPhoneNumberDropsThePrefix) {
    struct Case {
        std::optional<std::string> in;
        std::string out;
    };
    // A leading 1 or +1 is dropped before grouping: 15551234567 leaves ten digits and gives (555)
    // 123-4567, while 1234567890 leaves nine and gives (234) 567-890. A bare 1 or +1 stays. The
    // dropped prefix also changes short numbers: 1555123 gives (555) 123, but 555123 gives
    // 555-123. More than ten remaining characters are left ungrouped.
    const Case cases[] = {
        {std::nullopt, ""},
        {"", ""},
        {"()", ""},
        {"( ) - ", ""},
        {"5551234567", "(555) 123-4567"},
        {"(555) 123-4567", "(555) 123-4567"},
        {"15551234567", "(555) 123-4567"},
        {"+15551234567", "(555) 123-4567"},
        {"+1 (555) 123-4567", "(555) 123-4567"},
        {"1234567890", "(234) 567-890"},
        {"5551234", "555-1234"},
        {"1555123", "(555) 123"},
        {"15551234", "(555) 123-4"},
        {"55512345", "(555) 123-45"},
        {"555123", "555-123"},
        {"1555", "555"},
        {"15551", "(555) 1"},
        {"555", "555"},
        {"1", "1"},
        {"+1", "+1"},
        {"+", "+"},
        {"555123456789", "555123456789"},
        {"1555123456789", "555123456789"},
        // Lengths count characters, and no character is ever cut in half.
        {"ééé5", "ééé-5"},
        {"1日本語12", "(日本語) 12"},
        {"+1日本語一二三四", "(日本語) 一二三-四"},
        {"日本語一二三四五六七八", "日本語一二三四五六七八"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JestoAppDelegate::formatAsUSPhoneNumber(c.in), c.out) << c.in.value_or("(absent)");
}

// Space and # are escaped while & = ? / : and + pass through; a non-ASCII character makes the
// whole result absent, not partly encoded.
TEST(JestoAppDelegateText, UrlEncodeValueMatchesTheAddressRule) {
    EXPECT_EQ(JestoAppDelegate::urlEncodeValue(std::string("a b#c&d=e?f/g:h+i")), "a%20b%23c&d=e?f/g:h+i");
    EXPECT_EQ(JestoAppDelegate::urlEncodeValue(std::string("caf\xC3\xA9")), std::nullopt);
}

TEST(JestoAppDelegateState, IsReachedThroughTheApplicationAndReadsSignedOutByDefault) {
    auto controller = JestoAppDelegate::create();
    Application::shared().setDelegate(controller);
    EXPECT_EQ(JestoAppDelegate::shared(), controller);
    auto context = AppContext::shared();
    ASSERT_TRUE(context);
    EXPECT_FALSE(context->signedIn());
    EXPECT_FALSE(context->deviceID());
    controller->setDeviceID("abc");
    controller->setPrankID("12345");
    EXPECT_EQ(context->deviceID(), "abc");
    EXPECT_EQ(context->prankID(), "12345");
    // Application is shared by the whole process, so the delegate is taken out again before the
    // next test.
    Application::shared().setDelegate(nullptr);
    EXPECT_FALSE(AppContext::shared());
}

}  // namespace
}  // namespace jc
