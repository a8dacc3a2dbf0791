// The library's menu screen of top-rated pranks: a list that stays empty.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/SegmentedControl.h"
#include "platform/ui/ViewController.h"

namespace jc {

// Enough for the shared_ptr member; creating the list needs the full header.
class PranksTableViewController;

class PranksByRatingViewController : public ViewController {
public:
    // nibName is taken by value and moved on, so a temporary string is not copied again.
    static std::shared_ptr<PranksByRatingViewController> initWithNibName(std::optional<std::string> nibName) {
        return ViewController::make<PranksByRatingViewController>(std::move(nibName));
    }
    std::string className() const override { return "PranksByRatingViewController"; }

    // Null until viewDidLoad creates the list.
    const std::shared_ptr<PranksTableViewController>& pranksTableViewController() const {
        return m_pranksTableViewController;
    }
    // Filled through the "segmentController" outlet, so it can be null and callers must check it.
    const std::shared_ptr<SegmentedControl>& segmentController() const { return m_segmentController; }
    // Only tells the log which segment is chosen.
    void segmentControllerValueChanged();

    void viewDidLoad() override;

protected:
    friend class ViewController;
    // Protected so that instances go through make and start out owned by a shared_ptr.
    PranksByRatingViewController();

private:

    std::shared_ptr<PranksTableViewController> m_pranksTableViewController;
    std::shared_ptr<SegmentedControl> m_segmentController;
};

}  // namespace jc
