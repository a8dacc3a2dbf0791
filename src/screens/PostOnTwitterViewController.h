// The service's Twitter page in a web view made in code, with a busy
// indicator while a page loads. Made from the interface file
// "PostOnTwitterViewController".
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ViewController.h"
#include "platform/web/WebView.h"

namespace jc {

// Held through a weak_ptr only, so the full type is needed just in the source file.
class JestoAppDelegate;

// The screen is its own web view delegate, and the two load callbacks drive the indicator.
class PostOnTwitterViewController : public ViewController, public WebViewDelegate {
public:
    static std::shared_ptr<PostOnTwitterViewController> initWithNibName(std::optional<std::string> nibName) {
        return ViewController::make<PostOnTwitterViewController>(std::move(nibName));
    }
    std::string className() const override { return "PostOnTwitterViewController"; }

    // Built from the service address in the settings on each call, so a changed setting takes
    // effect at the next load.
    static std::string twitterPageAddress();

    void viewDidLoad() override;
    // Public, so the page can be requested again once the view is loaded; each call starts from
    // the first address.
    void loadWebView();
    void webViewDidStartLoad(const std::shared_ptr<WebView>& webView) override;
    void webViewDidFinishLoad(const std::shared_ptr<WebView>& webView) override;

    // This and activityView() return null until viewDidLoad has run.
    const std::shared_ptr<WebView>& webView() const { return m_webView; }
    const std::shared_ptr<ActivityIndicatorView>& activityView() const { return m_activityView; }

protected:
    friend class ViewController;
    PostOnTwitterViewController() = default;

private:
    // Needs an owning shared_ptr to exist already, so it must not be called from the constructor.
    std::shared_ptr<PostOnTwitterViewController> self() {
        return std::static_pointer_cast<PostOnTwitterViewController>(shared_from_this());
    }

    std::shared_ptr<WebView> m_webView;
    std::shared_ptr<ActivityIndicatorView> m_activityView;
    // Weak, so this screen does not keep the application object alive.
    std::weak_ptr<JestoAppDelegate> m_appDelegate;
};

}  // namespace jc
