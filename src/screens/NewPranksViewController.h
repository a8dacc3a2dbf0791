// The library's menu screen of recent pranks: a list that stays empty.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ViewController.h"

namespace jc {

// A forward declaration is enough because shared_ptr may be held and copied while its target type
// is incomplete.
class PranksTableViewController;

class NewPranksViewController : public ViewController {
public:
    static std::shared_ptr<NewPranksViewController> initWithNibName(std::optional<std::string> nibName) {
        return ViewController::make<NewPranksViewController>(std::move(nibName));
    }
    std::string className() const override { return "NewPranksViewController"; }

    // Null until viewDidLoad has run.
    const std::shared_ptr<PranksTableViewController>& pranksTableViewController() const {
        return m_pranksTableViewController;
    }

    void viewDidLoad() override;

protected:
    // The constructor is protected, so instances come from ViewController::make, which needs this
    // friendship to call it.
    friend class ViewController;
    NewPranksViewController();

private:
    std::shared_ptr<PranksTableViewController> m_pranksTableViewController;
};

}  // namespace jc
