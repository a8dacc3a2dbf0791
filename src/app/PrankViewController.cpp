#include "app/PrankViewController.h"

#include <random>

#include "app/JestoAppDelegate.h"
#include "app/PrankCategoriesViewController.h"
#include "app/ProgrammaticAdViewController.h"
#include "data/Constants.h"
#include "data/Functions.h"
#include "data/service/LoadImageOperation.h"
#include "platform/core/Log.h"
#include "platform/core/Device.h"
#include "platform/core/Settings.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"

#include "screens/LoginViewController.h"
#include "screens/PurchaseHomeScreenViewController.h"

namespace jc {

namespace {

constexpr int kThumbnailWidth = 51;
// A field whose top lies below this slides the screen up while edited.
constexpr double kSlideThreshold = 60;
constexpr double kPhoneFieldTopWhileEditing = 100;

}  // namespace

PrankViewController::PrankViewController() {
    outlet("phoneTextfield", m_phoneTextfield);
    outlet("callerIdTextfield", m_callerIdTextfield);
    outlet("record", m_record);
    outlet("previewBtn", m_previewBtn);
    outlet("numberOfFreeTokensLabel", m_numberOfFreeTokensLabel);
    outlet("checkButton", m_checkButton);
    outlet("myPhoneNumberLabel", m_myPhoneNumberLabel);
    outlet("yourCallerIdLabel", m_yourCallerIdLabel);
    action("sendPrankPressed", &PrankViewController::sendPrankPressed);
    action("previewButtonPressed", &PrankViewController::previewButtonPressed);
    action("infoButtonPressed", &PrankViewController::infoButtonPressed);
    action("check", &PrankViewController::check);
    action("selectPhoneNumberFromAddressBook:", &PrankViewController::selectPhoneNumberFromAddressBook);
    action("selectCallerIdNumberFromAddressBook:", &PrankViewController::selectCallerIdNumberFromAddressBook);
    action("getInput:", &PrankViewController::getInput);
    action("textfieldEntered:", &PrankViewController::textfieldEntered);
    action("textfieldExited:", &PrankViewController::textfieldExited);
    action("loginPressed", &PrankViewController::loginPressed);
}

std::shared_ptr<AlertView> PrankViewController::agreeToNotifyUserAlertView() const {
    return m_agreeToNotifyUserAlertView.lock();
}

std::shared_ptr<JestoAppDelegate> PrankViewController::appDelegate() const {
    if (auto app = m_appDelegate.lock())
        return app;
    return JestoAppDelegate::shared();
}

// --- loading the view

void PrankViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    m_appDelegate = JestoAppDelegate::shared();
    auto app = appDelegate();
    const bool signedIn = app && app->signedIn();

    if (auto nav = navigationController())
        nav->setNavigationBarHidden(false);
    setTitle(std::string(APP_TITLE));

    if (signedIn)
        m_loginButton = BarButtonItem::initWithTitle("Logout", BarButtonItemStyle::Plain,
                                                     BarButtonItem::action(self(), &PrankViewController::logout));
    else
        m_loginButton = BarButtonItem::initWithTitle("Login", BarButtonItemStyle::Plain,
                                                     BarButtonItem::action(self(), &PrankViewController::login));
    navigationItem()->setRightBarButtonItem(m_loginButton);

    m_useMyPhoneNumber = false;

    if (app)
        view()->setBackgroundColor(app->BACKGROUND_COLOR());
    m_defaultViewRect = {0, 0, 320, 460};
    view()->setFrame(m_defaultViewRect);

    m_selectContactButton1 = Button::buttonWithType(ButtonType::Custom);
    m_selectContactButton1->setFrame({90, 90, 40, 40});
    m_selectContactButton1->setImageForState(Image::imageNamed("select-contact2.png"), ControlStateNormal);
    view()->addSubview(m_selectContactButton1);
    // The field keeps the platform's default mode for it, which never shows a
    // right view: the interface file's "+" beside the field is the one contact
    // control a user sees, and this button takes none of the field's text.
    if (m_phoneTextfield)
        m_phoneTextfield->setRightView(m_selectContactButton1);

    if (app) {
        if (m_myPhoneNumberLabel)
            m_myPhoneNumberLabel->setText(JestoAppDelegate::formatAsUSPhoneNumber(app->myiPhoneNumber()));
        if (m_yourCallerIdLabel && app->myDatabase())
            m_yourCallerIdLabel->setText(
                JestoAppDelegate::formatAsUSPhoneNumber(app->myDatabase()->phone_number()));
    }

    m_tableViewController = TableViewController::initWithStyle(TableViewStyle::Grouped);
    auto table = m_tableViewController->tableView();
    table->setDelegate(std::weak_ptr<TableViewDelegate>(self()));
    table->setDataSource(std::weak_ptr<TableViewDataSource>(self()));
    m_tableViewController->view()->setBackgroundColor(Color::clear());
    table->setBackgroundColor(Color::clear());
    m_TABLE_RECT = signedIn ? Rect{0, 180, 320, 157} : Rect{0, 180, 320, 122};
    m_tableViewController->view()->setFrame(m_TABLE_RECT);
    table->setFrame(m_TABLE_RECT);
    table->setRowHeight(50);
    table->setScrollEnabled(false);
    // The table keeps its frame when the screen is fitted into its stack, and
    // lies beneath the interface file's controls: those beside and below the
    // row sit inside the table's frame, which is clear but would take their taps.
    m_tableViewController->view()->setAutoresizingMask(AutoresizingNone);
    view()->insertSubviewAtIndex(m_tableViewController->view(), 0);

    m_prankOptionsTable = PrankCategoriesViewController::create();

    m_doneButton = BarButtonItem::initWithTitle("done", BarButtonItemStyle::Plain,
                                                BarButtonItem::action(self(), &PrankViewController::resignKeyboard));

    if (signedIn) {
        auto strip = ImageView::initWithFrame({0, 332, 320, 35});
        strip->setImage(Image::imageNamed("signedInAsLabelBG.png"));
        view()->addSubview(strip);
        m_tokenidLabel = Label::initWithFrame({5, 332, 100, 35});
        m_numTokensLabel = Label::initWithFrame({110, 332, 200, 35});
        m_numTokensLabel->setTextAlignment(TextAlignment::Right);
        // Ten characters of a token id fit the strip's 100 points at 13; a
        // wider one shrinks rather than being cut.
        m_tokenidLabel->setFont(Font::systemFontOfSize(13));
        m_tokenidLabel->setAdjustsFontSizeToFitWidth(true);
        m_tokenidLabel->setMinimumFontSize(10);
        for (const auto& label : {m_tokenidLabel, m_numTokensLabel}) {
            label->setBackgroundColor(Color::clear());
            label->setTextColor(Color::white());
            view()->addSubview(label);
        }
        updateSignedInAsLabel();
    }

    // The banner strip belongs to the view alone; each loading makes a new one.
    auto banner = ProgrammaticAdViewController::initWithNibName(std::nullopt);
    banner->view()->setFrame({0, 44, 320, 48});
    // The strip grows with the height of a full screen, but here the screen is
    // fitted into its stack and tab bar: it keeps the 48 points its banner fills.
    banner->view()->setAutoresizingMask(AutoresizingNone);
    view()->addSubview(banner->view());

    table->reloadData();

    if (m_numberOfFreeTokensLabel && app)
        m_numberOfFreeTokensLabel->setText(std::to_string(app->freePranksLeft()) + " free tokens");

    if (!signedIn) {
        // Built for a signed-out user but placed nowhere, as the screen has always done.
        m_getTokensButton = Button::buttonWithType(ButtonType::Custom);
        m_getTokensButton->setFrame({0, 0, 320, 35});
        m_getTokensButton->setTitleForState("GET TOKENS >", ControlStateNormal);
        m_getTokensButton->setTitleColorForState(Color::white(), ControlStateNormal);
        m_getTokensButton->addTarget(self(), &PrankViewController::getTokens, ControlEventTouchUpInside,
                                     "getTokens");
    } else {
        updateSignedInAsLabel();
    }

    m_prankOptionsFromDatabase = app ? Database::getPrankOptions(app->database())
                                     : std::vector<std::shared_ptr<PrankOption>>{};
}

void PrankViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    if (m_tableViewController) {
        auto table = m_tableViewController->tableView();
        if (auto selected = table->indexPathForSelectedRow())
            table->deselectRowAtIndexPath(*selected, true);
    }
}

void PrankViewController::updateSignedInAsLabel() {
    auto app = appDelegate();
    if (!app || !app->myUserDetails())
        return;
    if (m_tokenidLabel)
        m_tokenidLabel->setText(app->myUserDetails()->tokenid().value_or(""));
    if (m_numTokensLabel)
        m_numTokensLabel->setText(std::to_string(app->myUserDetails()->num_tokens()) + " tokens");
}

void PrankViewController::reloadPrankOptionsTable() {
    log::debug("Reload Prank Options In Prank View Controller");
}

// --- the prank row

std::shared_ptr<TableViewCell> PrankViewController::tableViewCellForRowAtIndexPath(
    const std::shared_ptr<TableView>& tableView, IndexPath) {
    auto cell = tableView->dequeueReusableCellWithIdentifier("Cell");
    if (!cell)
        cell = TableViewCell::initWithStyle(TableViewCellStyle::Default, "Cell");
    cell->textLabel()->setText("Choose Prank");
    cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
    m_selectedPrankCell = cell;

    if (m_prankOptionsFromDatabase.empty())
        return cell;

    const auto index = random::next32() % m_prankOptionsFromDatabase.size();
    const auto& option = m_prankOptionsFromDatabase[index];
    auto app = appDelegate();
    if (app)
        app->setCurrentPrankOption(option);
    if (m_previewBtn)
        view()->addSubview(m_previewBtn);
    cell->textLabel()->setText(option->title().value_or(""));
    cell->imageView()->setImage(Image::imageNamed("prankOptionImagePlaceholder.png"));

    const std::string address =
        API_URL_CAPTCHA_BASE_URL() + option->imagePath().value_or("") + "&width=51&height=36";
    const std::string cacheName = LoadImageOperation::cacheFileName(kThumbnailWidth, address);
    if (auto image = LoadImageOperation::cachedImage(cacheName)) {
        cell->imageView()->setImage(image);
    } else if (app && app->queue()) {
        app->queue()->addOperation(LoadImageOperation::initWithImageUrl(
            address, cell->imageView(),
            LoadImageOperation::Handler(self(), &PrankViewController::imageLoaded), kThumbnailWidth));
    }
    return cell;
}

void PrankViewController::tableViewDidSelectRowAtIndexPath(const std::shared_ptr<TableView>&, IndexPath) {
    if (auto nav = navigationController(); nav && m_prankOptionsTable)
        nav->pushViewController(m_prankOptionsTable, true);
}

void PrankViewController::imageLoaded(std::shared_ptr<LoadImageOperation>) { log::debug("Image operation loaded"); }

// --- number fields and the format timer

void PrankViewController::startFormatTimer() {
    std::weak_ptr<PrankViewController> weak = self();
    m_numberFormat.start([weak] {
        if (auto s = weak.lock())
            s->OnTimerFormatPhoneNumber();
    });
}

void PrankViewController::stopFormatTimer() { m_numberFormat.stop(); }

void PrankViewController::getInput(const std::shared_ptr<View>& sender) {
    m_currentTextfield = std::dynamic_pointer_cast<TextField>(sender);
    startFormatTimer();
    navigationItem()->setLeftBarButtonItem(m_doneButton, true);
}

void PrankViewController::textfieldEntered(const std::shared_ptr<View>& sender) {
    auto field = std::dynamic_pointer_cast<TextField>(sender);
    if (!field)
        return;
    auto app = appDelegate();
    if (field->frame().y > kSlideThreshold && m_phoneTextfield) {
        auto container = field->superview();
        auto phoneContainer = m_phoneTextfield->superview();
        if (app && container && phoneContainer)
            app->slideView(container, {0, kPhoneFieldTopWhileEditing - m_phoneTextfield->frame().y,
                                       double(SCREEN_WIDTH), phoneContainer->frame().height});
    }
    m_currentTextfield = field;
    startFormatTimer();
}

void PrankViewController::textfieldExited(const std::shared_ptr<View>& sender) {
    if (auto app = appDelegate(); app && sender)
        if (auto container = sender->superview())
            app->slideView(container, m_defaultViewRect);
    stopFormatTimer();
}

bool PrankViewController::textFieldShouldReturn(const std::shared_ptr<TextField>& textField) {
    textfieldExited(textField);
    if (textField)
        textField->resignFirstResponder();
    return false;
}

void PrankViewController::textFieldDidEndEditing(const std::shared_ptr<TextField>&) { stopFormatTimer(); }

void PrankViewController::resignKeyboard() {
    if (m_phoneTextfield)
        m_phoneTextfield->resignFirstResponder();
    if (m_callerIdTextfield)
        m_callerIdTextfield->resignFirstResponder();
    navigationItem()->setLeftBarButtonItem(nullptr, true);
    stopFormatTimer();
}

void PrankViewController::OnTimerFormatPhoneNumber() {
    if (!m_currentTextfield)
        return;
    m_currentTextfield->setText(LiveNumberFormatter::tick(m_currentTextfield->text()));
}

void PrankViewController::formatAsUSPhoneNumber() {
    if (m_currentTextfield)
        m_currentTextfield->setText(LiveNumberFormatter::format(m_currentTextfield->text()));
}

bool PrankViewController::phoneNumberValid(const std::string& stripped) {
    return LiveNumberFormatter::phoneNumberValid(stripped);
}

// --- send

void PrankViewController::showCheckAlert(const std::string& title, const std::string& message) {
    auto alert = AlertView::initWithTitle(title, message, std::weak_ptr<AlertViewDelegate>(self()), "OK", {});
    alert->show();
}

void PrankViewController::sendPrankPressed() {
    log::debug("sendPrankPressed");
    auto app = appDelegate();
    if (!app)
        return;
    if (!app->connected()) {
        resignKeyboard();
        showCheckAlert("Internet Connection Error",
                       "You do not have a sufficient internet connection to make this prank call.");
        return;
    }
    const std::string phone = m_phoneTextfield ? m_phoneTextfield->text() : std::string();
    if (phone.empty()) {
        showCheckAlert("Empty Phone Field", "Please fill in a 10 digit phone number.");
        return;
    }
    if (!phoneNumberValid(JestoAppDelegate::stripPhoneNumber(phone))) {
        showCheckAlert("Invalid phone number", "Please fill in a 10 digit phone number.");
        return;
    }
    const auto& option = app->currentPrankOption();
    if (!option || option->shortname().value_or("").empty()) {
        showCheckAlert("No Prank Selected", "Please select a prank option.");
        return;
    }
    resignKeyboard();
    if (m_record && m_record->isOn()) {
        auto alert = AlertView::initWithTitle(std::string(), "I agree to notify the caller they are being recorded.",
                                              std::weak_ptr<AlertViewDelegate>(self()), "Disagree", {"Agree"});
        m_agreeToNotifyUserAlertView = alert;
        alert->show();
        return;
    }
    log::debug("!!Sending prank, cid:" + (m_callerIdTextfield ? m_callerIdTextfield->text() : std::string()));
    sendCurrentPrank();
}

// What the fields and the switch hold now; no check runs again.
void PrankViewController::sendCurrentPrank() {
    auto app = appDelegate();
    if (!app)
        return;
    const auto& option = app->currentPrankOption();
    app->sendPrank(option ? option->shortname().value_or("") : std::string(),
                   m_phoneTextfield ? m_phoneTextfield->text() : std::string(),
                   m_callerIdTextfield ? std::optional<std::string>(m_callerIdTextfield->text()) : std::nullopt,
                   m_record && m_record->isOn() ? 1 : 0);
}

void PrankViewController::alertViewDidDismissWithButtonIndex(const std::shared_ptr<AlertView>& alertView,
                                                             int buttonIndex) {
    auto consent = m_agreeToNotifyUserAlertView.lock();
    if (!consent || alertView != consent)
        return;
    if (buttonIndex == 1)
        sendCurrentPrank();
    else
        log::debug("USER DISAGREES");
}

// --- address book

void PrankViewController::selectPhoneNumberFromAddressBook(const std::shared_ptr<View>&) {
    m_currentTextfield = m_phoneTextfield;
    getContact();
}

void PrankViewController::selectCallerIdNumberFromAddressBook(const std::shared_ptr<View>&) {
    m_currentTextfield = m_callerIdTextfield;
    getContact();
}

void PrankViewController::getContact() {
    auto picker = PeoplePickerNavigationController::create();
    picker->setPeoplePickerDelegate(std::weak_ptr<PeoplePickerNavigationControllerDelegate>(self()));
    presentModalViewController(picker, true);
    addDoneBtn();
}

void PrankViewController::addDoneBtn() {
    auto app = appDelegate();
    m_doneBtn = BarButtonItem::initWithTitle(
        "done", BarButtonItemStyle::Plain, BarButtonItem::action(self(), &PrankViewController::dismissPeoplePicker));
    if (!app)
        return;
    auto item = NavigationItem::initWithTitle(std::string(APP_TITLE));
    item->setLeftBarButtonItem(m_doneBtn);
    app->setNavItem(item);
    if (app->navBar())
        app->navBar()->setItems({item});
}

void PrankViewController::dismissPeoplePicker() {
    if (modalViewController())
        dismissModalViewControllerAnimated(true);
    if (auto app = appDelegate())
        app->restoreNavBar();
}

bool PrankViewController::peoplePickerNavigationControllerShouldContinueAfterSelectingPerson(
    const std::shared_ptr<PeoplePickerNavigationController>&, const std::shared_ptr<Person>& person) {
    // The first number as the address book holds it; the format timer
    // rearranges it on its next tick when it runs.
    if (person && !person->phoneNumbers.empty() && m_currentTextfield)
        m_currentTextfield->setText(person->phoneNumbers.front().value);
    dismissModalViewControllerAnimated(true);
    return false;
}

bool PrankViewController::peoplePickerNavigationControllerShouldContinueAfterSelectingPersonPropertyIdentifier(
    const std::shared_ptr<PeoplePickerNavigationController>&, const std::shared_ptr<Person>&, PersonProperty, int) {
    return false;
}

void PrankViewController::peoplePickerNavigationControllerDidCancel(
    const std::shared_ptr<PeoplePickerNavigationController>&) {
    dismissModalViewControllerAnimated(true);
}

// --- the other controls

void PrankViewController::infoButtonPressed() {
    log::debug("Info button pressed");
    auto app = appDelegate();
    const std::string count = app ? app->defaultNumberOfPranks().value_or("") : std::string();
    auto alert = AlertView::initWithTitle(
        "You get " + count + " free tokens everyday!",
        "Used up all your tokens? Just wait 24 hours since your last prank and you'll see more tokens. Can't wait? "
        "Go to " +
            settings::siteName() + " for more tokens/features.",
        std::weak_ptr<AlertViewDelegate>(self()), "OK", {});
    alert->show();
}

void PrankViewController::check() {
    m_useMyPhoneNumber = !m_useMyPhoneNumber;
    if (m_checkButton)
        m_checkButton->setImageForState(Image::imageNamed(m_useMyPhoneNumber ? "checked.png" : "unchecked.png"),
                                        ControlStateNormal);
}

void PrankViewController::previewButtonPressed() {
    log::debug("previewButtonPressed");
    if (auto app = appDelegate())
        app->previewCurrentlySelectedPrank();
}

void PrankViewController::loginPressed() { log::debug("Login pressed"); }

void PrankViewController::login() {
    log::debug("Login");
    m_loginViewController = LoginViewController::initWithNibName(std::string("LoginViewController"));
    if (auto nav = navigationController())
        nav->pushViewController(m_loginViewController, true);
}

void PrankViewController::logout() {
    log::debug("Login");
    if (auto app = appDelegate())
        app->logout();
}

void PrankViewController::getTokens() {
    auto screen = PurchaseHomeScreenViewController::initWithNibName("PurchaseHomeScreenViewController");
    if (auto nav = navigationController())
        nav->pushViewController(screen, true);
}

}  // namespace jc
