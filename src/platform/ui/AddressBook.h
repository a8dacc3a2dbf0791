// The address book: the people of a vCard file in the documents folder
// (Contacts.vcf, vCard 2.1, 3.0 or 4.0), and the picker that lets the user
// choose one of them. The picker shows the people sorted by last name, then
// first name; a person's phone numbers keep the file's order.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"

namespace jc {

struct LabeledValue {
    std::string label;  // "mobile", "home", "work", "main", "iPhone", "fax", "pager" or "other"
    std::string value;
};

class Person {
public:
    std::string firstName, lastName, organization, formattedName;
    std::vector<LabeledValue> phoneNumbers;
    std::vector<LabeledValue> emails;
    // The name the list shows: first and last name, else the formatted
    // name, the organisation, or "No Name".
    std::string compositeName() const;
};

class AddressBook {
public:
    static constexpr const char* kFileName = "Contacts.vcf";
    // The people of the documents folder's Contacts.vcf, sorted; none when it is missing.
    static std::vector<std::shared_ptr<Person>> loadPeople();
    static std::vector<std::shared_ptr<Person>> parseVCards(const std::string& text);
};

enum class PersonProperty { Phone, Email };

class PeoplePickerNavigationController;

class PeoplePickerNavigationControllerDelegate {
public:
    virtual ~PeoplePickerNavigationControllerDelegate() = default;
    virtual void peoplePickerNavigationControllerDidCancel(const std::shared_ptr<PeoplePickerNavigationController>&) {
    }
    // True shows the person's details; false stops there.
    virtual bool peoplePickerNavigationControllerShouldContinueAfterSelectingPerson(
        const std::shared_ptr<PeoplePickerNavigationController>&, const std::shared_ptr<Person>&) {
        return true;
    }
    virtual bool peoplePickerNavigationControllerShouldContinueAfterSelectingPersonPropertyIdentifier(
        const std::shared_ptr<PeoplePickerNavigationController>&, const std::shared_ptr<Person>&, PersonProperty,
        int) {
        return false;
    }
};

// Presented modally; its delegate dismisses it.
class PeoplePickerNavigationController : public NavigationController {
public:
    static std::shared_ptr<PeoplePickerNavigationController> create();
    std::string className() const override { return "PeoplePickerNavigationController"; }
    std::shared_ptr<PeoplePickerNavigationControllerDelegate> peoplePickerDelegate() const {
        return m_delegate.lock();
    }
    void setPeoplePickerDelegate(std::weak_ptr<PeoplePickerNavigationControllerDelegate> d) {
        m_delegate = std::move(d);
    }
    const std::vector<std::shared_ptr<Person>>& people() const { return m_people; }
    // As the user's choices.
    void selectPerson(const std::shared_ptr<Person>& person);
    void selectProperty(const std::shared_ptr<Person>& person, PersonProperty property, int index);
    void cancel();

protected:
    PeoplePickerNavigationController() = default;

private:
    std::shared_ptr<PeoplePickerNavigationController> self() {
        return std::static_pointer_cast<PeoplePickerNavigationController>(shared_from_this());
    }
    std::weak_ptr<PeoplePickerNavigationControllerDelegate> m_delegate;
    std::vector<std::shared_ptr<Person>> m_people;
};

}  // namespace jc
