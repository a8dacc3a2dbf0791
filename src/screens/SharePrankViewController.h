// The service's share page of one prank in a web view, with a busy indicator
// while a page loads and "back" walking the page's own history.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "data/records/SinglePrank.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ViewController.h"
#include "platform/web/WebView.h"

namespace jc {

class JestoAppDelegate;

class SharePrankViewController : public ViewController, public WebViewDelegate {
public:
    static std::shared_ptr<SharePrankViewController> initWithNibName(std::optional<std::string> nibName) {
        return ViewController::make<SharePrankViewController>(std::move(nibName));
    }
    std::string className() const override { return "SharePrankViewController"; }

    // The share page's address for a record: escaped whole, once both values
    // are in it; none when a value holds a character outside ASCII.
    static std::optional<std::string> sharePageAddress(const SinglePrank& prank);

    // The caller pushes the screen first, so that the web view exists.
    void loadWithSinglePrank(const std::shared_ptr<SinglePrank>& singlePrank);
    void back();
    void browseBack();

    const std::shared_ptr<WebView>& sharePrankWebView() const { return m_sharePrankWebView; }
    const std::shared_ptr<ActivityIndicatorView>& activityView() const { return m_activityView; }

    void viewDidLoad() override;
    void webViewDidStartLoad(const std::shared_ptr<WebView>& webView) override;
    void webViewDidFinishLoad(const std::shared_ptr<WebView>& webView) override;

protected:
    friend class ViewController;
    SharePrankViewController();

private:
    std::shared_ptr<SharePrankViewController> self() {
        return std::static_pointer_cast<SharePrankViewController>(shared_from_this());
    }

    std::weak_ptr<JestoAppDelegate> m_appDelegate;
    std::shared_ptr<WebView> m_sharePrankWebView;
    std::shared_ptr<ActivityIndicatorView> m_activityView;
};

}  // namespace jc
