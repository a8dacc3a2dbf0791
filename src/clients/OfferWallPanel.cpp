/*
 * Builds a panel with a title strip above a web view and moves it in and out of its superview.
 * create() sets the address and effect before build(), which lays out the views and starts the
 * load. The close control and the page's own link both end in close(), and two flags make the
 * entrance and the exit run once each.
 */
#include "clients/OfferWallPanel.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace jc {

namespace {

constexpr double kSlideSeconds = 0.5;
const Rect kPanelFrame{0, 0, 320, 460};

}  // namespace

std::shared_ptr<OfferWallPanel> OfferWallPanel::create(const std::string& url, int transitionEffect,
                                                       bool goodsStore) {
    // Owned by a shared_ptr before build() runs, since build() calls shared_from_this().
    auto panel = std::shared_ptr<OfferWallPanel>(new OfferWallPanel());
    panel->m_url = url;
    panel->m_effect = transitionEffect;
    panel->setFrame(kPanelFrame);
    panel->build(goodsStore);
    return panel;
}

void OfferWallPanel::build(bool goodsStore) {
    setBackgroundColor(Color::white());
    setClipsToBounds(true);
    auto strip = View::initWithFrame({0, 0, 320, 44});
    strip->setBackgroundColor({0.18, 0.2, 0.24, 1});
    addSubview(strip);
    auto title = Label::initWithFrame({70, 0, 180, 44});
    title->setText(goodsStore ? "Virtual Goods" : "Free Tokens");
    title->setTextAlignment(TextAlignment::Center);
    title->setTextColor(Color::white());
    title->setBackgroundColor(Color::clear());
    strip->addSubview(title);
    auto closeControl = Button::buttonWithType(ButtonType::RoundedRect);
    closeControl->setFrame({250, 7, 64, 30});
    closeControl->setTitleForState("Close", ControlStateNormal);
    // The panel owns the strip and, through it, the button; a strong pointer in the action would
    // form a cycle.
    std::weak_ptr<OfferWallPanel> weak = std::static_pointer_cast<OfferWallPanel>(shared_from_this());
    closeControl->addAction(
        [weak](const std::shared_ptr<View>&) {
            if (auto panel = weak.lock())
                panel->close();
        },
        ControlEventTouchUpInside, "close");
    strip->addSubview(closeControl);

    m_webView = WebView::initWithFrame({0, 44, 320, 416});
    m_webView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    m_webView->setScalesPageToFit(true);
    // Set before loadRequest() so that the first load already passes through the delegate.
    m_webView->setDelegate(std::static_pointer_cast<OfferWallPanel>(shared_from_this()));
    addSubview(m_webView);
    m_webView->loadRequest(URLRequest::requestWithURL(m_url));
}

bool OfferWallPanel::webViewShouldStartLoadWithRequestNavigationType(const std::shared_ptr<WebView>&,
                                                                    const URLRequest& request,
                                                                    WebViewNavigationType) {
    // Other addresses with this prefix are swallowed: they neither load nor close the panel.
    if (request.url.starts_with("offerwall:")) {
        if (request.url == "offerwall:close")
            close();
        return false;
    }
    return true;
}

void OfferWallPanel::didMoveToSuperview() {
    // Being taken out of a view leaves no superview, so there is nothing to slide in.
    if (m_shown || !superview())
        return;
    m_shown = true;
    if (m_effect != 1)
        return;
    Rect end = frame();
    // Starts one panel height above its place: with y 0 and height 460 it begins at -460 and
    // slides to 0.
    setFrame({end.x, end.y - end.height, end.width, end.height});
    View::animateWithDuration(kSlideSeconds, [this, end] { setFrame(end); });
}

void OfferWallPanel::close() {
    if (m_closing)
        return;
    m_closing = true;
    if (m_effect != 1) {
        removeFromSuperview();
        return;
    }
    Rect f = frame();
    // The completion holds the panel, so it outlives the slide even if its other owners let go.
    auto self = shared_from_this();
    View::animateWithDuration(
        kSlideSeconds, [this, f] { setFrame({f.x, f.y - f.height, f.width, f.height}); },
        [self](bool) { self->removeFromSuperview(); });
}

}  // namespace jc
