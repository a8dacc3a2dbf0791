/*
 * Reads people from vCard text and runs the screens that let the user pick one. parseVCards joins
 * folded lines, builds one Person for each card from BEGIN to END, and sorts the result. The
 * picker loads that list once, when it is created, and its two table screens read from it by row.
 * Taps go from a screen back to the picker, which asks or tells its delegate; the screens hold the
 * picker weakly, because the picker's own stack of controllers holds them.
 */
#include "platform/ui/AddressBook.h"

#include <algorithm>
#include <cctype>

#include "platform/core/Files.h"
#include "platform/ui/BarButtonItem.h"

namespace jc {

namespace {

// Works byte by byte. The lambda takes an unsigned char because std::tolower is undefined for
// negative values, which bytes above 127 would be where char is signed.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// Undoes vCard escapes: "\n" and "\N" become a line break, and a backslash before another
// character yields that character, so "\," gives ",". A lone backslash at the end is kept.
// Structured values must be split first, or an escaped separator could no longer be told from a
// real one.
std::string unescape(const std::string& v) {
    std::string out;
    for (size_t i = 0; i < v.size(); i++) {
        if (v[i] == '\\' && i + 1 < v.size()) {
            char n = v[++i];
            out += (n == 'n' || n == 'N') ? '\n' : n;
        } else {
            out += v[i];
        }
    }
    return out;
}

// Splits on unescaped separators.
std::vector<std::string> split(const std::string& v, char sep) {
    // Starts with one empty part, so the result has at least one element and callers may read part
    // 0 even for an empty value.
    std::vector<std::string> out(1);
    for (size_t i = 0; i < v.size(); i++) {
        if (v[i] == '\\' && i + 1 < v.size()) {
            // The escape is copied whole, backslash included, for unescape to resolve later:
            // "Smith\;Jones;Ann" splits into "Smith\;Jones" and "Ann".
            out.back() += v[i];
            out.back() += v[++i];
        } else if (v[i] == sep) {
            out.emplace_back();
        } else {
            out.back() += v[i];
        }
    }
    return out;
}

std::string trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a])))
        a++;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1])))
        b--;
    return s.substr(a, b - a);
}

// Finds the label by searching the parameters for each key in table order, so the order decides
// when several match: "type=WORK,FAX" gives "fax", since fax stands before work, and "HOME;PREF"
// gives "home", since pref comes last. Without a match the label is "other".
std::string labelFrom(const std::string& params) {
    std::string p = lower(params);
    static const std::pair<const char*, const char*> kinds[] = {
        {"iphone", "iPhone"}, {"cell", "mobile"}, {"mobile", "mobile"}, {"fax", "fax"}, {"pager", "pager"},
        {"home", "home"},     {"work", "work"},   {"main", "main"},     {"pref", "main"}};
    for (auto& [k, label] : kinds)
        if (p.find(k) != std::string::npos)
            return label;
    return "other";
}

std::string decodeQuotedPrintable(const std::string& v) {
    std::string out;
    for (size_t i = 0; i < v.size(); i++) {
        // Both hex digits must be there; otherwise the "=" is copied as plain text. The check also
        // means std::stoi below cannot throw. One escape gives one byte, so "=C3=A9" becomes the
        // two UTF-8 bytes of a single letter.
        if (v[i] == '=' && i + 2 < v.size() && std::isxdigit(static_cast<unsigned char>(v[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(v[i + 2]))) {
            out += char(std::stoi(v.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += v[i];
        }
    }
    return out;
}

}  // namespace

std::string Person::compositeName() const {
    // The trim removes the joining space when either name is missing, and leaves nothing when both
    // are.
    std::string n = trim(firstName + " " + lastName);
    if (!n.empty())
        return n;
    if (!formattedName.empty())
        return formattedName;
    if (!organization.empty())
        return organization;
    return "No Name";
}

// Lines without a colon, lines outside a card and unknown properties are skipped. A card is added
// only at its END line, so one that is cut off is dropped.
std::vector<std::shared_ptr<Person>> AddressBook::parseVCards(const std::string& text) {
    // Unfold: a line break followed by a space or tab continues the line.
    std::vector<std::string> lines;
    std::string cur;
    size_t i = 0;
    // The bound includes text.size() so that text ending in a line break makes one last pass with
    // an empty line. `cur` holds a line back until the next one shows whether it continues:
    // "FN:An" followed by " na" becomes "FN:Anna", with one leading blank removed.
    while (i <= text.size()) {
        size_t nl = text.find('\n', i);
        std::string line = text.substr(i, nl == std::string::npos ? std::string::npos : nl - i);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && (line[0] == ' ' || line[0] == '\t'))
            cur += line.substr(1);
        else {
            if (!cur.empty())
                lines.push_back(cur);
            cur = line;
        }
        if (nl == std::string::npos)
            break;
        i = nl + 1;
    }
    // The last line has no successor to push it, so it is added here.
    if (!cur.empty())
        lines.push_back(cur);

    std::vector<std::shared_ptr<Person>> people;
    std::shared_ptr<Person> p;
    for (auto& line : lines) {
        // The first colon ends the property name and its parameters; later ones belong to the
        // value. "item1.TEL;type=CELL:555" gives the name "tel", the parameters "type=CELL" and
        // the value "555".
        auto colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string head = line.substr(0, colon);
        std::string value = line.substr(colon + 1);
        std::string name = lower(head.substr(0, head.find(';')));
        std::string params = head.find(';') == std::string::npos ? "" : head.substr(head.find(';') + 1);
        if (auto dot = name.find('.'); dot != std::string::npos)
            name = name.substr(dot + 1);  // "item1.tel"
        if (lower(params).find("quoted-printable") != std::string::npos)
            value = decodeQuotedPrintable(value);
        if (name == "begin" && lower(trim(value)) == "vcard") {
            // A BEGIN while a card is still open replaces the unfinished person, which is then
            // lost.
            p = std::make_shared<Person>();
            continue;
        }
        if (!p)
            continue;
        if (name == "end") {
            people.push_back(p);
            // Clearing `p` makes the lines between cards be ignored until the next BEGIN.
            p.reset();
        } else if (name == "n") {
            // The family name comes first and the given name second; further parts are not used.
            auto parts = split(value, ';');
            p->lastName = trim(unescape(parts[0]));
            if (parts.size() > 1)
                p->firstName = trim(unescape(parts[1]));
        } else if (name == "fn") {
            p->formattedName = trim(unescape(value));
        } else if (name == "org") {
            p->organization = trim(unescape(split(value, ';')[0]));
        } else if (name == "tel") {
            std::string v = trim(unescape(value));
            // A number may be written as a URI: "TEL;VALUE=uri:tel:+1555" has the value
            // "tel:+1555" and is stored as "+1555".
            if (v.rfind("tel:", 0) == 0)
                v = v.substr(4);
            if (!v.empty())
                p->phoneNumbers.push_back({labelFrom(params), v});
        } else if (name == "email") {
            std::string v = trim(unescape(value));
            if (!v.empty())
                p->emails.push_back({labelFrom(params), v});
        }
    }
    // People with neither first nor last name sort by the name the list shows for them, while
    // someone with only a first name has an empty first key and comes ahead of the last names.
    // Equal keys keep the file's order because the sort is stable.
    std::stable_sort(people.begin(), people.end(), [](const auto& a, const auto& b) {
        auto key = [](const Person& x) {
            std::string last = x.lastName.empty() && x.firstName.empty() ? x.compositeName() : x.lastName;
            return std::make_pair(lower(last), lower(x.firstName));
        };
        return key(*a) < key(*b);
    });
    return people;
}

std::vector<std::shared_ptr<Person>> AddressBook::loadPeople() {
    auto text = files::readFile(files::join(files::documentsDir(), kFileName));
    // A file that cannot be read gives an empty list, not an error.
    return text ? parseVCards(*text) : std::vector<std::shared_ptr<Person>>{};
}

namespace {

// The list of people.
class PeopleList : public TableViewController {
public:
    std::weak_ptr<PeoplePickerNavigationController> picker;
    int tableViewNumberOfRowsInSection(const std::shared_ptr<TableView>&, int) override {
        auto p = picker.lock();
        return p ? int(p->people().size()) : 0;
    }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(const std::shared_ptr<TableView>& tv,
                                                                  IndexPath ip) override {
        auto cell = tv->dequeueReusableCellWithIdentifier("Person");
        if (!cell)
            cell = TableViewCell::initWithStyle(TableViewCellStyle::Default, "Person");
        // The row is a valid index because the row count comes from the same vector, which is
        // filled before the list is created and not changed afterwards.
        if (auto p = picker.lock())
            cell->textLabel()->setText(p->people()[size_t(ip.row)]->compositeName());
        return cell;
    }
    void tableViewDidSelectRowAtIndexPath(const std::shared_ptr<TableView>& tv, IndexPath ip) override {
        tv->deselectRowAtIndexPath(ip, true);
        if (auto p = picker.lock())
            p->selectPerson(p->people()[size_t(ip.row)]);
    }
    void cancelPressed() {
        if (auto p = picker.lock())
            p->cancel();
    }

protected:
    friend class jc::ViewController;
    PeopleList() = default;
};

// One person's phone numbers and addresses.
class PersonDetails : public TableViewController {
public:
    std::weak_ptr<PeoplePickerNavigationController> picker;
    // Must be set before the table asks for rows, since the methods below use it without a check;
    // selectPerson sets it before pushing the screen.
    std::shared_ptr<Person> person;
    int numberOfSectionsInTableView(const std::shared_ptr<TableView>&) override { return 2; }
    int tableViewNumberOfRowsInSection(const std::shared_ptr<TableView>&, int s) override {
        return int(s == 0 ? person->phoneNumbers.size() : person->emails.size());
    }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(const std::shared_ptr<TableView>& tv,
                                                                  IndexPath ip) override {
        auto cell = tv->dequeueReusableCellWithIdentifier("Value");
        if (!cell)
            cell = TableViewCell::initWithStyle(TableViewCellStyle::Value2, "Value");
        // Section 0 holds phone numbers and section 1 emails. The row count, this lookup and the
        // selection below must agree on that.
        auto& v = ip.section == 0 ? person->phoneNumbers[size_t(ip.row)] : person->emails[size_t(ip.row)];
        cell->textLabel()->setText(v.label);
        cell->detailTextLabel()->setText(v.value);
        return cell;
    }
    void tableViewDidSelectRowAtIndexPath(const std::shared_ptr<TableView>& tv, IndexPath ip) override {
        tv->deselectRowAtIndexPath(ip, true);
        if (auto p = picker.lock())
            p->selectProperty(person, ip.section == 0 ? PersonProperty::Phone : PersonProperty::Email, ip.row);
    }

protected:
    friend class jc::ViewController;
    PersonDetails() = default;
};

}  // namespace

// The people are loaded before the list is installed, so its first row count is right. Later
// changes to the file show up only in a new picker.
std::shared_ptr<PeoplePickerNavigationController> PeoplePickerNavigationController::create() {
    auto picker = std::shared_ptr<PeoplePickerNavigationController>(new PeoplePickerNavigationController());
    picker->m_people = AddressBook::loadPeople();
    auto list = TableViewController::makeWithStyle<PeopleList>(TableViewStyle::Plain);
    list->picker = picker;
    list->setTitle("All Contacts");
    list->navigationItem()->setRightBarButtonItem(BarButtonItem::initWithBarButtonSystemItem(
        BarButtonSystemItem::Cancel, BarButtonItem::action(list, &PeopleList::cancelPressed, "cancel")));
    picker->setViewControllers({list});
    return picker;
}

void PeoplePickerNavigationController::selectPerson(const std::shared_ptr<Person>& person) {
    auto d = peoplePickerDelegate();
    // Without a delegate the details are shown; only a delegate that answers false stops here.
    if (d && !d->peoplePickerNavigationControllerShouldContinueAfterSelectingPerson(self(), person))
        return;
    auto details = TableViewController::makeWithStyle<PersonDetails>(TableViewStyle::Grouped);
    details->picker = self();
    details->person = person;
    details->setTitle("Info");
    pushViewController(details, true);
}

void PeoplePickerNavigationController::selectProperty(const std::shared_ptr<Person>& person, PersonProperty property,
                                                      int index) {
    // The delegate's answer is not used, as no further screen follows. `index` counts within the
    // person's phone numbers or emails, whichever `property` names.
    if (auto d = peoplePickerDelegate())
        d->peoplePickerNavigationControllerShouldContinueAfterSelectingPersonPropertyIdentifier(self(), person,
                                                                                                property, index);
}

// Only tells the delegate; the picker does not take itself off the screen.
void PeoplePickerNavigationController::cancel() {
    if (auto d = peoplePickerDelegate())
        d->peoplePickerNavigationControllerDidCancel(self());
}

}  // namespace jc
