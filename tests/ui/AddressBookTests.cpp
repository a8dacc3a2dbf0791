/*
 * Checks the address book in two steps: first the vCard parser on a text held in memory, then the
 * people picker on the same text written to a temporary documents folder. The picker test runs on
 * a manual clock, so animations progress when the test advances it. Caller stands for the screen
 * that presents the picker, and its records show which delegate call arrived.
 */
#include <gtest/gtest.h>

#include "platform/core/Files.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/AddressBook.h"
#include "platform/ui/Application.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "support/TempDir.h"

using namespace jc;

namespace {

// The three cards differ on purpose: CRLF and LF line ends, versions 3.0, 2.1 and 4.0, a folded
// number, a TEL with a group prefix, escaped commas and a number given as a tel: URI. Ben has
// neither an FN line nor a number.
const char* kContacts =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Zimmer;Anna;;;\r\nFN:Anna Zimmer\r\n"
    "TEL;TYPE=CELL:(555) 123-4567\r\nTEL;TYPE=HOME:555 765\r\n 4321\r\nitem1.TEL:+1 555 000 1111\r\n"
    "EMAIL;TYPE=INTERNET:anna@example.com\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\nVERSION:2.1\nN:Bauer;Ben\nEND:VCARD\n"
    "BEGIN:VCARD\nVERSION:4.0\nFN:Acme\\, Inc.\nORG:Acme\\, Inc.;Sales\nTEL;VALUE=uri;TYPE=work:tel:+1-555-222-3333\n"
    "END:VCARD\n";

TEST(AddressBook, ReadsPeopleSortedWithTheirNumbersInOrder) {
    auto people = AddressBook::parseVCards(kContacts);
    ASSERT_EQ(people.size(), 3u);
    // The cards come in the order Zimmer, Bauer, Acme. Ben precedes Anna, so the sort does not go
    // by the displayed name.
    EXPECT_EQ(people[0]->compositeName(), "Acme, Inc.");
    EXPECT_EQ(people[1]->compositeName(), "Ben Bauer");
    EXPECT_TRUE(people[1]->phoneNumbers.empty());
    auto& anna = *people[2];
    ASSERT_EQ(anna.phoneNumbers.size(), 3u);
    EXPECT_EQ(anna.phoneNumbers[0].value, "(555) 123-4567");
    EXPECT_EQ(anna.phoneNumbers[0].label, "mobile");
    EXPECT_EQ(anna.phoneNumbers[1].value, "555 7654321");  // a folded line
    EXPECT_EQ(anna.phoneNumbers[2].value, "+1 555 000 1111");
    EXPECT_EQ(anna.emails.at(0).value, "anna@example.com");
    // The scheme of the URI is taken off and the number's own punctuation kept.
    EXPECT_EQ(people[0]->phoneNumbers.at(0).value, "+1-555-222-3333");
    // An END without a BEGIN yields no person.
    EXPECT_TRUE(AddressBook::parseVCards("garbage\nEND:VCARD").empty());
}

// Both delegate calls dismiss the picker themselves, which the test then sees as a missing modal
// controller. Returning false after a pick tells the picker not to go on to the person's details.
class Caller : public ViewController, public PeoplePickerNavigationControllerDelegate {
public:
    std::vector<std::string> picked;
    int cancels = 0;
    void peoplePickerNavigationControllerDidCancel(const std::shared_ptr<PeoplePickerNavigationController>&) override {
        cancels++;
        dismissModalViewControllerAnimated(true);
    }
    bool peoplePickerNavigationControllerShouldContinueAfterSelectingPerson(
        const std::shared_ptr<PeoplePickerNavigationController>&, const std::shared_ptr<Person>& p) override {
        if (!p->phoneNumbers.empty())
            picked.push_back(p->phoneNumbers[0].value);
        dismissModalViewControllerAnimated(true);
        return false;
    }

protected:
    friend class ViewController;
    Caller() = default;
};

TEST(PeoplePicker, PresentedModallyItGivesThePickedPersonsFirstNumber) {
    RunLoop::main().reset(std::make_shared<ManualClock>());
    Application::shared().resetForTests();
    jc::testing::TempDir docs;
    files::setDocumentsDirForTests(docs.path());
    // The file has to be in place before the picker shows its list.
    files::writeFileAtomically(docs.file(AddressBook::kFileName), kContacts);
    auto window = Window::create();
    window->makeKeyAndVisible();
    auto caller = ViewController::make<Caller>();
    window->addSubview(caller->view());
    auto picker = PeoplePickerNavigationController::create();
    picker->setPeoplePickerDelegate(caller);
    caller->presentModalViewController(picker, true);
    // Time stands still between calls to advance, so the animated presentation needs this step
    // before the list is tapped.
    driver::advance(0.4);
    EXPECT_TRUE(driver::isShowing("All Contacts"));
    EXPECT_TRUE(driver::tapText("Anna Zimmer"));
    driver::advance(0.4);
    EXPECT_EQ(caller->picked, std::vector<std::string>{"(555) 123-4567"});
    EXPECT_FALSE(caller->modalViewController());
    EXPECT_FALSE(driver::isShowing("All Contacts"));

    auto again = PeoplePickerNavigationController::create();
    again->setPeoplePickerDelegate(caller);
    // Presented without animation, so "Cancel" can be tapped with no time passing first.
    caller->presentModalViewController(again, false);
    EXPECT_TRUE(driver::tapText("Cancel"));
    driver::advance(0.4);
    EXPECT_EQ(caller->cancels, 1);
    files::setDocumentsDirForTests("");
}

}  // namespace
