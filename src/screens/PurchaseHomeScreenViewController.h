// The root of the Get Tokens tab: buying tokens on the web purchase page (by
// card or PayPal), earning free ones on the offer wall, the Twitter page, and
// "Why Tokens Rule". Made by the application controller from the interface
// file "PurchaseHomeScreenViewController"; each action pushes a new screen.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/ViewController.h"

namespace jc {

class JestoAppDelegate;

class PurchaseHomeScreenViewController : public ViewController, public AlertViewDelegate {
public:
    static std::shared_ptr<PurchaseHomeScreenViewController> initWithNibName(std::optional<std::string> nibName) {
        return ViewController::make<PurchaseHomeScreenViewController>(std::move(nibName));
    }
    std::string className() const override { return "PurchaseHomeScreenViewController"; }

    void viewDidLoad() override;

    void purchaseTokensCreditCard();
    void purchaseTokensPaypal();
    void earnTokensPressed();
    void postOnTwitterPressed();
    void whyTokensRulePressed();
    // "Earn Tokens" (button 1) opens Earn Tokens; "OK" only closes the alert.
    void alertViewDidDismissWithButtonIndex(const std::shared_ptr<AlertView>& alertView, int buttonIndex) override;

    static std::string whyTokensRuleMessage();

    const std::shared_ptr<Button>& earnTokensButton() const { return m_earnTokensButton; }
    const std::shared_ptr<Button>& postOnTwitterButton() const { return m_postOnTwitterButton; }
    const std::shared_ptr<Toolbar>& toolbar() const { return m_toolbar; }

protected:
    friend class ViewController;
    PurchaseHomeScreenViewController();

private:
    std::shared_ptr<PurchaseHomeScreenViewController> self() {
        return std::static_pointer_cast<PurchaseHomeScreenViewController>(shared_from_this());
    }
    void push(const std::shared_ptr<ViewController>& screen);

    std::weak_ptr<JestoAppDelegate> m_appDelegate;
    std::shared_ptr<Button> m_earnTokensButton;
    std::shared_ptr<Button> m_postOnTwitterButton;
    std::shared_ptr<Toolbar> m_toolbar;
};

}  // namespace jc
