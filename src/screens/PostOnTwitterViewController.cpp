/*
 * Loads a page of the service into a web view and shows a busy indicator between the view's start
 * and finish callbacks. viewDidLoad builds the web view, makes this screen its delegate and then
 * starts the request.
 */
#include "screens/PostOnTwitterViewController.h"

#include "app/JestoAppDelegate.h"
#include "data/Constants.h"
#include "platform/core/Settings.h"

namespace jc {

std::string PostOnTwitterViewController::twitterPageAddress() {
    return settings::serviceUrl() + "/twitter-share.php?link=1";
}

void PostOnTwitterViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    m_appDelegate = JestoAppDelegate::shared();
    // The application object is held weakly, so it is locked for this use and the colour is left
    // alone if it is gone.
    if (auto app = m_appDelegate.lock())
        view()->setBackgroundColor(app->BACKGROUND_COLOR());
    m_activityView = Constants::ACTIVITY_VIEW();
    setTitle(std::string("Post On Twitter"));
    m_webView = WebView::initWithFrame({0, 0, 320, 372});
    // Set before loadWebView, so the start callback of the first request already finds this
    // screen.
    m_webView->setDelegate(std::weak_ptr<WebViewDelegate>(self()));
    view()->addSubview(m_webView);
    loadWebView();
}

void PostOnTwitterViewController::loadWebView() {
    // Does nothing before viewDidLoad has made the web view.
    if (m_webView)
        m_webView->loadRequest(URLRequest::requestWithURL(twitterPageAddress()));
}

void PostOnTwitterViewController::webViewDidStartLoad(const std::shared_ptr<WebView>&) {
    if (m_activityView)
        view()->addSubview(m_activityView);
}

void PostOnTwitterViewController::webViewDidFinishLoad(const std::shared_ptr<WebView>&) {
    if (m_activityView)
        m_activityView->removeFromSuperview();
}

}  // namespace jc
