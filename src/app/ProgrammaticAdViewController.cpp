#include "app/ProgrammaticAdViewController.h"

#include "platform/core/Settings.h"
#include "platform/ui/Window.h"

namespace jc {

std::shared_ptr<ProgrammaticAdViewController> ProgrammaticAdViewController::initWithNibName(
    std::optional<std::string> nibName) {
    auto vc = ViewController::make<ProgrammaticAdViewController>(std::move(nibName));
    vc->setTitle(std::string("Programmatic Ad"));
    return vc;
}

ProgrammaticAdViewController::~ProgrammaticAdViewController() {
    if (m_refreshTimer)
        m_refreshTimer->invalidate();
}

void ProgrammaticAdViewController::loadView() {
    auto view = View::initWithFrame(Screen::applicationFrame());
    view->setAutoresizingMask(AutoresizingFlexibleHeight);
    setView(view);
    auto self = std::static_pointer_cast<ProgrammaticAdViewController>(shared_from_this());
    m_keepAlive = self;
    m_bannerView = BannerAdClient::requestBannerAdView(std::weak_ptr<BannerAdDelegate>(self));
}

void ProgrammaticAdViewController::refreshAd(Timer&) { BannerAdClient::requestFreshBannerAd(m_bannerView); }

std::string ProgrammaticAdViewController::publisherIdForBanner(BannerAdView&) {
    return settings::bannerPublisherId();
}

std::shared_ptr<ViewController> ProgrammaticAdViewController::presentingViewControllerForBanner(BannerAdView&) {
    return shared_from_this();
}

void ProgrammaticAdViewController::bannerDidReceiveAd(BannerAdView&) {
    if (!m_bannerView)
        return;
    Rect own = view()->frame();
    m_bannerView->setFrame({0, own.height - 48, own.width, 48});
    view()->addSubview(m_bannerView);
    if (m_refreshTimer)
        m_refreshTimer->invalidate();
    // The timer holds this controller: a strip that showed an ad keeps
    // refreshing for the rest of the program.
    auto self = std::static_pointer_cast<ProgrammaticAdViewController>(shared_from_this());
    m_refreshTimer = RunLoop::main().addTimer(kRefreshSeconds, true, [self](Timer& t) { self->refreshAd(t); });
    m_keepAlive.reset();
}

void ProgrammaticAdViewController::bannerDidFailToReceiveAd(BannerAdView&) {
    // Let go of ourselves last: this call may be what kept us.
    auto self = std::move(m_keepAlive);
    if (!m_bannerView)
        return;
    m_bannerView->removeFromSuperview();
    m_bannerView.reset();
}

}  // namespace jc
