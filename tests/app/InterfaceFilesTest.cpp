// The interface files of the screens the controller builds, and the main
// interface file, load as their classes expect.
#include <gtest/gtest.h>

#include "app/JestoAppDelegate.h"
#include "app/JestoMain.h"
#include "platform/core/Log.h"
#include "platform/ui/InterfaceFile.h"
#include "screens/HistoryPrankView.h"
#include "screens/HistoryViewController.h"
#include "screens/JestoViewController.h"
#include "screens/ListenViewController.h"
#include "screens/PurchaseHomeScreenViewController.h"
#include "screens/PurchaseViewController.h"
#include "screens/TokensViewController.h"
#include "screens/VerifyPhoneView.h"

namespace jc {
namespace {

// Builds one screen from its interface file and asks for its view with log capture already
// running, so a load message logged by the constructor or by view() is caught. ASSERT_TRUE leaves
// just this helper, so the screens listed after a failing one are still tried, and SCOPED_TRACE
// puts the file name in the failure.
template <class T>
void expectLoads(const char* nib) {
    SCOPED_TRACE(nib);
    log::Capture log;
    auto screen = T::initWithNibName(std::string(nib));
    ASSERT_TRUE(screen->view());
    EXPECT_FALSE(log.contains("did not load")) << log.text();
}

TEST(InterfaceFiles, EveryScreenOfTheAssemblyLoadsItsFile) {
    expectLoads<HistoryViewController>("History");
    expectLoads<TokensViewController>("Tokens");
    expectLoads<ListenViewController>("ListenViewController");
    expectLoads<PurchaseViewController>("PurchaseViewController");
    expectLoads<PurchaseHomeScreenViewController>("PurchaseHomeScreenViewController");
    expectLoads<HistoryPrankView>("HistoryPrankView");
    expectLoads<VerifyPhoneView>("VerifyPhoneView");
}

TEST(InterfaceFiles, VerificationScreenBindsItsOutlets) {
    auto screen = VerifyPhoneView::initWithNibName(std::string("VerifyPhoneView"));
    screen->view()->setFrame({0, 20, 320, 460});
    EXPECT_TRUE(screen->myPhoneNumber());
    ASSERT_TRUE(screen->viewStep2());
    // The second step is bound as an outlet when the file loads but has no superview, so it exists
    // before it is shown.
    EXPECT_EQ(screen->viewStep2()->superview(), nullptr) << "step 2 waits off the screen";
    // The PIN is set before the step is shown, and the label must carry it once showStep2View()
    // has put the step under the screen's view.
    screen->setPin(std::string("4821"));
    screen->showStep2View();
    EXPECT_EQ(screen->viewStep2()->superview(), screen->view());
    EXPECT_EQ(screen->pinLabel()->text(), "4821");
}

TEST(InterfaceFiles, MainInterfaceGivesTheWindowAndTheTemplateScreen) {
    auto controller = JestoMain::loadMainInterface();
    ASSERT_TRUE(controller->window());
    EXPECT_EQ(controller->window()->frame(), (Rect{0, 0, 320, 480}));
    ASSERT_TRUE(controller->viewController());
    // Compared by class name, so a base class or another screen bound to the same outlet would
    // fail.
    EXPECT_EQ(controller->viewController()->className(), "JestoViewController");
}

}  // namespace
}  // namespace jc
