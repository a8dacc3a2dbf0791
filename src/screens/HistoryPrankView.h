// The panel of one completed call: its share address and recording. The
// controller makes one from the interface file "HistoryPrankView" after each
// completed recorded call and gives it the share address; nothing shows it.
// When its view loads it shows the call's share page in a web view that
// grows to the whole panel once a link inside the page is followed and
// shrinks back on the return to the first page.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "platform/web/WebView.h"

namespace jc {

class JestoAppDelegate;

class HistoryPrankView : public ViewController, public WebViewDelegate {
public:
    static std::shared_ptr<HistoryPrankView> initWithNibName(std::optional<std::string> nibName) {
        return ViewController::make<HistoryPrankView>(std::move(nibName));
    }
    // Without an interface file: the panel's frame and background only.
    static std::shared_ptr<HistoryPrankView> init();
    std::string className() const override { return "HistoryPrankView"; }

    const std::optional<std::string>& shareUrl() const { return m_shareUrl; }
    void setShareUrl(std::optional<std::string> v) { m_shareUrl = std::move(v); }
    const std::optional<std::string>& mp3Url() const { return m_mp3Url; }
    void setMp3Url(std::optional<std::string> v) { m_mp3Url = std::move(v); }
    const std::optional<std::string>& prankTitleString() const { return m_prankTitleString; }
    void setPrankTitleString(std::optional<std::string> v) { m_prankTitleString = std::move(v); }
    const std::shared_ptr<Image>& prankImage() const { return m_prankImage; }
    void setPrankImage(std::shared_ptr<Image> v) { m_prankImage = std::move(v); }

    const std::shared_ptr<Label>& prankTitle() const { return m_prankTitle; }
    const std::shared_ptr<Label>& dateLabel() const { return m_dateLabel; }
    const std::shared_ptr<Label>& phoneNumberLabel() const { return m_phoneNumberLabel; }
    const std::shared_ptr<ImageView>& prankOptionImage() const { return m_prankOptionImage; }
    const std::shared_ptr<Button>& playPrankBtn() const { return m_playPrankBtn; }
    const std::shared_ptr<WebView>& sharePrankWebView() const { return m_sharePrankWebView; }
    bool webViewFullScreen() const { return m_webViewFullScreen; }
    Rect webViewDefaultFrame() const { return m_webViewDefaultFrame; }
    Rect webViewLargeFrame() const { return m_webViewLargeFrame; }

    // The share page of the call: the address with both values in it, escaped
    // once as a whole; none when it cannot be escaped.
    static std::optional<std::string> sharePageAddress(const std::optional<std::string>& shareUrl,
                                                       const std::optional<std::string>& title);

    void viewDidLoad() override;
    void playPrank();
    void browseBack();
    void webViewDidStartLoad(const std::shared_ptr<WebView>& webView) override;
    void webViewDidFinishLoad(const std::shared_ptr<WebView>& webView) override;

protected:
    friend class ViewController;
    HistoryPrankView();

private:
    // Large while the page can go back, the default size on the first page.
    void fitWebView(const std::shared_ptr<WebView>& webView);

    std::weak_ptr<JestoAppDelegate> m_appDelegate;
    std::optional<std::string> m_shareUrl;
    std::optional<std::string> m_mp3Url;
    std::optional<std::string> m_prankTitleString;
    std::shared_ptr<Image> m_prankImage;
    std::shared_ptr<Label> m_prankTitle;
    std::shared_ptr<Label> m_dateLabel;
    std::shared_ptr<Label> m_phoneNumberLabel;
    std::shared_ptr<ImageView> m_prankOptionImage;
    std::shared_ptr<Button> m_playPrankBtn;
    std::shared_ptr<WebView> m_sharePrankWebView;
    bool m_webViewFullScreen = false;
    Rect m_webViewDefaultFrame{};
    Rect m_webViewLargeFrame{};
};

}  // namespace jc
