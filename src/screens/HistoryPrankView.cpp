/*
 * Shows a call's share page in a web view, together with its title and picture, and plays its
 * recording on request. The values are set from outside and copied into the controls when the view
 * loads, which also starts the page. From then on the web view's start and finish events drive
 * fitWebView, which compares the page history with m_webViewFullScreen and slides the web view
 * between two frames. Playing and sliding are both left to the application delegate, held weakly,
 * and do nothing once it is gone.
 */
#include "screens/HistoryPrankView.h"

#include "app/JestoAppDelegate.h"
#include "data/Constants.h"
#include "platform/core/Log.h"

namespace jc {

namespace {
constexpr Rect kPanelFrame{0, 44, 320, 372};
}  // namespace

HistoryPrankView::HistoryPrankView() {
    // Registered in the constructor so that the names are known before an interface file is read;
    // they have to match the names used there. A panel made by init() has no such file, hence the
    // null checks on these members.
    outlet("prankTitle", m_prankTitle);
    outlet("dateLabel", m_dateLabel);
    outlet("phoneNumberLabel", m_phoneNumberLabel);
    outlet("prankOptionImage", m_prankOptionImage);
    outlet("playPrankBtn", m_playPrankBtn);
    outlet("sharePrankWebView", m_sharePrankWebView);
    action("playPrank", &HistoryPrankView::playPrank);
    action("browseBack", &HistoryPrankView::browseBack);
}

std::shared_ptr<HistoryPrankView> HistoryPrankView::init() {
    auto panel = ViewController::make<HistoryPrankView>();
    auto v = View::initWithFrame(kPanelFrame);
    if (auto app = JestoAppDelegate::shared()) v->setBackgroundColor(app->BACKGROUND_COLOR());
    panel->setView(v);
    return panel;
}

std::optional<std::string> HistoryPrankView::sharePageAddress(const std::optional<std::string>& shareUrl,
                                                              const std::optional<std::string>& title) {
    return JestoAppDelegate::urlEncodeValue(SHARE_PRANK_PAGE_API_URL() + "?url=" + shareUrl.value_or("") +
                                            "&title=" + title.value_or(""));
}

void HistoryPrankView::viewDidLoad() {
    ViewController::viewDidLoad();
    m_appDelegate = JestoAppDelegate::shared();
    // Both frames are relative to the panel. The small one starts at 190 and ends at 368, leaving
    // the upper part to the other controls; the large one covers the panel's full 320 by 372.
    m_webViewDefaultFrame = {0, 190, 320, 178};
    m_webViewLargeFrame = {0, 0, 320, 372};
    view()->setFrame(kPanelFrame);
    // A web view from the interface file is kept as it is; one is created only if none was
    // connected.
    if (!m_sharePrankWebView) {
        m_sharePrankWebView = WebView::initWithFrame(m_webViewDefaultFrame);
        view()->addSubview(m_sharePrankWebView);
    }
    // The delegate is set before the request, so the first page's start is reported too.
    m_sharePrankWebView->setDelegate(
        std::weak_ptr<WebViewDelegate>(std::static_pointer_cast<HistoryPrankView>(shared_from_this())));
    // Address and title are read just here; setting them later neither reloads the page nor
    // changes the label.
    if (auto address = sharePageAddress(m_shareUrl, m_prankTitleString))
        m_sharePrankWebView->loadRequest(URLRequest::requestWithURL(*address));
    if (m_prankTitle) m_prankTitle->setText(m_prankTitleString.value_or(""));
    if (m_prankOptionImage) m_prankOptionImage->setImage(m_prankImage);
}

void HistoryPrankView::playPrank() {
    auto app = m_appDelegate.lock();
    // The controller's player needs its window, and an absent address plays nothing.
    if (!app || !app->window() || !m_mp3Url || m_mp3Url->empty()) return;
    app->playSoundFile(*m_mp3Url);
}

void HistoryPrankView::browseBack() {
    log::debug("Browse back pressed");
    if (m_sharePrankWebView) m_sharePrankWebView->goBack();
}

void HistoryPrankView::webViewDidStartLoad(const std::shared_ptr<WebView>& webView) {
    fitWebView(webView);
}

void HistoryPrankView::webViewDidFinishLoad(const std::shared_ptr<WebView>& webView) {
    log::debug("History prank page finished loading");
    // The page history moves when a load commits, after its start; judged
    // again here, a followed link enlarges the view and the return to the
    // first page shrinks it as soon as that page is shown.
    fitWebView(webView);
}

void HistoryPrankView::fitWebView(const std::shared_ptr<WebView>& webView) {
    auto app = m_appDelegate.lock();
    if (!app || !webView) return;
    // The flag lets a slide run only when the state changes, though each load calls this twice. On
    // the first page neither branch applies; after a followed link canGoBack() is true and the
    // view grows; back on the first page it is false with the flag still set, so the view shrinks.
    if (webView->canGoBack() && !m_webViewFullScreen) {
        app->slideView(webView, m_webViewLargeFrame);
        m_webViewFullScreen = true;
    } else if (!webView->canGoBack() && m_webViewFullScreen) {
        app->slideView(webView, m_webViewDefaultFrame);
        m_webViewFullScreen = false;
    }
}

}  // namespace jc
