/*
 * Loads screens described in JSON into a view controller and checks the views, outlets and actions
 * that result. The owner registers its outlets and actions by name in its constructor, and the
 * loader matches the names in the text against them, so both sides must agree letter for letter.
 * The tests then read the bound fields or drive the controls and compare what the handlers logged.
 * Faulty texts must fail with an error that names the place. The fixture resets the shared run
 * loop and application before each test, and the last test also points an environment variable at
 * a directory of its own.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/Files.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Window.h"

using namespace jc;

namespace {

// The owner for the sample file. Its handlers append to one log, so a test can compare which of
// them ran and in what order.
class SampleScreen : public ViewController, public TextFieldDelegate {
public:
    std::shared_ptr<Label> titleLabel;
    std::shared_ptr<TextField> phoneTextfield;
    std::shared_ptr<Switch> record;
    std::shared_ptr<Button> sendButton;
    std::shared_ptr<TableViewController> menu;
    std::vector<std::string> log;

    void sendPrankPressed() { log.push_back("send"); }
    // The two texts tell a call with the sender from one where the sender was lost.
    void getInput(const std::shared_ptr<TextField>& f) { log.push_back(f ? "input" : "input without field"); }
    void textfieldExited(const std::shared_ptr<TextField>&) { log.push_back("exited"); }
    void changed() { log.push_back("changed"); }
    bool textFieldShouldReturn(const std::shared_ptr<TextField>&) override {
        log.push_back("return");
        // The test ends the edit itself with resignFirstResponder, after the return key has been
        // logged.
        return false;
    }

protected:
    // The constructor is protected, so ViewController::make needs this friendship to build the
    // object.
    friend class ViewController;
    // An outlet is bound to the field itself, and the field's pointer type decides which class
    // fits: a Label offered to sendButton is an error. The action names with a colon go with the
    // handlers that take the field, the others with handlers that take nothing.
    SampleScreen() {
        outlet("titleLabel", titleLabel);
        outlet("phoneTextfield", phoneTextfield);
        outlet("record", record);
        outlet("sendButton", sendButton);
        outlet("menu", menu);
        action("sendPrankPressed", &SampleScreen::sendPrankPressed);
        action("getInput:", &SampleScreen::getInput);
        action("textfieldExited:", &SampleScreen::textfieldExited);
        action("changed", &SampleScreen::changed);
    }
};

std::string sample() {
    return files::readFile(std::string(JC_TEST_SOURCE_DIR) + "/SampleScreen.json").value_or("");
}

class InterfaceFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The run loop and the application are shared by the whole process, so they are put back
        // first and the window is made afterwards, on the fresh state.
        RunLoop::main().reset(std::make_shared<ManualClock>());
        Application::shared().resetForTests();
        window = Window::create();
        window->makeKeyAndVisible();
    }
    std::shared_ptr<Window> window;
};

TEST_F(InterfaceFileTest, BuildsViewsBindsOutletsAndWiresActions) {
    auto screen = ViewController::make<SampleScreen>();
    auto r = InterfaceFile::loadFromText(sample(), *screen);
    // The checks below go straight through the outlets, so a failed load must end the test here,
    // with the loader's own message.
    ASSERT_TRUE(r.ok) << r.error;
    auto view = screen->view();
    // The view the loader returns and the one the owner holds must be the same object, not two
    // equal ones.
    ASSERT_EQ(view, r.view);
    EXPECT_EQ(view->backgroundColor(), (Color{0.902, 0.902, 0.906, 1}));
    ASSERT_TRUE(screen->titleLabel);
    EXPECT_EQ(screen->titleLabel->text(), "Prank someone");
    EXPECT_TRUE(screen->titleLabel->font().bold);
    EXPECT_EQ(screen->titleLabel->textAlignment(), TextAlignment::Center);
    EXPECT_EQ(screen->titleLabel->outletName(), "titleLabel");
    EXPECT_TRUE(screen->record->isOn());
    EXPECT_EQ(screen->phoneTextfield->keyboardType(), KeyboardType::PhonePad);
    EXPECT_EQ(screen->sendButton->tag(), 7);
    EXPECT_EQ(screen->sendButton->titleForState(ControlStateHighlighted), "Sending");
    ASSERT_TRUE(screen->menu);
    EXPECT_EQ(screen->menu->tableView()->style(), TableViewStyle::Grouped);
    EXPECT_EQ(screen->menu->title(), "Menu");
    // The panel took its place between the button and the toolbar.
    ASSERT_EQ(view->subviews().size(), 6u);
    EXPECT_TRUE(view->subviews()[4]->isHidden());
    EXPECT_EQ(view->subviews()[4]->outletName(), "panel");

    // The driver works on what is on screen, so the view goes into the key window before the first
    // tap.
    window->addSubview(view);
    ASSERT_TRUE(driver::tap(screen->sendButton));
    ASSERT_TRUE(driver::tap(screen->phoneTextfield));
    ASSERT_TRUE(driver::pressReturn());
    screen->phoneTextfield->resignFirstResponder();
    auto toolbar = std::dynamic_pointer_cast<Toolbar>(view->subviews()[5]);
    ASSERT_TRUE(toolbar);
    ASSERT_TRUE(driver::tapText("Info"));
    // The whole list is compared, so a missing call, an extra one or a changed order fails, and
    // "input" shows that the field reached its handler.
    EXPECT_EQ(screen->log, (std::vector<std::string>{"send", "input", "return", "exited", "changed", "send"}));
}

TEST_F(InterfaceFileTest, MistakesFailTheLoadNamingThePlace) {
    struct Case {
        // A std::string rather than a literal pointer, as the last case is put together at run
        // time from 300 opening and 300 closing brackets.
        std::string json;
        const char* error;
    } cases[] = {
        {R"({"view": {"class": "Lable"}})", "view: unknown class \"Lable\""},
        {R"({"view": {"class": "Label", "txet": "x"}})", "view.txet: unknown property for Label"},
        {R"({"view": {"class": "View", "subviews": [{"class": "Label", "frame": [1, 2]}]}})",
         "view.subviews[0].frame: expected 4 numbers"},
        {R"({"view": {"class": "Label", "outlet": "nothing"}})", "the owner has no outlet \"nothing\""},
        {R"({"view": {"class": "Label", "outlet": "sendButton"}})", "outlet \"sendButton\" takes another class"},
        {R"({"view": {"class": "Button", "actions": {"touchUpInside": "fly"}}})", "the owner has no action \"fly\""},
        {R"({"view": {"class": "View", "subviews": [{"ref": "ghost"}]}})", "no object with id \"ghost\""},
        {R"({"view": {"class": "TableView", "dataSource": "owner"}})", "\"owner\" cannot be that delegate"},
        {R"({"view": {"class": "Label", "textColor": "mauve"}})", "unknown colour \"mauve\""},
        {R"({"view": )", "line 1"},
        {"{\"view\":\n  {\"class\": \"Label\",}}", "line 2, column 21: syntax error while parsing object key"},
        {R"({"view": {"class": "View"}} x)", "line 1, column 29"},
        {R"({"view": {"class": "Label", "text": 5}})", "view.text: expected a text"},
        {R"({"view": {"class": "Label", "tag": "7"}})", "view.tag: expected a number"},
        {R"({"view": {"class": "Label", "tag": 1e300}})", "view.tag: expected a whole number"},
        {R"({"view": {"class": "Label", "alpha": 1e999}})", "number overflow parsing '1e999'"},
        {R"({"view": {"class": "View", "subviews": [{"class": "Label"}, {"class": "Label", "text": "a", "text": "b"}]}})",
         "view.subviews[1]: key \"text\" given twice"},
        {R"({"view": {"class": "View"}, "view": {"class": "Label"}})", "the file: key \"view\" given twice"},
        {std::string(300, '[') + std::string(300, ']'), "nested too deeply"},
    };
    for (auto& c : cases) {
        // A new owner for each case, so outlets filled by one load cannot affect the next.
        auto screen = ViewController::make<SampleScreen>();
        auto r = InterfaceFile::loadFromText(c.json, *screen);
        EXPECT_FALSE(r.ok) << c.json;
        EXPECT_NE(r.error.find(c.error), std::string::npos) << c.json << " gave " << r.error;
    }
}

class MenuScreen : public ViewController {
public:
    bool awoke = false;
    // Leaves a trace of the call, so the test can tell a controller that was woken from one that
    // was just made.
    void awakeFromNib() override { awoke = true; }

protected:
    friend class ViewController;
    MenuScreen() = default;
};

class Holder : public ViewController {
public:
    // Typed as MenuScreen, so the binding works only if the registered factory really made that
    // class.
    std::shared_ptr<MenuScreen> popular;

protected:
    friend class ViewController;
    Holder() { outlet("popular", popular); }
};

TEST_F(InterfaceFileTest, RegisteredControllersAreMadeBoundAndWokenAndTheirViewsPlaced) {
    // The name must be registered before the load, since the text knows the class by this string
    // alone.
    InterfaceFile::registerControllerClass("MenuScreen", [] { return ViewController::make<MenuScreen>(); });
    auto holder = ViewController::make<Holder>();
    // The ref to "pop" stands in the text before the object with that id, so the order in the file
    // must not matter to the loader.
    auto r = InterfaceFile::loadFromText(R"({
        "view": {"class": "View", "frame": [0, 0, 320, 460], "subviews": [{"ref": "pop"}]},
        "objects": [{"class": "MenuScreen", "id": "pop", "outlet": "popular", "title": "Popular Pranks",
                     "view": {"class": "View", "frame": [0, 82, 320, 390]}}]})",
                                         *holder);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_TRUE(holder->popular);
    EXPECT_TRUE(holder->popular->awoke);
    EXPECT_EQ(holder->popular->title(), "Popular Pranks");
    // A ref to a controller puts the controller's view into the tree: the very same object, with
    // the frame from its own description.
    EXPECT_EQ(r.view->subviews().at(0), holder->popular->view());
    EXPECT_EQ(holder->popular->view()->frame(), (Rect{0, 82, 320, 390}));
}

TEST_F(InterfaceFileTest, ScreensLoadTheirFileByNameWithTheView) {
    // The process id in the name keeps test runs that happen at the same time out of each other's
    // directory.
    auto dir = std::filesystem::temp_directory_path() / ("jc-ui-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "interfaces");
    files::writeFileAtomically((dir / "interfaces" / "Sample.json").string(), sample());
    const char* old = std::getenv("JESTOCALL_RESOURCE_DIR");
    // Copied before setenv, which may make the pointer from getenv invalid.
    std::string saved = old ? old : "";
    setenv("JESTOCALL_RESOURCE_DIR", dir.c_str(), 1);
    auto screen = ViewController::make<SampleScreen>("Sample");
    // Making the screen with a file name loads nothing yet; the call to view() below does, and
    // fills the outlets with it.
    EXPECT_FALSE(screen->isViewLoaded());
    ASSERT_TRUE(screen->view());
    EXPECT_TRUE(screen->sendButton);
    // A file that is missing or names a path leaves a plain view.
    auto missing = ViewController::make<SampleScreen>("NoSuchFile");
    EXPECT_EQ(missing->view()->frame(), jc::Screen::applicationFrame());
    SampleScreen& s = *screen;
    // The file would exist one level up in name only; a name with a path in it must be refused as
    // a failed result.
    EXPECT_FALSE(InterfaceFile::loadNamed("../Sample", s).ok);
    // A variable that was unset before is removed again, because an empty value is not the same as
    // none.
    if (old)
        setenv("JESTOCALL_RESOURCE_DIR", saved.c_str(), 1);
    else
        unsetenv("JESTOCALL_RESOURCE_DIR");
    std::filesystem::remove_all(dir);
}

}  // namespace
