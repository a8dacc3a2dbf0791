// The program's start. The main interface file "MainWindow" makes the main
// window and the template screen; the application controller owns both and
// becomes the application's delegate. The presenter's main() asks for the
// controller here, makes it the delegate and calls its launch handler.
#pragma once

#include <memory>

namespace jc {

class JestoAppDelegate;

class JestoMain {
public:
    // The controller with what the main interface file made; a plain window
    // stands in when the file cannot be loaded (the failure is logged).
    static std::shared_ptr<JestoAppDelegate> loadMainInterface();
};

}  // namespace jc
