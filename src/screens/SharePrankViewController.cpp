/*
 * Builds an address from a prank's share URL and title, loads it in a web view and steps back
 * through the pages loaded there. loadWithSinglePrank forces viewDidLoad to run first, because
 * that is where the web view is made. It then sets this screen as delegate ahead of the request,
 * so that the start and finish callbacks can add and remove the busy indicator. Both back handlers
 * move within the page history and leave the navigation stack alone.
 */
#include "screens/SharePrankViewController.h"

#include "app/JestoAppDelegate.h"
#include "data/Constants.h"
#include "data/Functions.h"
#include "platform/core/Log.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationBar.h"

namespace jc {

SharePrankViewController::SharePrankViewController() {
    action("back", &SharePrankViewController::back);
    action("browseBack", &SharePrankViewController::browseBack);
}

std::optional<std::string> SharePrankViewController::sharePageAddress(const SinglePrank& prank) {
    // A missing value becomes an empty parameter: no share URL and the title "Hi" give
    // "?url=&title=Hi" before the encoding.
    return Functions::urlEncodeValue(SHARE_PRANK_PAGE_API_URL() + "?url=" + prank.shareUrl().value_or("") +
                                     "&title=" + prank.title().value_or(""));
}

void SharePrankViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    m_appDelegate = JestoAppDelegate::shared();
    m_activityView = Constants::ACTIVITY_VIEW();
    setTitle(std::string("Share"));
    navigationItem()->setRightBarButtonItem(BarButtonItem::initWithTitle(
        "back", BarButtonItemStyle::Plain, BarButtonItem::action(self(), &SharePrankViewController::back)));
    m_sharePrankWebView = WebView::initWithFrame({0, 0, 320, 372});
    view()->addSubview(m_sharePrankWebView);
    if (auto app = m_appDelegate.lock())
        view()->setBackgroundColor(app->BACKGROUND_COLOR());
}

void SharePrankViewController::loadWithSinglePrank(const std::shared_ptr<SinglePrank>& singlePrank) {
    if (!singlePrank)
        return;
    view();  // the web view exists once the view is loaded
    const auto address = sharePageAddress(*singlePrank);
    if (!address) {
        log::debug("The share page has no address for this prank");
        return;
    }
    // Set before the request, or the start callback could be missed and no indicator shown.
    m_sharePrankWebView->setDelegate(std::weak_ptr<WebViewDelegate>(self()));
    m_sharePrankWebView->loadRequest(URLRequest::requestWithURL(*address));
}

void SharePrankViewController::back() {
    if (m_sharePrankWebView)
        m_sharePrankWebView->goBack();
}

void SharePrankViewController::browseBack() {
    log::debug("Browse back pressed");
    back();
}

void SharePrankViewController::webViewDidStartLoad(const std::shared_ptr<WebView>&) {
    if (m_activityView)
        view()->addSubview(m_activityView);
}

void SharePrankViewController::webViewDidFinishLoad(const std::shared_ptr<WebView>& webView) {
    // The title test decides just what is logged; the indicator is removed for other pages too.
    if (webView && webView->stringByEvaluatingJavaScriptFromString("document.title") == "Share Prank")
        log::debug(webView->stringByEvaluatingJavaScriptFromString("document.getElementById('A').href;"));
    if (m_activityView)
        m_activityView->removeFromSuperview();
}

}  // namespace jc
