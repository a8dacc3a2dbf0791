// EXPECT_USABLE() fails the test with the layout check's report when the
// screen shows a control that cannot be seen or reached, a cut text or a
// zero-size view holding others (platform/ui/LayoutCheck.h).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/ui/TestDriver.h"

namespace jc::test {

inline ::testing::AssertionResult screenIsUsable() {
    std::string report = driver::usabilityReport();
    if (report.empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the screen is not usable:\n" << report;
}

}  // namespace jc::test

#define EXPECT_USABLE() EXPECT_TRUE(::jc::test::screenIsUsable())
#define ASSERT_USABLE() ASSERT_TRUE(::jc::test::screenIsUsable())
