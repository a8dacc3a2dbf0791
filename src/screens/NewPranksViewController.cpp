/*
 * Builds a titled screen when its view loads: it creates a prank list controller, keeps it as a
 * member and adds that controller's view at a fixed frame.
 */
#include "screens/NewPranksViewController.h"

#include "screens/PranksTableViewController.h"

namespace jc {

NewPranksViewController::NewPranksViewController() = default;

void NewPranksViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle(std::string("Recent Pranks"));
    // The controller is kept in a member because addSubview is handed its view alone, while the
    // list's rows come from the controller.
    m_pranksTableViewController = PranksTableViewController::create();
    m_pranksTableViewController->view()->setFrame({0, 0, 320, 460});
    m_pranksTableViewController->view()->setAutoresizingMask(AutoresizingNone);
    view()->addSubview(m_pranksTableViewController->view());
}

}  // namespace jc
