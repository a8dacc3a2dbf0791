/*
 * Shows a titled prank list beneath an uncovered strip, with a segmented control connected by name
 * in the constructor; a segment change is logged and does not touch the list.
 */
#include "screens/PranksByRatingViewController.h"

#include "platform/core/Log.h"
#include "screens/PranksTableViewController.h"

namespace jc {

PranksByRatingViewController::PranksByRatingViewController() {
    // Registered in the constructor so the names are known before the interface file is connected.
    outlet("segmentController", m_segmentController);
    action("segmentControllerValueChanged", &PranksByRatingViewController::segmentControllerValueChanged);
}

void PranksByRatingViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle(std::string("Top Rated Pranks"));
    m_pranksTableViewController = PranksTableViewController::create();
    m_pranksTableViewController->view()->setFrame({0, 82, 320, 390});
    m_pranksTableViewController->view()->setAutoresizingMask(AutoresizingNone);
    view()->addSubview(m_pranksTableViewController->view());
}

void PranksByRatingViewController::segmentControllerValueChanged() {
    // The index falls back to -1 when no control is connected.
    log::debug("Segment controller index = " +
               std::to_string(m_segmentController ? m_segmentController->selectedSegmentIndex() : -1));
}

}  // namespace jc
