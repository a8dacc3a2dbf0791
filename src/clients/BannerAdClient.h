// Our banner-ad client: a banner view of a size for a delegate, filled with
// advertisements fetched from the ad host (the service's base address unless
// JESTOCALL_ADS_URL is set).
//
// requestBannerAdView() returns the view at once and starts its first ad
// request on the next turn of the main run loop. The delegate hears about the
// first ad only: bannerDidReceiveAd or bannerDidFailToReceiveAd. Later ads
// (requestFreshBannerAd) replace the shown one inside the view without a call;
// a fresh request is ignored while another is under way or before the first
// ad arrived, and one that fails keeps the ad that is shown. Main thread only;
// fetches run on the client's worker.
//
// Over the wire:
//   GET /ads/banner?pub=P&w=W&h=H     (P the publisher identifier, W x H the size)
//       <ad><id>3</id><width>320</width><height>48</height>
//           <image>address of the banner picture (PNG)</image>
//           <click>address a tap on the banner opens</click>
//           <text>the advertisement's line</text></ad>
//       An answer without an <ad> that has a text or an image (204 no fill,
//       an error document, nothing at all) is no advertisement.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/View.h"

namespace jc {

class BannerAdView;
class Image;
class ImageView;
class Label;
class ViewController;

class BannerAdDelegate {
public:
    virtual ~BannerAdDelegate() = default;
    virtual std::string publisherIdForBanner(BannerAdView& banner) = 0;
    // The screen that full-screen ad pages would be shown from; without one
    // the ad request fails.
    virtual std::shared_ptr<ViewController> presentingViewControllerForBanner(BannerAdView& banner) = 0;
    virtual Color bannerBackgroundColor(BannerAdView&) { return Color::black(); }
    virtual Color bannerPrimaryTextColor(BannerAdView&) { return Color::white(); }
    virtual Color bannerSecondaryTextColor(BannerAdView&) { return Color::white(); }
    virtual void bannerDidReceiveAd(BannerAdView& banner) = 0;
    virtual void bannerDidFailToReceiveAd(BannerAdView& banner) = 0;
};

struct BannerAd {
    std::string id;
    std::string text;
    std::string imageUrl;
    std::string clickUrl;
    std::shared_ptr<Image> image;  // none when the picture could not be loaded
};

class BannerAdClient {
public:
    // The delegate is not held.
    static std::shared_ptr<BannerAdView> requestBannerAdView(const std::weak_ptr<BannerAdDelegate>& delegate,
                                                             Size size = {320, 48});
    // Asks for a new advertisement for the view (see above for when it is ignored).
    static void requestFreshBannerAd(const std::shared_ptr<BannerAdView>& banner);
    // Waits until no fetch of any banner is under way (tests).
    static void waitForFetches();
};

// To its holder a plain view: frame, add, remove.
class BannerAdView : public View {
public:
    std::string className() const override { return "BannerAdView"; }

    const std::optional<BannerAd>& currentAd() const { return m_ad; }
    // Requests sent for this view so far.
    int requestCount() const { return m_requests; }
    bool isLoading() const { return m_loading; }

    bool beginTracking(Point) override { return m_ad.has_value(); }
    void endTracking(Point, bool inside) override;

private:
    friend class BannerAdClient;
    BannerAdView() = default;
    void request();
    void loaded(const std::optional<BannerAd>& ad);
    void show(const BannerAd& ad);

    std::weak_ptr<BannerAdDelegate> m_delegate;
    std::shared_ptr<ImageView> m_imageView;
    std::shared_ptr<Label> m_label;
    std::optional<BannerAd> m_ad;
    Size m_size;
    int m_requests = 0;
    bool m_loading = false;
    bool m_firstAnswered = false;
};

}  // namespace jc
