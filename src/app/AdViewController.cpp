/*
 * Requests a banner sized to the controller's view, with the controller as a weakly held delegate,
 * and adds it to that view only once an ad is reported received.
 */
#include "app/AdViewController.h"

#include "platform/core/Settings.h"

namespace jc {

void AdViewController::awakeFromNib() {
    auto self = std::static_pointer_cast<AdViewController>(shared_from_this());
    m_bannerView = BannerAdClient::requestBannerAdView(std::weak_ptr<BannerAdDelegate>(self), view()->frame().size());
}

std::string AdViewController::publisherIdForBanner(BannerAdView&) { return settings::bannerPublisherId(); }

void AdViewController::bannerDidReceiveAd(BannerAdView&) {
    if (m_bannerView)
        view()->addSubview(m_bannerView);
}

}  // namespace jc
