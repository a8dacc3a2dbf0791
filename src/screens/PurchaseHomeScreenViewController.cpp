/*
 * Routes each of its buttons to a newly made screen and pushes it on the navigation stack. The
 * buttons reach their methods through action names registered in the constructor, and all pushes
 * go through one helper. The rules alert offers a second way to the earning screen: its dismissal
 * callback calls the same method as the button.
 */
#include "screens/PurchaseHomeScreenViewController.h"

#include "app/JestoAppDelegate.h"
#include "platform/ui/NavigationController.h"
#include "screens/MPayViewController.h"
#include "screens/PostOnTwitterViewController.h"
#include "screens/PurchaseViewController.h"

namespace jc {

PurchaseHomeScreenViewController::PurchaseHomeScreenViewController() {
    // Outlets and actions are looked up by these strings, so renaming a method here is harmless,
    // but changing a string breaks its link to the interface file.
    outlet("earnTokensButton", m_earnTokensButton);
    outlet("postOnTwitterButton", m_postOnTwitterButton);
    outlet("toolbar", m_toolbar);
    action("purchaseTokensCreditCard", &PurchaseHomeScreenViewController::purchaseTokensCreditCard);
    action("purchaseTokensPaypal", &PurchaseHomeScreenViewController::purchaseTokensPaypal);
    action("earnTokensPressed", &PurchaseHomeScreenViewController::earnTokensPressed);
    action("postOnTwitterPressed", &PurchaseHomeScreenViewController::postOnTwitterPressed);
    action("whyTokensRulePressed", &PurchaseHomeScreenViewController::whyTokensRulePressed);
}

void PurchaseHomeScreenViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    m_appDelegate = JestoAppDelegate::shared();
    // This tab has a colour of its own, not the program's background.
    view()->setBackgroundColor({0.565, 0.58, 0.624, 1.0});
    setTitle(std::string("Get Tokens"));
}

void PurchaseHomeScreenViewController::push(const std::shared_ptr<ViewController>& screen) {
    // Outside a navigation controller the new screen is dropped and nothing is shown.
    if (auto nav = navigationController())
        nav->pushViewController(screen, true);
}

void PurchaseHomeScreenViewController::purchaseTokensCreditCard() {
    auto screen = MPayViewController::create();
    // The card and PayPal actions open the same screen and differ only in this number, 0 here and
    // 1 for PayPal; it is set before the push so the screen has it when it appears.
    screen->setType(0);
    push(screen);
}

void PurchaseHomeScreenViewController::purchaseTokensPaypal() {
    auto screen = MPayViewController::create();
    screen->setType(1);
    push(screen);
}

void PurchaseHomeScreenViewController::earnTokensPressed() {
    // Also reached from the alert, so anything added here applies to both routes.
    push(PurchaseViewController::initWithNibName(std::string("PurchaseViewController")));
}

void PurchaseHomeScreenViewController::postOnTwitterPressed() {
    // A new screen is made on each press, so the page is loaded afresh.
    push(PostOnTwitterViewController::initWithNibName(std::string("PostOnTwitterViewController")));
}

std::string PurchaseHomeScreenViewController::whyTokensRuleMessage() {
    // Adjacent literals join into one string, with "\n" separating the four points.
    return "- No advertisement at the end of the call\n"
           "- We won't charge you for calls that aren't picked up!\n"
           "- 24/7 email support\n"
           "- No restrictions on how late you can send out calls";
}

void PurchaseHomeScreenViewController::whyTokensRulePressed() {
    // "OK" is the cancel button with index 0, and the extra title follows as index 1. The delegate
    // is weak, so the alert does not keep this screen alive.
    AlertView::initWithTitle(std::string("Why Tokens Rule"), whyTokensRuleMessage(),
                             std::weak_ptr<AlertViewDelegate>(self()), std::string("OK"), {"Earn Tokens"})
        ->show();
}

void PurchaseHomeScreenViewController::alertViewDidDismissWithButtonIndex(const std::shared_ptr<AlertView>&,
                                                                          int buttonIndex) {
    // Keep this index in step with the button order above; a title placed before "Earn Tokens"
    // would shift it.
    if (buttonIndex == 1)
        earnTokensPressed();
}

}  // namespace jc
