// A variant of Earn Tokens for a new user: no title or background of its
// own, its "done" item on the left, the typed address sent as it stands, and
// an accepted address kept in memory only before the offer wall opens.
// Nothing in the program opens it.
#pragma once

#include "screens/PurchaseViewController.h"

namespace jc {

class NewUserPurchaseViewController : public PurchaseViewController {
public:
    static std::shared_ptr<NewUserPurchaseViewController> initWithNibName(std::optional<std::string> nibName) {
        return ViewController::make<NewUserPurchaseViewController>(std::move(nibName));
    }
    std::string className() const override { return "NewUserPurchaseViewController"; }

    void viewDidLoad() override;
    void getInput() override;
    void resignKeyboard() override;

protected:
    friend class ViewController;
    NewUserPurchaseViewController() = default;

    bool checksAddressBeforeSending() const override { return false; }
    bool storesAcceptedAddress() const override { return false; }
};

}  // namespace jc
