// The History tab's root: the account's pranks as the service keeps them.
// Made by the application controller from the interface file "History".
#pragma once

#include "platform/ui/ViewController.h"

namespace jc {

class HistoryViewController : public ViewController {
public:
    static std::shared_ptr<HistoryViewController> initWithNibName(std::optional<std::string> nibName) {
        return ViewController::make<HistoryViewController>(std::move(nibName));
    }
    std::string className() const override { return "HistoryViewController"; }

protected:
    friend class ViewController;
    HistoryViewController() = default;
};

}  // namespace jc
