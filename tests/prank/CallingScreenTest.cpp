#include <gtest/gtest.h>

#include "PrankRoadFixture.h"
#include "data/Database.h"
#include "platform/core/Files.h"
#include "platform/ui/AddressBook.h"
#include "platform/ui/Button.h"
#include "platform/ui/TestDriver.h"
#include "support/Usability.h"

namespace jc::testing {
namespace {

// The calling screen as the program makes it, from its interface file, at
// the root of its stack in the window.
class CallingScreen : public PrankRoad {
protected:
    void SetUp() override {
        PrankRoad::SetUp();
        nav->view()->removeFromSuperview();
        // The chosen option belongs to the application, not to the screen, so it is cleared to
        // make tests start with nothing selected.
        app->setCurrentPrankOption(nullptr);
        // With this answer a send that gets through ends in the "No Tokens Left" alert, which the
        // tests use as a sign that it was made.
        service.on("/send-prank2.php", sendAnswer("10", 0));
    }

    // The row is built at the first layout; the launch takes the preview
    // button off before that.
    void load() {
        // On a repeated load the earlier stack leaves the window first, so lookups by text or
        // outlet cannot find the old screen's controls.
        if (screen)
            screen->navigationController()->view()->removeFromSuperview();
        screen = PrankViewController::initWithNibName(std::string("Prank"));
        app->setPrankViewController(screen);
        auto stack = NavigationController::initWithRootViewController(screen);
        app->setPrankNavigationController(stack);
        // Asking for the view loads the interface file, without which the preview button would not
        // exist yet. The button must go before the stack enters the window: the layout that
        // follows may put it back for a preselected option, and a later removal would undo that.
        screen->view();
        screen->previewBtn()->removeFromSuperview();
        window->addSubview(stack->view());
        driver::advance(0.1);
    }

    // Stores one option per short name. The title and the thumbnail path are derived from it, so
    // "onlyone" gives "Title of onlyone" and thumbs/onlyone.gif, which tests compare with the row
    // and the image request.
    void storeOptions(const std::vector<std::string>& shortnames) {
        std::vector<std::shared_ptr<PrankOption>> options;
        for (const auto& name : shortnames) {
            auto o = PrankOption::create();
            o->setShortname(name);
            o->setTitle("Title of " + name);
            o->setImagePath("image.php?image=thumbs/" + name + ".gif");
            o->setCatname(std::string("Songs"));
            options.push_back(o);
        }
        ASSERT_TRUE(Database::setPrankOptions(app->database(), options));
    }

    // Sets the option on the application directly, without the chooser, so the row's text does not
    // have to follow. The short name is what a send carries.
    void chooseOption() {
        auto option = PrankOption::create();
        option->setTitle(std::string("Pizza Guy"));
        option->setShortname(std::string("pizzaguy"));
        app->setCurrentPrankOption(option);
    }

    // Presses "Send Prank" and lets a send, if one was made, reach the service.
    void pressSend() {
        // A failure here leaves only this helper. Callers that must not go on without the tap wrap
        // the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(driver::tapText("Send Prank"));
        settle();
    }

    std::string rowText() const { return screen->selectedPrankCell()->textLabel()->text(); }

    // Null until the first load(), which is how load() tells a first loading from a repeated one.
    std::shared_ptr<PrankViewController> screen;
};

TEST_F(CallingScreen, SendChecksRunInOrderAndTheFirstFailureAlerts) {
    struct Case {
        bool connected;
        const char* phone;
        bool option;
        const char* alert;  // empty: the prank goes to the controller
    };
    // The checks go connection, empty field, number, option. The first row breaks several at once
    // and only the connection is reported; the third has an option and still fails on its number.
    // Ten digits pass, and so do eleven with a leading 1, while seven fail. The plus sign makes
    // the fourth row fail although the same number without it passes in the seventh.
    const Case cases[] = {
        {false, "", false,
         "Internet Connection Error / You do not have a sufficient internet connection to make this prank call."},
        {true, "", false, "Empty Phone Field / Please fill in a 10 digit phone number."},
        {true, "555-1234", true, "Invalid phone number / Please fill in a 10 digit phone number."},
        {true, "+1 (555) 123-4567", true, "Invalid phone number / Please fill in a 10 digit phone number."},
        {true, "(555) 123-4567", false, "No Prank Selected / Please select a prank option."},
        {true, "(555) 123-4567", true, ""},
        {true, "1 (555) 123-4567", true, ""},
        {true, "abcdefghij", true, ""},  // characters are counted, not digits
    };
    load();
    size_t sends = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.phone) + " " + c.alert);
        app->setConnected(c.connected);
        // The option of the case before would otherwise stay chosen and hide the missing-option
        // alert.
        app->setCurrentPrankOption(nullptr);
        if (c.option)
            chooseOption();
        // Setting the text does not start editing, so the format timer is not running and the
        // number stays as written in the table.
        screen->phoneTextfield()->setText(c.phone);
        pressSend();
        // Comparing with an empty std::string compares contents; two char pointers would compare
        // addresses. A case without an alert of its own ends in the one the service's answer
        // brings.
        EXPECT_EQ(alertShown(), c.alert == std::string() ? "No Tokens Left / You have no free tokens left." : c.alert);
        EXPECT_USABLE();
        if (c.alert == std::string())
            ++sends;
        // The count runs over all cases, so a refused case must leave it where the previous one
        // put it.
        EXPECT_EQ(service.count("/send-prank2.php"), sends);
        EXPECT_EQ(screen->phoneTextfield()->text(), c.phone);  // the fields stay as they are
        dismissAlerts();
    }
    ASSERT_EQ(service.count("/send-prank2.php"), 3u);
    EXPECT_EQ(service.requests("/send-prank2.php")[2].query.at("phone"), "abcdefghij");
}

TEST_F(CallingScreen, OnlyTheConnectionFailureClosesTheKeyboard) {
    load();
    // Typed through the keyboard rather than set, because only real editing opens the keyboard and
    // starts the format timer that this test watches.
    ASSERT_TRUE(driver::typeIntoOutlet("phoneTextfield", "555"));
    driver::advance(0.5);  // the screen slides up over the keyboard
    ASSERT_NO_FATAL_FAILURE(pressSend());
    ASSERT_TRUE(topAlert());
    EXPECT_EQ(topAlert()->title(), "Invalid phone number");
    EXPECT_TRUE(screen->phoneTextfield()->isEditing());
    EXPECT_TRUE(screen->isFormatTimerRunning());
    dismissAlerts();

    // The field still holds 555, which would fail the number check again. With the connection
    // gone, the earlier check answers instead and ends the editing.
    app->setConnected(false);
    ASSERT_NO_FATAL_FAILURE(pressSend());
    ASSERT_TRUE(topAlert());
    EXPECT_EQ(topAlert()->title(), "Internet Connection Error");
    EXPECT_FALSE(screen->phoneTextfield()->isEditing());
    EXPECT_FALSE(screen->isFormatTimerRunning());
}

TEST_F(CallingScreen, ConsentAlertSendsOnlyOnAgreeWithWhatTheFieldsHoldThen) {
    load();
    chooseOption();
    // The switch being on is what makes a press bring up the consent alert instead of sending. The
    // number and option are valid, so no other alert comes first.
    ASSERT_TRUE(driver::tap(screen->record()));
    ASSERT_TRUE(screen->record()->isOn());
    screen->phoneTextfield()->setText("(555) 123-4567");
    pressSend();
    auto consent = topAlert();
    ASSERT_TRUE(consent);
    // A missing title and an empty one both pass.
    EXPECT_EQ(consent->title().value_or(""), "");
    EXPECT_EQ(consent->message(), "I agree to notify the caller they are being recorded.");
    EXPECT_TRUE(driver::pressAlertButton("Disagree"));
    // Settling gives a wrongly made send time to arrive; without it the zero below would prove
    // little.
    settle();
    EXPECT_EQ(service.count("/send-prank2.php"), 0u);
    EXPECT_FALSE(app->isSendingPrank());

    // The refusal left nothing blocking, so the same press asks again.
    pressSend();
    ASSERT_TRUE(topAlert());
    // Changed while the alert is up: these are what goes, with no check again.
    screen->phoneTextfield()->setText("555");
    screen->callerIdTextfield()->setText("5557654321");
    screen->record()->setOn(false);
    EXPECT_TRUE(driver::pressAlertButton("Agree"));
    settle();
    ASSERT_EQ(service.count("/send-prank2.php"), 1u);
    const auto q = service.requests("/send-prank2.php")[0].query;
    EXPECT_EQ(q.at("phone"), "555");
    EXPECT_EQ(q.at("cid"), "5557654321");
    // The switch is read when the send is made, so turning it off during the alert sends 0
    // although the alert was about recording.
    EXPECT_EQ(q.at("rec"), "0");
    EXPECT_EQ(q.at("shortname"), "pizzaguy");
}

TEST_F(CallingScreen, OtherAlertsOfTheScreenSendNothingWhenClosed) {
    load();
    chooseOption();
    screen->phoneTextfield()->setText("555");
    pressSend();
    // This closes the invalid-number alert that 555 caused, the first of the two foreign alerts
    // tried here.
    ASSERT_TRUE(driver::pressAlertButton("OK"));
    ASSERT_TRUE(driver::tapOutlet("record"));  // switch it on by hand
    ASSERT_TRUE(screen->record()->isOn());
    ASSERT_TRUE(screen->phoneTextfield());
    screen->phoneTextfield()->setText("5551234567");
    pressSend();  // the consent alert
    auto consent = topAlert();
    ASSERT_TRUE(consent);
    // Another alert of the screen, closed with its button 1 index path, is not the consent.
    screen->alertViewDidDismissWithButtonIndex(AlertView::initWithTitle(std::string("x"), std::string("y"),
                                                                        std::weak_ptr<AlertViewDelegate>(), "OK",
                                                                        {"Agree"}),
                                               1);
    settle();
    // The real consent is still up and unanswered, so a send could only have come from the made-up
    // alert, whose second button also reads "Agree".
    EXPECT_EQ(service.count("/send-prank2.php"), 0u);
}

TEST_F(CallingScreen, OneStoredOptionIsPreselectedAtEveryLoadAndNoneLeavesChoosePrank) {
    // Nothing is stored yet, so the row keeps its prompt and the preview button stays off, as
    // load() left it.
    load();
    EXPECT_EQ(rowText(), "Choose Prank");
    EXPECT_FALSE(screen->selectedPrankCell()->imageView()->image());
    EXPECT_FALSE(app->currentPrankOption());
    EXPECT_FALSE(screen->previewBtn()->superview());

    storeOptions({"onlyone"});
    // In the first round no option is chosen yet; in the later ones the application still holds
    // the one from before. Each load() takes the preview button off again, so finding it in place
    // shows that this round put it back.
    for (int i = 0; i < 3; ++i) {
        load();
        EXPECT_EQ(rowText(), "Title of onlyone");
        ASSERT_TRUE(app->currentPrankOption());
        EXPECT_EQ(app->currentPrankOption()->shortname(), "onlyone");
        EXPECT_TRUE(screen->selectedPrankCell()->imageView()->image());
        EXPECT_TRUE(screen->previewBtn()->superview());
    }
    // The row is built once per loading of the view: editing and sliding do
    // not draw again over what the chooser put there.
    screen->selectedPrankCell()->textLabel()->setText("Chosen");
    // Editing moves the screen up and Return brings it down, which gives the row two chances to be
    // drawn again.
    ASSERT_TRUE(driver::tap(screen->callerIdTextfield()));
    driver::advance(0.6);
    ASSERT_TRUE(driver::pressReturn());
    driver::advance(0.6);
    EXPECT_EQ(rowText(), "Chosen");
    EXPECT_TRUE(driver::isShowing("Chosen"));
    // The thumbnail is asked of the image endpoint at 51 x 36.
    settle();
    // Only a lower bound, because the number of requests for the same thumbnail over three loads
    // is not what is tested.
    ASSERT_GE(service.count("/image.php"), 1u);
    EXPECT_EQ(service.requests("/image.php")[0].query.at("image"), "thumbs/onlyone.gif");
    EXPECT_EQ(service.requests("/image.php")[0].query.at("width"), "51");
}

TEST_F(CallingScreen, TypingIsRearrangedOnEveryTickOfTheFormatTimer) {
    load();
    auto field = screen->phoneTextfield();
    // Each key is added to what the last tick left in the field. Up to four digits stay plain; the
    // fifth makes 15551, which is split into "1 (555) 1".
    const std::pair<const char*, const char*> steps[] = {
        {"1", "1"}, {"5", "15"}, {"5", "155"}, {"5", "1555"}, {"1", "1 (555) 1"},
    };
    for (const auto& [key, shown] : steps) {
        ASSERT_TRUE(driver::type(field, key));
        // Long enough for at least one tick of the format timer.
        driver::advance(0.3);
        EXPECT_EQ(field->text(), shown);
    }
    // A text of separators only becomes empty on the next tick.
    for (const char* text : {" ", "-", "()"}) {
        field->setText(text);
        driver::advance(0.3);
        EXPECT_EQ(field->text(), "");
    }
    // One more tick on an empty field must leave it empty.
    driver::advance(0.3);
    EXPECT_EQ(field->text(), "");
    // Return ends the editing and the timer with it, so the ten digits set next stay unformatted
    // for a full second.
    EXPECT_TRUE(driver::pressReturn());
    EXPECT_FALSE(screen->isFormatTimerRunning());
    field->setText("5551234567");
    driver::advance(1.0);
    EXPECT_EQ(field->text(), "5551234567");  // no timer, no formatting
}

TEST_F(CallingScreen, EnteringTheCallerIdFieldSlidesThePhoneFieldTo100) {
    load();
    // The interface file rests the phone field at 100 already; lower down, the slide shows.
    screen->phoneTextfield()->setFrame({20, 150, 240, 31});
    screen->callerIdTextfield()->setFrame({20, 190, 240, 31});
    // The container is the view that slides; the fields keep their frames inside it, so its y is
    // the amount of the slide.
    auto container = screen->callerIdTextfield()->superview();
    ASSERT_TRUE(container);
    const double restY = container->frame().y;
    ASSERT_TRUE(driver::tap(screen->callerIdTextfield()));
    driver::advance(0.25);
    // The container is heading for 100 - 150 = -50, so halfway it must lie between -50 and its
    // resting place.
    EXPECT_GT(container->frame().y, 100 - screen->phoneTextfield()->frame().y);  // under way
    EXPECT_LT(container->frame().y, restY);
    driver::advance(0.3);
    // The phone field decides the slide even when the caller id field is edited: at -50 the phone
    // field shows at 100 and the caller id field, at 190, shows at 140.
    EXPECT_DOUBLE_EQ(container->frame().y, 100 - screen->phoneTextfield()->frame().y);
    EXPECT_TRUE(screen->isFormatTimerRunning());
    EXPECT_EQ(screen->currentTextfield(), screen->callerIdTextfield());
    EXPECT_TRUE(driver::pressReturn());
    // On the way back the container must again be found between -50 and 0; a jump straight to 0
    // would fail here.
    driver::advance(0.25);
    EXPECT_LT(container->frame().y, 0) << "the keyboard going away does not cut the slide back short";
    EXPECT_GT(container->frame().y, 100 - screen->phoneTextfield()->frame().y);
    driver::advance(0.35);
    EXPECT_DOUBLE_EQ(container->frame().y, 0);
    EXPECT_FALSE(screen->isFormatTimerRunning());
}

// Ann has three numbers, so the test can tell which one is taken; Bo has none.
const char kContacts[] =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Abel;Ann;;;\r\nFN:Ann Abel\r\nTEL;TYPE=CELL:555 111 2222\r\n"
    "TEL;TYPE=HOME:555 333 4444\r\nTEL;TYPE=WORK:555 555 6666\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Bloggs;Bo;;;\r\nFN:Bo Bloggs\r\nEND:VCARD\r\n";

TEST_F(CallingScreen, AddressBookFillsTheFieldWhoseActionOpenedIt) {
    // The contacts file is written before the picker opens, so the people are there for it to
    // list.
    files::writeFileAtomically(docs.file(AddressBook::kFileName), kContacts);
    load();
    // Pairs each button with the field it must fill. The caller id button goes first, so a picker
    // that filled the phone field whatever opened it fails in the first round.
    const std::pair<const char*, std::shared_ptr<TextField>> actions[] = {
        {"callerIdContactButton", screen->callerIdTextfield()},
        {"phoneContactButton", screen->phoneTextfield()},
    };
    for (const auto& [button, field] : actions) {
        SCOPED_TRACE(button);
        // Both fields are emptied, so a number left from the round before cannot pass for a new
        // one.
        screen->phoneTextfield()->setText("");
        screen->callerIdTextfield()->setText("");
        ASSERT_TRUE(driver::tapOutlet(button));
        driver::advance(0.5);
        ASSERT_TRUE(std::dynamic_pointer_cast<PeoplePickerNavigationController>(screen->modalViewController()));
        EXPECT_TRUE(driver::isShowing("All Contacts"));
        EXPECT_EQ(app->navItem()->leftBarButtonItem()->title(), "done");
        ASSERT_TRUE(driver::tapText("Ann Abel"));
        driver::advance(0.5);
        EXPECT_FALSE(screen->modalViewController());
        EXPECT_EQ(field->text(), "555 111 2222");  // the first number, as stored
        // The field whose button was not pressed must stay empty.
        const auto other = field == screen->phoneTextfield() ? screen->callerIdTextfield() : screen->phoneTextfield();
        EXPECT_EQ(other->text(), "");
    }

    // A person without numbers, and a cancel, leave the field as it was.
    screen->phoneTextfield()->setText("5550001111");
    ASSERT_TRUE(driver::tapOutlet("phoneContactButton"));
    driver::advance(0.5);
    // Choosing Bo closes the picker as choosing Ann does, but there is no number to copy.
    ASSERT_TRUE(driver::tapText("Bo Bloggs"));
    driver::advance(0.5);
    EXPECT_FALSE(screen->modalViewController());
    EXPECT_EQ(screen->phoneTextfield()->text(), "5550001111");
    ASSERT_TRUE(driver::tapOutlet("phoneContactButton"));
    driver::advance(0.5);
    ASSERT_TRUE(driver::tapText("Cancel"));
    driver::advance(0.5);
    EXPECT_FALSE(screen->modalViewController());
    EXPECT_EQ(screen->phoneTextfield()->text(), "5550001111");
}

TEST_F(CallingScreen, InformationAlertAndUseMyNumberBox) {
    load();
    // Set after loading, so the alert must read the value when it opens. It is text, which is why
    // the leading zero shows in the title.
    app->setDefaultNumberOfPranks(std::string("03"));
    std::shared_ptr<View> info;
    for (auto& v : screen->view()->subviews())
        if (auto b = std::dynamic_pointer_cast<Button>(v); b && b->buttonType() == ButtonType::InfoDark)
            info = b;
    ASSERT_TRUE(driver::tap(info));
    ASSERT_TRUE(topAlert());
    EXPECT_EQ(topAlert()->title(), "You get 03 free tokens everyday!");
    // A missing message becomes an empty text, so the search fails the test instead of reading an
    // absent value.
    EXPECT_NE(topAlert()->message().value_or("").find("Just wait 24 hours since your last prank"), std::string::npos);
    dismissAlerts();

    EXPECT_FALSE(screen->useMyPhoneNumber());
    ASSERT_TRUE(driver::tapOutlet("checkButton"));
    EXPECT_TRUE(screen->useMyPhoneNumber());
    // The flag and the picture are checked separately, since one could change without the other.
    // The second tap shows that both go back.
    EXPECT_EQ(screen->checkButton()->imageForState(ControlStateNormal)->name(), "checked.png");
    ASSERT_TRUE(driver::tapOutlet("checkButton"));
    EXPECT_FALSE(screen->useMyPhoneNumber());
    EXPECT_EQ(screen->checkButton()->imageForState(ControlStateNormal)->name(), "unchecked.png");
}

}  // namespace
}  // namespace jc::testing
