// Earn Tokens: an e-mail address registered with the service, then the offer wall.
// Made by the application controller from the interface file "PurchaseViewController".
#pragma once

#include "platform/ui/ViewController.h"

namespace jc {

class PurchaseViewController : public ViewController {
public:
    static std::shared_ptr<PurchaseViewController> initWithNibName(std::optional<std::string> nibName) {
        return ViewController::make<PurchaseViewController>(std::move(nibName));
    }
    std::string className() const override { return "PurchaseViewController"; }

protected:
    friend class ViewController;
    PurchaseViewController() = default;
};

}  // namespace jc
