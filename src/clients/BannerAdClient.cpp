#include "clients/BannerAdClient.h"

#include <map>
#include <vector>

#include "clients/ClientSupport.h"
#include "platform/core/Http.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace jc {

namespace {

OperationQueue& worker() {
    static auto queue = OperationQueue::create(2);
    return *queue;
}

// Fetches the ad and its picture; runs on the worker.
std::optional<BannerAd> fetchAd(const std::string& url) {
    std::vector<std::map<std::string, std::string>> records;
    clients::readRecords(http::get(url), "ad", records);
    if (records.empty())
        return std::nullopt;
    auto& r = records.front();
    BannerAd ad{r["id"], r["text"], r["image"], r["click"], nullptr};
    if (!ad.imageUrl.empty())
        ad.image = Image::fromBytes(http::get(ad.imageUrl, http::Answer::Image), ImageUse::Banner);
    if (ad.text.empty() && !ad.image)
        return std::nullopt;
    return ad;
}

}  // namespace

std::shared_ptr<BannerAdView> BannerAdClient::requestBannerAdView(const std::weak_ptr<BannerAdDelegate>& delegate,
                                                                  Size size) {
    auto banner = std::shared_ptr<BannerAdView>(new BannerAdView());
    banner->setFrame({0, 0, size.width, size.height});
    banner->setClipsToBounds(true);
    banner->m_delegate = delegate;
    banner->m_size = size;
    std::weak_ptr<BannerAdView> weak = banner;
    // The holder gets the view before anything is asked of its delegate.
    RunLoop::main().perform([weak] {
        if (auto b = weak.lock())
            b->request();
    });
    return banner;
}

void BannerAdClient::requestFreshBannerAd(const std::shared_ptr<BannerAdView>& banner) {
    if (!banner || banner->m_loading || !banner->m_ad)
        return;
    banner->request();
}

void BannerAdClient::waitForFetches() { worker().waitUntilAllOperationsAreFinished(); }

void BannerAdView::request() {
    auto delegate = m_delegate.lock();
    if (!delegate)
        return;
    if (!delegate->presentingViewControllerForBanner(*this)) {
        if (!m_firstAnswered) {
            m_firstAnswered = true;
            delegate->bannerDidFailToReceiveAd(*this);
        }
        return;
    }
    ++m_requests;
    m_loading = true;
    std::string url = clients::hostUrl("JESTOCALL_ADS_URL") + "/ads/banner?pub=" +
                      clients::escape(delegate->publisherIdForBanner(*this)) +
                      "&w=" + std::to_string(static_cast<int>(m_size.width)) +
                      "&h=" + std::to_string(static_cast<int>(m_size.height));
    std::weak_ptr<BannerAdView> weak = std::static_pointer_cast<BannerAdView>(shared_from_this());
    clients::run(worker(), [weak, url] {
        auto ad = fetchAd(url);
        RunLoop::main().perform([weak, ad] {
            if (auto b = weak.lock())
                b->loaded(ad);
        });
    });
}

void BannerAdView::loaded(const std::optional<BannerAd>& ad) {
    m_loading = false;
    if (ad)
        show(*ad);
    if (m_firstAnswered)
        return;
    m_firstAnswered = true;
    auto delegate = m_delegate.lock();
    if (!delegate)
        return;
    if (ad)
        delegate->bannerDidReceiveAd(*this);
    else
        delegate->bannerDidFailToReceiveAd(*this);
}

void BannerAdView::show(const BannerAd& ad) {
    m_ad = ad;
    auto delegate = m_delegate.lock();
    if (delegate)
        setBackgroundColor(delegate->bannerBackgroundColor(*this));
    if (!m_imageView) {
        m_imageView = ImageView::initWithFrame({0, 0, m_size.width, m_size.height});
        m_imageView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
        addSubview(m_imageView);
        m_label = Label::initWithFrame({8, 0, m_size.width - 16, m_size.height});
        m_label->setBackgroundColor(Color::clear());
        m_label->setTextAlignment(TextAlignment::Center);
        m_label->setNumberOfLines(2);
        m_label->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
        addSubview(m_label);
    }
    // The picture carries its own line; the text stands in when it is missing.
    m_imageView->setImage(ad.image);
    m_label->setHidden(ad.image != nullptr);
    if (delegate)
        m_label->setTextColor(delegate->bannerPrimaryTextColor(*this));
    m_label->setText(ad.text);
}

void BannerAdView::endTracking(Point, bool inside) {
    if (inside && m_ad && !m_ad->clickUrl.empty())
        Application::shared().openURL(m_ad->clickUrl);
}

}  // namespace jc
