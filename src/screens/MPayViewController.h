// The maker's secure web purchase page, by card (type 0) or PayPal (type 1).
// The page that ends a purchase carries the account's token id and new token
// count in its address ("...#numTokens=N&tokenid=T"); they are taken only
// from a page that came from the purchase host. Its view comes from the
// interface file "MPayViewController".
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "platform/web/WebView.h"

namespace jc {

class JestoAppDelegate;

class MPayViewController : public ViewController,
                           public WebViewDelegate,
                           public TableViewDataSource,
                           public TableViewDelegate {
public:
    static std::shared_ptr<MPayViewController> create();
    std::string className() const override { return "MPayViewController"; }

    // What the page that ends a purchase hands back.
    struct PurchaseResult {
        std::string tokenid;              // empty: the page gave none
        std::optional<int32_t> numTokens;  // none when the address names no count
    };
    // The token id and count in a finished page's address; none for an
    // address without "#" or without "&tokenid=" after it.
    static std::optional<PurchaseResult> purchaseResultFromAddress(const std::string& address);
    // Whether an address is a page of the secure purchase host.
    static bool isPurchaseHostAddress(const std::string& address);
    // The purchase page's address for a token id, payment type and device id;
    // none when a value cannot go into an address.
    static std::optional<std::string> paymentAddress(const std::string& tokenid, int32_t type,
                                                     const std::string& deviceID);

    int32_t type() const { return m_type; }
    void setType(int32_t type) { m_type = type; }

    void viewDidLoad() override;
    void loadPaymentScreen();
    // The "done" item of a user who bought tokens while signed out: signs in.
    void doneBtn();

    void webViewDidStartLoad(const std::shared_ptr<WebView>& webView) override;
    void webViewDidFinishLoad(const std::shared_ptr<WebView>& webView) override;

    // Kept for an interface file that would put a table on the screen.
    int numberOfSectionsInTableView(const std::shared_ptr<TableView>&) override { return 1; }
    int tableViewNumberOfRowsInSection(const std::shared_ptr<TableView>&, int) override { return 1; }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(const std::shared_ptr<TableView>& tableView,
                                                                  IndexPath indexPath) override;
    void tableViewDidSelectRowAtIndexPath(const std::shared_ptr<TableView>&, IndexPath) override {}

    const std::shared_ptr<WebView>& webView() const { return m_webView; }
    const std::shared_ptr<ActivityIndicatorView>& activityView() const { return m_activityView; }
    const std::shared_ptr<BarButtonItem>& doneButtonItem() const { return m_doneBtn; }

protected:
    friend class ViewController;
    MPayViewController();

private:
    std::shared_ptr<MPayViewController> self() {
        return std::static_pointer_cast<MPayViewController>(shared_from_this());
    }
    void takePurchaseResult(const std::string& address);

    int32_t m_type = 0;
    std::shared_ptr<WebView> m_webView;
    std::shared_ptr<ActivityIndicatorView> m_activityView;
    std::shared_ptr<BarButtonItem> m_doneBtn;
    std::weak_ptr<JestoAppDelegate> m_appDelegate;
};

}  // namespace jc
