/*
 * Drives a small screen through the test driver as a user would, by visible text, outlet name or
 * table row, and checks both the effects and the driver's answers. The fixture puts a menu
 * controller inside a navigation controller, adds that to the window and drains, so the table row
 * exists before the first tap. The menu logs what reaches it, which lets a test tell a delivered
 * tap from a refused one. Refused taps return false, and for covered targets the driver also keeps
 * a message saying what was in the way.
 */
#include <gtest/gtest.h>

#include "platform/core/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"

using namespace jc;

namespace {

// One object acts as screen, data source, delegate and button target. It has to be owned by a
// shared pointer before its view loads, because viewDidLoad hands out pointers to itself.
class Menu : public ViewController, public TableViewDataSource, public TableViewDelegate, public TextFieldDelegate {
public:
    std::vector<std::string> log;
    // Kept as a member so that tests can reach the table through it, though the menu has replaced
    // it as the table's source and delegate.
    std::shared_ptr<TableViewController> tableViewController;
    std::shared_ptr<TextField> field;
    std::shared_ptr<Button> send;

    void viewDidLoad() override {
        tableViewController = TableViewController::initWithStyle(TableViewStyle::Grouped);
        auto table = tableViewController->tableView();
        // shared_from_this yields a pointer to a base type, so it is cast back to Menu to reach
        // the interfaces it also implements. The cast shares ownership with the original pointer.
        table->setDataSource(std::dynamic_pointer_cast<Menu>(shared_from_this()));
        table->setDelegate(std::dynamic_pointer_cast<Menu>(shared_from_this()));
        table->setFrame({0, 180, 320, 122});
        view()->addSubview(table);
        field = TextField::initWithFrame({20, 20, 280, 31});
        // Outlet names are how the driver finds views with no fixed text, such as this field.
        field->setOutletName("phoneTextfield");
        field->setDelegate(std::dynamic_pointer_cast<Menu>(shared_from_this()));
        view()->addSubview(field);
        send = Button::buttonWithType(ButtonType::RoundedRect);
        send->setFrame({20, 80, 280, 44});
        send->setTitleForState("Send", ControlStateNormal);
        send->addTarget(std::dynamic_pointer_cast<Menu>(shared_from_this()), &Menu::sendPressed,
                        ControlEventTouchUpInside);
        view()->addSubview(send);
    }
    void sendPressed() {
        // The field is read at the moment of the press, so the log entry shows what had been typed
        // by then. The alert follows whatever the text is, and with an empty delegate nobody is
        // told which button closes it.
        log.push_back("send " + field->text());
        AlertView::initWithTitle("Empty Phone Field", "Please fill in a 10 digit phone number.",
                                 std::weak_ptr<AlertViewDelegate>{}, "OK")
            ->show();
    }
    int tableViewNumberOfRowsInSection(const std::shared_ptr<TableView>&, int) override { return 1; }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(const std::shared_ptr<TableView>& tv,
                                                                  IndexPath) override {
        auto cell = tv->dequeueReusableCellWithIdentifier("Cell");
        if (!cell)
            cell = TableViewCell::initWithStyle(TableViewCellStyle::Default, "Cell");
        cell->textLabel()->setText("Choose Prank");
        return cell;
    }
    void tableViewDidSelectRowAtIndexPath(const std::shared_ptr<TableView>&, IndexPath ip) override {
        log.push_back("row " + std::to_string(ip.row));
    }

protected:
    friend class ViewController;
    // The constructor is protected, so ViewController::make, let in by the friend line, is the way
    // to build a menu.
    Menu() = default;
};

class TestDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        RunLoop::main().reset(std::make_shared<ManualClock>());
        Application::shared().resetForTests();
        window = Window::create();
        window->makeKeyAndVisible();
        menu = ViewController::make<Menu>();
        menu->setTitle("JESTOCALL");
        nav = NavigationController::initWithRootViewController(menu);
        window->addSubview(nav->view());
        // Runs the pending layout, without which the table would have no cell for a tap by text to
        // find.
        driver::drain();
    }
    std::shared_ptr<Window> window;
    std::shared_ptr<Menu> menu;
    std::shared_ptr<NavigationController> nav;
};

// The order matters: the row is tapped and the field filled before Send, since Send raises an
// alert that would block them. The log then proves that both taps arrived, in order, and that Send
// saw the typed 555.
TEST_F(TestDriverTest, TapsByTextOutletAndRowAndTypesIntoFields) {
    EXPECT_TRUE(driver::isShowing("JESTOCALL"));
    EXPECT_TRUE(driver::tapText("Choose Prank"));
    EXPECT_TRUE(driver::typeIntoOutlet("phoneTextfield", "555"));
    EXPECT_EQ(menu->field->text(), "555");
    EXPECT_TRUE(menu->field->isFirstResponder());
    EXPECT_TRUE(driver::tapText("Send"));
    EXPECT_EQ(menu->log, (std::vector<std::string>{"row 0", "send 555"}));
    EXPECT_FALSE(driver::tapText("Nowhere"));
}

// While the alert is up, a tap on the row behind it is refused. Asking for a button it does not
// have fails and leaves it open; OK closes it, and the same row tap then works.
TEST_F(TestDriverTest, AnAlertOnScreenTakesTheTapsUntilItsButtonIsPressed) {
    driver::tapText("Send");
    auto alert = driver::currentAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Empty Phone Field");
    EXPECT_TRUE(driver::isShowing("Please fill in a 10 digit phone number."));
    EXPECT_FALSE(driver::tapText("Choose Prank"));
    EXPECT_FALSE(driver::pressAlertButton("Cancel"));
    EXPECT_TRUE(driver::pressAlertButton("OK"));
    EXPECT_FALSE(driver::currentAlert());
    EXPECT_TRUE(driver::tapText("Choose Prank"));
}

TEST_F(TestDriverTest, TapsBackAndDumpsTheTreeAsJson) {
    auto next = ViewController::create();
    next->setTitle("Choose Prank");
    nav->pushViewController(next, true);
    // Pushing and popping are animated, so the clock is moved by half a second after each before
    // the next step relies on the result.
    driver::advance(0.5);
    EXPECT_TRUE(driver::tapBack());
    driver::advance(0.5);
    EXPECT_EQ(nav->topViewController(), menu);
    std::string dump = driver::dumpTree();
    // The dump is searched for single key and value pairs, so these checks depend on its spacing
    // and quoting but not on the order or nesting of views.
    EXPECT_NE(dump.find("\"outlet\": \"phoneTextfield\""), std::string::npos);
    EXPECT_NE(dump.find("\"class\": \"TableViewCell\""), std::string::npos);
    EXPECT_NE(dump.find("\"text\": \"Choose Prank\""), std::string::npos);
    auto texts = driver::visibleTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Send"), texts.end());
}

}  // namespace

namespace {

// Two kinds of cover are tried: a button, which takes the tap itself, and a label, which is merely
// drawn on top. The driver refuses both, with different wording, and names the button by its
// outlet and the label by its text.
TEST_F(TestDriverTest, TapsByRowAndOutletFailNamingWhatCoversThem) {
    auto cover = Button::buttonWithType(ButtonType::Custom);
    // Added last, the button lies above the table. It spans 170 to 250 in the menu's view, over
    // the top of the table, which starts at 180.
    cover->setFrame({0, 170, 320, 80});
    cover->setOutletName("cover");
    menu->view()->addSubview(cover);
    auto strip = Label::initWithFrame({0, 20, 320, 40});
    strip->setText("Signed in");
    menu->view()->addSubview(strip);
    EXPECT_FALSE(driver::tapRow(menu->tableViewController->tableView(), {0, 0}));
    EXPECT_NE(driver::lastFailure().find("by Button (cover), which takes the tap"), std::string::npos)
        << driver::lastFailure();
    EXPECT_FALSE(driver::tapOutlet("phoneTextfield"));
    // The field's centre is x = 20 + 280 / 2 = 160 and y = 20 + 31 / 2 = 35.5 in the menu's view.
    // The message gives window coordinates, where that view starts 64 points down, hence 99.5.
    EXPECT_NE(driver::lastFailure().find("drawn over at (160, 99.5) by Label \"Signed in\""), std::string::npos)
        << driver::lastFailure();
    // A refused tap must have no effect: the field does not start editing and the row is not
    // selected.
    EXPECT_FALSE(menu->field->isEditing());
    EXPECT_TRUE(menu->log.empty());
}

}  // namespace
