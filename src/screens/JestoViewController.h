// The template screen of the main interface file. Nothing shows it.
#pragma once

#include "platform/ui/ViewController.h"

namespace jc {

class JestoViewController : public ViewController {
public:
    static std::shared_ptr<JestoViewController> initWithNibName(std::optional<std::string> nibName) {
        return ViewController::make<JestoViewController>(std::move(nibName));
    }
    std::string className() const override { return "JestoViewController"; }

protected:
    friend class ViewController;
    JestoViewController() = default;
};

}  // namespace jc
