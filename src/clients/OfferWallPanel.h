// The offer-wall client's own full-screen panel: a title strip with a close
// control over a web page of the offer-wall host. With transition effect 1 it
// slides in from the top edge over 0.5 s when it is placed in a view and
// leaves the same way when closed; it removes itself from its superview.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.h"
#include "platform/web/WebView.h"

namespace jc {


class OfferWallPanel : public View, public WebViewDelegate {
public:
    static std::shared_ptr<OfferWallPanel> create(const std::string& url, int transitionEffect, bool goodsStore);
    std::string className() const override { return "OfferWallPanel"; }

    const std::string& url() const { return m_url; }
    std::shared_ptr<WebView> webView() const { return m_webView; }
    // What the close control does.
    void close();

    // The page's "offerwall:close" link closes the panel instead of loading.
    bool webViewShouldStartLoadWithRequestNavigationType(const std::shared_ptr<WebView>&, const URLRequest& request,
                                                         WebViewNavigationType) override;

protected:
    void didMoveToSuperview() override;

private:
    OfferWallPanel() = default;
    void build(bool goodsStore);

    std::string m_url;
    int m_effect = 0;
    bool m_shown = false;
    bool m_closing = false;
    std::shared_ptr<WebView> m_webView;
};

}  // namespace jc
