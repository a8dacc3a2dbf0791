// Earn Tokens: the user registers an e-mail address with the service, and the
// offer wall then opens for that address. A user who registered before sees
// the wall at once; the form lies under it. Made from the interface file
// "PurchaseViewController".
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Application.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

namespace jc {

class AddEmailOperation;
class JestoAppDelegate;

class PurchaseViewController : public ViewController {
public:
    static std::shared_ptr<PurchaseViewController> initWithNibName(std::optional<std::string> nibName) {
        return ViewController::make<PurchaseViewController>(std::move(nibName));
    }
    std::string className() const override { return "PurchaseViewController"; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation) override { return true; }

    // Checks the typed address and registers it; one registration at a time.
    void submitEmail(const std::shared_ptr<View>& sender);
    // Editing began: a "done" item that ends it.
    virtual void getInput();
    virtual void resignKeyboard();
    void addEmailOperationLoaded(std::shared_ptr<AddEmailOperation> operation);
    void showOffers(const std::shared_ptr<View>& sender);
    void showOffersForEmail(const std::string& email);
    void showVGGoods(const std::shared_ptr<View>& sender);
    void newGame(const std::shared_ptr<View>& sender);

    const std::shared_ptr<TextField>& emailTextField() const { return m_emailTextField; }
    void setEmailTextField(std::shared_ptr<TextField> v) { m_emailTextField = std::move(v); }
    // The address the service accepted.
    const std::optional<std::string>& email() const { return m_email; }
    void setEmail(std::optional<std::string> v) { m_email = std::move(v); }
    const std::shared_ptr<ActivityIndicatorView>& activityView() const { return m_activityView; }
    const std::shared_ptr<ViewController>& gameViewController() const { return m_gameViewController; }
    void setGameViewController(std::shared_ptr<ViewController> v) { m_gameViewController = std::move(v); }
    bool isRegistering() const { return m_registering; }

protected:
    friend class ViewController;
    PurchaseViewController();

    // What the variant for new users does differently.
    virtual bool checksAddressBeforeSending() const { return true; }
    virtual bool storesAcceptedAddress() const { return true; }

    std::shared_ptr<PurchaseViewController> self() {
        return std::static_pointer_cast<PurchaseViewController>(shared_from_this());
    }
    void loadCommon();
    void showAlert(const std::string& title, const std::string& message);

    std::weak_ptr<JestoAppDelegate> m_appDelegate;

private:
    std::shared_ptr<TextField> m_emailTextField;
    std::optional<std::string> m_email;
    std::shared_ptr<ActivityIndicatorView> m_activityView;
    std::shared_ptr<ViewController> m_gameViewController;
    bool m_registering = false;
    // The address sent, and the record's address before it, put back when
    // the service refuses the new one.
    std::string m_submittedEmail;
    std::optional<std::string> m_previousEmail;
};

}  // namespace jc
