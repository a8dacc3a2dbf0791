#include "clients/BannerAdClient.h"

#include <sstream>

#include "clients/ClientSupport.h"
#include "platform/core/Http.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"

namespace jc {

namespace {

OperationQueue& worker() {
    static auto queue = OperationQueue::create(2);
    return *queue;
}

std::optional<BannerAd> parseAd(const std::string& answer) {
    BannerAd ad;
    bool hasText = false;
    std::istringstream in(answer);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        auto eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "text" && !value.empty()) {
            ad.text = value;
            hasText = true;
        } else if (key == "url") {
            ad.url = value;
        }
    }
    if (!hasText)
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
                      "&h=" + std::to_string(static_cast<int>(m_size.height)) + "&seq=" + std::to_string(m_requests);
    std::weak_ptr<BannerAdView> weak = std::static_pointer_cast<BannerAdView>(shared_from_this());
    clients::run(worker(), [weak, url] {
        auto ad = parseAd(http::get(url));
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
    if (!m_label) {
        m_label = Label::initWithFrame({8, 0, m_size.width - 16, m_size.height});
        m_label->setBackgroundColor(Color::clear());
        m_label->setTextAlignment(TextAlignment::Center);
        m_label->setNumberOfLines(2);
        m_label->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
        addSubview(m_label);
    }
    if (delegate)
        m_label->setTextColor(delegate->bannerPrimaryTextColor(*this));
    m_label->setText(ad.text);
}

void BannerAdView::endTracking(Point, bool inside) {
    if (inside && m_ad && !m_ad->url.empty())
        Application::shared().openURL(m_ad->url);
}

}  // namespace jc
