/*
 * Checks what the shared Application does with addresses to open, device turns and termination.
 * Handlers set by the tests take the place of the real effects, so nothing is opened and the
 * process does not end. Since the application is one shared object, the fixture resets it both
 * before and after each test.
 */
#include <gtest/gtest.h>

#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

using namespace jc;

namespace {

// Accepts every orientation, to contrast with the plain ViewController, which in these tests stays
// in portrait.
class Turning : public ViewController {
public:
    bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation) override { return true; }

protected:
    friend class ViewController;
    Turning() = default;
};

class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        RunLoop::main().reset(std::make_shared<ManualClock>());
        Application::shared().resetForTests();
    }
    // The handlers capture locals of the test body by reference, so they must not stay installed
    // for a later test.
    void TearDown() override { Application::shared().resetForTests(); }
};

TEST_F(ApplicationTest, OpensTelephoneAndWebAddressesThroughTheHandlerOnly) {
    std::vector<std::string> handed;
    Application::shared().setOpenURLHandler([&](const std::string& u) {
        handed.push_back(u);
        return true;
    });
    EXPECT_TRUE(Application::shared().openURL("tel:5551234567"));
    EXPECT_TRUE(Application::shared().openURL("https://example.com/x"));
    EXPECT_FALSE(Application::shared().openURL("file:///etc/passwd"));
    // A text that merely contains "tel:" is refused; the scheme has to stand at the start.
    EXPECT_FALSE(Application::shared().openURL("-n tel:1"));
    EXPECT_FALSE(Application::shared().openURL("javascript:alert(1)"));
    // Five addresses were tried and two handed on: refused ones reach neither the handler nor the
    // record of opened addresses.
    EXPECT_EQ(handed, (std::vector<std::string>{"tel:5551234567", "https://example.com/x"}));
    EXPECT_EQ(Application::shared().openedURLs(), handed);
}

TEST_F(ApplicationTest, OrientationChangesAreAnnouncedAndFollowTheScreenOnTop) {
    auto window = Window::create();
    window->makeKeyAndVisible();
    EXPECT_TRUE(window->isKeyWindow());
    auto plain = ViewController::create();
    window->addSubview(plain->view());
    int notes = 0;
    auto token = NotificationCenter::defaultCenter().addObserver(kDeviceOrientationDidChangeNotification,
                                                                 [&](const Notification&) { notes++; });
    Application::shared().setDeviceOrientation(InterfaceOrientation::LandscapeLeft);
    // The device's turn is announced even though the screen does not follow it.
    EXPECT_EQ(notes, 1);
    EXPECT_EQ(Application::shared().statusBarOrientation(), InterfaceOrientation::Portrait);
    auto turning = ViewController::make<Turning>();
    // Added last, this view lies on top, so its controller now decides whether the status bar
    // turns.
    window->addSubview(turning->view());
    Application::shared().setDeviceOrientation(InterfaceOrientation::LandscapeRight);
    EXPECT_EQ(notes, 2);
    EXPECT_EQ(Application::shared().statusBarOrientation(), InterfaceOrientation::LandscapeRight);
    // The observer holds a reference to notes, which ends with this test while the centre lives
    // on.
    NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(ApplicationTest, TerminationGoesThroughTheReplaceableHandler) {
    // Starting at -1 tells a call with status 0 from no call at all.
    int status = -1;
    Application::shared().setTerminateHandler([&](int s) { status = s; });
    Application::shared().terminateWithStatus(0);
    EXPECT_EQ(status, 0);
}

}  // namespace
