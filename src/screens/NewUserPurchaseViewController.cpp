/*
 * Moves the "done" button to the left side and skips the base screen's title and background, while
 * the shared start-up in loadCommon still runs.
 */
#include "screens/NewUserPurchaseViewController.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationBar.h"

namespace jc {

void NewUserPurchaseViewController::viewDidLoad() {
    // Calls ViewController directly, passing over PurchaseViewController::viewDidLoad, which would
    // set the title and background.
    ViewController::viewDidLoad();
    loadCommon();
}

void NewUserPurchaseViewController::getInput() {
    // resignKeyboard is virtual, so this base-class pointer still reaches the override below,
    // which clears the left item.
    navigationItem()->setLeftBarButtonItem(
        BarButtonItem::initWithTitle(std::string("done"), BarButtonItemStyle::Plain,
                                     BarButtonItem::action(self(), &PurchaseViewController::resignKeyboard)),
        true);
}

void NewUserPurchaseViewController::resignKeyboard() {
    if (emailTextField())
        emailTextField()->resignFirstResponder();
    navigationItem()->setLeftBarButtonItem(nullptr, true);
}

}  // namespace jc
