// The banner strip of the calling screen: asks the banner-ad client for a
// banner when its view is made, shows it when the first ad arrives and then
// asks for a fresh ad every 12.5 s for the rest of the program; a first ad
// that fails leaves the strip empty for good.
#pragma once

#include "clients/BannerAdClient.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/ViewController.h"

namespace jc {

class ProgrammaticAdViewController : public ViewController, public BannerAdDelegate {
public:
    static constexpr double kRefreshSeconds = 12.5;

    // The calling screen passes no interface file.
    static std::shared_ptr<ProgrammaticAdViewController> initWithNibName(std::optional<std::string> nibName);
    ~ProgrammaticAdViewController() override;
    std::string className() const override { return "ProgrammaticAdViewController"; }

    void loadView() override;
    void didReceiveMemoryWarning() override { ViewController::didReceiveMemoryWarning(); }
    void viewDidUnload() override {}
    void refreshAd(Timer& timer);

    const std::shared_ptr<BannerAdView>& bannerView() const { return m_bannerView; }
    const std::shared_ptr<Timer>& refreshTimer() const { return m_refreshTimer; }

    // BannerAdDelegate
    std::string publisherIdForBanner(BannerAdView& banner) override;
    std::shared_ptr<ViewController> presentingViewControllerForBanner(BannerAdView& banner) override;
    Color bannerBackgroundColor(BannerAdView&) override { return {0, 0, 0, 1}; }
    Color bannerPrimaryTextColor(BannerAdView&) override { return {1, 1, 1, 1}; }
    Color bannerSecondaryTextColor(BannerAdView&) override { return {1, 1, 1, 1}; }
    void bannerDidReceiveAd(BannerAdView& banner) override;
    void bannerDidFailToReceiveAd(BannerAdView& banner) override;

protected:
    friend class ViewController;
    ProgrammaticAdViewController() = default;

private:
    std::shared_ptr<BannerAdView> m_bannerView;
    std::shared_ptr<Timer> m_refreshTimer;
    // The calling screen keeps only the strip's view: the controller keeps
    // itself until its first ad is answered; after an ad the refresh timer
    // holds it.
    std::shared_ptr<ProgrammaticAdViewController> m_keepAlive;
};

}  // namespace jc
