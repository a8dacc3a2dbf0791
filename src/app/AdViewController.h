// A banner controller that only an interface file can make: the banner fills
// its view as the client made it; no refresh. Nothing in the program makes one.
#pragma once

#include "clients/BannerAdClient.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/ViewController.h"

namespace jc {

class AdViewController : public ViewController, public BannerAdDelegate {
public:
    static std::shared_ptr<AdViewController> initWithNibName(std::optional<std::string> nibName) {
        return ViewController::make<AdViewController>(std::move(nibName));
    }
    std::string className() const override { return "AdViewController"; }

    // What an interface file's loading calls once the controller is made.
    void awakeFromNib();

    std::shared_ptr<ViewController> currentViewController() const { return m_currentViewController.lock(); }
    void setCurrentViewController(const std::shared_ptr<ViewController>& vc) { m_currentViewController = vc; }
    const std::shared_ptr<BannerAdView>& bannerView() const { return m_bannerView; }

    // BannerAdDelegate
    std::string publisherIdForBanner(BannerAdView& banner) override;
    std::shared_ptr<ViewController> presentingViewControllerForBanner(BannerAdView&) override {
        return currentViewController();
    }
    Color bannerBackgroundColor(BannerAdView&) override { return {0, 0, 0, 1}; }
    Color bannerPrimaryTextColor(BannerAdView&) override { return {1, 1, 1, 1}; }
    Color bannerSecondaryTextColor(BannerAdView&) override { return {1, 1, 1, 1}; }
    void bannerDidReceiveAd(BannerAdView& banner) override;
    void bannerDidFailToReceiveAd(BannerAdView&) override { m_bannerView.reset(); }

protected:
    friend class ViewController;
    AdViewController() = default;

private:
    std::shared_ptr<BannerAdView> m_bannerView;
    std::weak_ptr<ViewController> m_currentViewController;
    std::shared_ptr<Timer> m_refreshTimer;  // unused
};

}  // namespace jc
