// The root of the Get Tokens tab: the ways of getting tokens.
// Made by the application controller from the interface file "PurchaseHomeScreenViewController".
#pragma once

#include "platform/ui/ViewController.h"

namespace jc {

class PurchaseHomeScreenViewController : public ViewController {
public:
    static std::shared_ptr<PurchaseHomeScreenViewController> initWithNibName(std::optional<std::string> nibName) {
        return ViewController::make<PurchaseHomeScreenViewController>(std::move(nibName));
    }
    std::string className() const override { return "PurchaseHomeScreenViewController"; }

protected:
    friend class ViewController;
    PurchaseHomeScreenViewController() = default;
};

}  // namespace jc
