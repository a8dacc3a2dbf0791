// The calling screen's banner strip and the offer wall's configuration.
#include <gtest/gtest.h>

#include "ServiceStub.h"
#include "app/AdViewController.h"
#include "app/OfferWallConnectInterface.h"
#include "app/ProgrammaticAdViewController.h"
#include "clients/BannerAdClient.h"
#include "platform/core/Regex.h"
#include "platform/core/RunLoop.h"

namespace jc {
namespace {

const char* kAd = "<ad><id>1</id><text>Deals Daily</text></ad>";

// Runs on a manual clock, so the refresh timer moves only when a test advances the time, and the
// stub service counts the requests made.
class BannerStrip : public ::testing::Test {
protected:
    void SetUp() override { RunLoop::main().reset(std::make_shared<ManualClock>()); }
    // Fetches are waited for before the run loop is replaced, so none started by this test is
    // still running when the next one begins.
    void TearDown() override {
        BannerAdClient::waitForFetches();
        RunLoop::main().reset(std::make_shared<ManualClock>());
    }
    // The strip as the calling screen places it.
    std::shared_ptr<ProgrammaticAdViewController> makeStrip() {
        auto strip = ProgrammaticAdViewController::initWithNibName(std::nullopt);
        strip->view()->setFrame({0, 44, 320, 48});
        return strip;
    }
    testing::ServiceStub service;
};

TEST_F(BannerStrip, FirstAdFillsTheStripAndIsRefreshedEveryTwelveAndAHalfSeconds) {
    service.on("/ads/banner", kAd);
    auto strip = makeStrip();
    EXPECT_EQ(strip->title(), "Programmatic Ad");
    ASSERT_TRUE(strip->bannerView());
    EXPECT_EQ(strip->bannerView()->superview(), nullptr) << "not shown before its ad";
    // The timer appears only once the first ad has arrived, so its presence serves as the signal
    // that the strip is filled.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return strip->refreshTimer() != nullptr; }));

    EXPECT_EQ(strip->bannerView()->superview(), strip->view());
    EXPECT_EQ(strip->bannerView()->frame(), (Rect{0, 0, 320, 48}));
    EXPECT_TRUE(strip->refreshTimer()->repeats());
    EXPECT_EQ(service.count("/ads/banner"), 1u);

    RunLoop::main().advance(12.4);
    BannerAdClient::waitForFetches();
    EXPECT_EQ(service.count("/ads/banner"), 1u);
    RunLoop::main().advance(0.1);
    BannerAdClient::waitForFetches();
    EXPECT_EQ(service.count("/ads/banner"), 2u);
    // The second load has to end before the clock moves on, so that the third refresh meets a
    // banner that is idle.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !strip->bannerView()->isLoading(); }));
    RunLoop::main().advance(12.5);
    BannerAdClient::waitForFetches();
    EXPECT_EQ(service.count("/ads/banner"), 3u);
}

// The only strong pointer the test holds to the strip ends with the inner block; after that the
// screen has just the strip's view. The condition locks the weak pointer anew on each pass, so it
// never succeeds if the controller died before its ad came.
TEST_F(BannerStrip, AStripWhoseScreenKeepsOnlyItsViewStillShowsItsAd) {
    service.on("/ads/banner", kAd);
    auto screen = View::initWithFrame({0, 0, 320, 460});
    std::weak_ptr<ProgrammaticAdViewController> weak;
    {
        auto strip = makeStrip();
        screen->addSubview(strip->view());
        weak = strip;
    }
    ASSERT_TRUE(RunLoop::main().runUntil([&] {
        auto s = weak.lock();
        return s && s->refreshTimer();
    }));
    auto strip = weak.lock();
    EXPECT_EQ(strip->bannerView()->superview(), strip->view());
}

TEST_F(BannerStrip, FailedFirstAdLeavesTheStripEmptyWithNoTimer) {
    service.on("/ads/banner", "");
    auto strip = makeStrip();
    // Holding the banner here keeps it alive after the strip lets go of it, so its superview can
    // still be checked.
    auto banner = strip->bannerView();
    // Taken before the answer is handled, so the later comparison shows that the failure left no
    // additional timer in the run loop, not merely none in the strip.
    size_t timersBefore = RunLoop::main().timerCount();
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return strip->bannerView() == nullptr; }));
    EXPECT_EQ(banner->superview(), nullptr);
    EXPECT_TRUE(strip->view()->subviews().empty());
    EXPECT_EQ(strip->refreshTimer(), nullptr);
    EXPECT_EQ(RunLoop::main().timerCount(), timersBefore);
    // Thirty seconds cover two refresh periods of 12.5 s, so a timer left running would have
    // raised the request count.
    RunLoop::main().advance(30);
    BannerAdClient::waitForFetches();
    EXPECT_EQ(service.count("/ads/banner"), 1u) << "no retry";
}

// The failure comes before the network is touched: the stub has an ad ready, yet no request is
// counted and the controller ends without a banner.
TEST_F(BannerStrip, AnInterfaceMadeBannerWithoutAPresentingScreenFails) {
    service.on("/ads/banner", kAd);
    auto ad = AdViewController::initWithNibName(std::nullopt);
    ad->awakeFromNib();
    RunLoop::main().drain();
    EXPECT_EQ(ad->bannerView(), nullptr);
    EXPECT_EQ(service.count("/ads/banner"), 0u);
}

TEST(OfferWallConfiguration, AnswersTheBuildsIdentifiersAndVersion) {
    auto config = OfferWallConnectInterface::create();
    // Matches lower-case hexadecimal only, in groups of 8-4-4-4-12 digits. The whole string has to
    // fit, so braces, spaces or capitals around or inside an identifier would fail the test.
    auto uuid = Regex::compile("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");
    ASSERT_TRUE(uuid);
    EXPECT_TRUE(uuid->matchesWhole(config->appID()));
    EXPECT_TRUE(uuid->matchesWhole(config->appPassword()));
    EXPECT_EQ(config->appVersion(), "1.0");
}

}  // namespace
}  // namespace jc
