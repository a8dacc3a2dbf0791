// The library of shared pranks: its menu of lists.
// Made by the application controller from the interface file "ListenViewController".
#pragma once

#include "platform/ui/ViewController.h"

namespace jc {

class ListenViewController : public ViewController {
public:
    static std::shared_ptr<ListenViewController> initWithNibName(std::optional<std::string> nibName) {
        return ViewController::make<ListenViewController>(std::move(nibName));
    }
    std::string className() const override { return "ListenViewController"; }

protected:
    friend class ViewController;
    ListenViewController() = default;
};

}  // namespace jc
