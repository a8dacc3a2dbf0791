/*
 * Shows a titled prank list below a strip left for a segmented control. The control arrives
 * through an outlet and reports changes through a named action, both registered in the
 * constructor. A change of segment is written to the log and leaves the list as it is.
 */
#include "screens/PopularPranksViewController.h"

#include "app/JestoAppDelegate.h"
#include "data/Constants.h"
#include "platform/core/Log.h"
#include "screens/PranksTableViewController.h"

namespace jc {

PopularPranksViewController::PopularPranksViewController() {
    // The names given here are the keys by which the outlet and the action are found, so they must
    // match the interface file.
    outlet("segmentController", m_segmentController);
    action("segmentControllerValueChanged", &PopularPranksViewController::segmentControllerValueChanged);
}

void PopularPranksViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    m_appDelegate = JestoAppDelegate::shared();
    setTitle(std::string("Popular Pranks"));
    m_pranksTableViewController = PranksTableViewController::create();
    // The list covers 82 to 472 vertically (82 + 390), leaving the top 82 points uncovered.
    m_pranksTableViewController->view()->setFrame({0, 82, 320, 390});
    m_pranksTableViewController->view()->setAutoresizingMask(AutoresizingNone);
    view()->addSubview(m_pranksTableViewController->view());
    log::debug("urlString in Popular Pranks = " + API_URL_LISTEN() +
               "?section=listen&type=pop&poptype=hits&time=today");
}

void PopularPranksViewController::segmentControllerValueChanged() {
    // Without a connected control the index is logged as -1, so the action can be called before
    // the outlet is filled.
    log::debug("Segment controller index = " +
               std::to_string(m_segmentController ? m_segmentController->selectedSegmentIndex() : -1));
}

}  // namespace jc
