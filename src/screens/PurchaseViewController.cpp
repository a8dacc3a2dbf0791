/*
 * Registers an e-mail address with the service and then opens the offer wall for it. submitEmail
 * writes the typed address into the shared account record and queues the request, and
 * addEmailOperationLoaded either confirms it or puts the former address back. If the account
 * already has an address when the view loads, the wall opens at once. Subclasses change the flow
 * through virtual methods that decide whether the address is checked first and whether it is
 * stored. The "done" button and the goods store stand apart from this flow.
 */
#include "screens/PurchaseViewController.h"

#include "app/JestoAppDelegate.h"
#include "clients/OfferWallClient.h"
#include "data/Constants.h"
#include "data/Database.h"
#include "data/Functions.h"
#include "data/service/AddEmailOperation.h"
#include "platform/core/Log.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"

namespace jc {

PurchaseViewController::PurchaseViewController() {
    outlet("emailTextField", m_emailTextField);
    outlet("gameViewController", m_gameViewController);
    // Names ending in a colon go with methods that take the sender, the others with methods that
    // take nothing. Virtual methods given here still reach a subclass's override.
    action("submitEmail:", &PurchaseViewController::submitEmail);
    action("getInput", &PurchaseViewController::getInput);
    action("resignKeyboard", &PurchaseViewController::resignKeyboard);
    action("showVGGoods:", &PurchaseViewController::showVGGoods);
    action("newGame:", &PurchaseViewController::newGame);
    action("showOffers:", &PurchaseViewController::showOffers);
}

// Start-up shared with the subclass that skips this class's viewDidLoad.
void PurchaseViewController::loadCommon() {
    m_appDelegate = JestoAppDelegate::shared();
    m_activityView = Constants::ACTIVITY_VIEW();
    auto app = m_appDelegate.lock();
    auto user = app ? app->myUserDetails() : nullptr;
    // The emptiness test treats a missing address and an empty one alike, which makes the
    // dereference below valid.
    if (user && !user->email().value_or("").empty())
        showOffersForEmail(*user->email());
}

void PurchaseViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    // Must come before the background line, because it fills m_appDelegate.
    loadCommon();
    if (auto app = m_appDelegate.lock())
        view()->setBackgroundColor(app->BACKGROUND_COLOR());
    setTitle(std::string("Earn Tokens"));
}

void PurchaseViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // Repeated on each appearance, so the client is given this screen again after another one has
    // covered it.
    if (auto client = OfferWallClient::requestOfferWallClient())
        client->enableOfferWallOrientation(self());
}

void PurchaseViewController::getInput() {
    navigationItem()->setRightBarButtonItem(
        BarButtonItem::initWithTitle(std::string("done"), BarButtonItemStyle::Plain,
                                     BarButtonItem::action(self(), &PurchaseViewController::resignKeyboard)),
        true);
}

void PurchaseViewController::resignKeyboard() {
    if (m_emailTextField)
        m_emailTextField->resignFirstResponder();
    // Passing null removes the "done" item that getInput added.
    navigationItem()->setRightBarButtonItem(nullptr, true);
}

void PurchaseViewController::showAlert(const std::string& title, const std::string& message) {
    // No delegate is given, so dismissing the alert calls nothing back here.
    AlertView::initWithTitle(title, message, {}, std::string("OK"))->show();
}

void PurchaseViewController::submitEmail(const std::shared_ptr<View>&) {
    // A second press while the service answers would register the address twice.
    if (m_registering)
        return;
    // The text is copied once, so the checks, the record and the later confirmation all use the
    // same value.
    const std::string text = m_emailTextField ? m_emailTextField->text() : std::string();
    // A subclass can return false here, and then even an empty field is sent.
    if (checksAddressBeforeSending()) {
        if (text.empty()) {
            showAlert("Emtpy Field", "Please enter your email address.");
            return;
        }
        if (!Functions::validateEmailAddress(text)) {
            showAlert("Invalid Email", "Please enter a valid email address.");
            return;
        }
    }
    auto app = m_appDelegate.lock();
    auto user = app ? app->myUserDetails() : nullptr;
    auto queue = app ? app->queue() : nullptr;
    // Tested before any state changes, so this exit leaves the record and m_registering untouched.
    if (!user || !queue) {
        showAlert("Error", "Error adding email");
        return;
    }
    // The request reads the address from the account record when it is made.
    m_previousEmail = user->email();
    m_submittedEmail = text;
    user->setEmail(text);
    view()->addSubview(m_activityView);
    // Set before queuing; the handler clears it, so a press in between returns at the top of this
    // method.
    m_registering = true;
    queue->addOperation(AddEmailOperation::initWithObj(
        AddEmailOperation::Handler(self(), &PurchaseViewController::addEmailOperationLoaded)));
}

void PurchaseViewController::addEmailOperationLoaded(std::shared_ptr<AddEmailOperation> operation) {
    // Cleared before the outcome is known, so a failed attempt can be repeated.
    m_registering = false;
    if (m_activityView)
        m_activityView->removeFromSuperview();
    std::string success;
    // With no operation or no parser, success stays empty and counts as a refusal; only the exact
    // text "1" is accepted.
    if (auto parser = operation ? operation->myXmlParser() : nullptr)
        success = parser->getValueForKey("success");
    auto app = m_appDelegate.lock();
    auto user = app ? app->myUserDetails() : nullptr;
    if (success != "1") {
        // A refused address is not kept: the next visit would open the
        // offer wall for it as if it were registered.
        if (user && user->email() == m_submittedEmail)
            user->setEmail(m_previousEmail);
        showAlert("Error", "Error adding email");
        return;
    }
    // The address sent is the one accepted, whatever the field holds by now.
    m_email = m_submittedEmail;
    if (user) {
        // Set again because the record may have changed while the request was running.
        user->setEmail(m_email);
        // A non-null user implies a non-null app, so app needs no test. When storing is off the
        // write is skipped, and a failed write is logged without holding up the offer wall.
        if (storesAcceptedAddress() && app->database() && !Database::setUserDetails(app->database(), user))
            log::debug("The account record could not be written after the e-mail registration");
    }
    showOffers(nullptr);
}

void PurchaseViewController::showOffers(const std::shared_ptr<View>&) {
    // Uses the address accepted on this screen, or an empty string if there is none yet; the
    // sender is ignored, which is why the handler can pass null.
    showOffersForEmail(m_email.value_or(""));
}

void PurchaseViewController::showOffersForEmail(const std::string& email) {
    auto client = OfferWallClient::requestOfferWallClient();
    if (!client) {
        log::debug("The offer wall is not available");
        return;
    }
    // The client may return no view, and then the screen stays as it is.
    if (auto wall = client->showOfferWall(email))
        view()->addSubview(wall);
}

void PurchaseViewController::showVGGoods(const std::shared_ptr<View>&) {
    auto client = OfferWallClient::requestOfferWallClient();
    if (!client) {
        log::debug("The offer wall is not available");
        return;
    }
    // Like the offer wall, the store is laid over this screen as a subview and not pushed.
    if (auto store = client->showOfferWallGoodsStore())
        view()->addSubview(store);
}

void PurchaseViewController::newGame(const std::shared_ptr<View>&) {
    // The game screen comes from an outlet, so it is null when the interface file does not connect
    // one.
    if (!m_gameViewController)
        return;
    if (auto nav = navigationController())
        nav->pushViewController(m_gameViewController, true);
}

}  // namespace jc
