/*
 * Builds the controller from the interface file: the screen class is registered by name, the file
 * is loaded against an owner whose two outlets receive the window and the screen, and both then go
 * to a new controller. Registration comes before loading so that the class name is known when the
 * file is read.
 */
#include "app/JestoMain.h"

#include <mutex>

#include "app/JestoAppDelegate.h"
#include "platform/core/Log.h"
#include "platform/ui/InterfaceFile.h"
#include "screens/JestoViewController.h"

namespace jc {

namespace {

// The file's owner: the two objects the controller takes over.
class MainInterfaceOwner : public InterfaceOwner, public std::enable_shared_from_this<MainInterfaceOwner> {
public:
    MainInterfaceOwner() {
        outlet("window", window);
        outlet("viewController", viewController);
    }
    std::shared_ptr<InterfaceOwner> interfaceOwnerPointer() override { return shared_from_this(); }

    std::shared_ptr<Window> window;
    std::shared_ptr<JestoViewController> viewController;
};

void registerClasses() {
    static std::once_flag once;
    // However often the main interface is loaded, the class is registered once per process.
    std::call_once(once, [] {
        InterfaceFile::registerControllerClass("JestoViewController", [] {
            return std::static_pointer_cast<ViewController>(JestoViewController::initWithNibName(std::nullopt));
        });
    });
}

}  // namespace

std::shared_ptr<JestoAppDelegate> JestoMain::loadMainInterface() {
    registerClasses();
    auto owner = std::make_shared<MainInterfaceOwner>();
    auto result = InterfaceFile::loadNamed("MainWindow", *owner);
    if (!result.ok)
        log::debug("Failed to load the main interface file: " + result.error);
    auto controller = JestoAppDelegate::create();
    controller->setWindow(owner->window ? owner->window : Window::create());
    controller->setViewController(owner->viewController);
    return controller;
}

}  // namespace jc
