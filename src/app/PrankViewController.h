// The calling screen: the chosen prank option in a one-row table, the number
// to call and the caller id (rearranged live while typed), the record switch,
// preview, the free-token count and the sign-in item. Send runs four checks
// in order, asks for consent when recording, and hands the prank to the
// controller, which places and follows the call.
//
// Made by the controller from the interface file "Prank" at launch, at
// sign-in and at sign-out; the root of the calling screen's stack.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/LiveNumberFormatter.h"
#include "data/records/PrankOption.h"
#include "platform/ui/AddressBook.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

namespace jc {

class JestoAppDelegate;
class LoadImageOperation;
class PrankCategoriesViewController;

class PrankViewController : public ViewController,
                            public TableViewDataSource,
                            public TableViewDelegate,
                            public AlertViewDelegate,
                            public TextFieldDelegate,
                            public PeoplePickerNavigationControllerDelegate {
public:
    static std::shared_ptr<PrankViewController> initWithNibName(std::optional<std::string> nibName) {
        return ViewController::make<PrankViewController>(std::move(nibName));
    }
    std::string className() const override { return "PrankViewController"; }

    // --- what the controller and the chooser reach
    const std::shared_ptr<Switch>& record() const { return m_record; }
    void setRecord(std::shared_ptr<Switch> v) { m_record = std::move(v); }
    const std::shared_ptr<Button>& previewBtn() const { return m_previewBtn; }
    void setPreviewBtn(std::shared_ptr<Button> v) { m_previewBtn = std::move(v); }
    const std::shared_ptr<Label>& numberOfFreeTokensLabel() const { return m_numberOfFreeTokensLabel; }
    void setNumberOfFreeTokensLabel(std::shared_ptr<Label> v) { m_numberOfFreeTokensLabel = std::move(v); }
    const std::shared_ptr<TableViewCell>& selectedPrankCell() const { return m_selectedPrankCell; }
    void setSelectedPrankCell(std::shared_ptr<TableViewCell> v) { m_selectedPrankCell = std::move(v); }
    const std::shared_ptr<PrankCategoriesViewController>& prankOptionsTable() const { return m_prankOptionsTable; }
    void setPrankOptionsTable(std::shared_ptr<PrankCategoriesViewController> v) {
        m_prankOptionsTable = std::move(v);
    }
    const std::shared_ptr<TextField>& currentTextfield() const { return m_currentTextfield; }
    void setCurrentTextfield(std::shared_ptr<TextField> v) { m_currentTextfield = std::move(v); }
    bool useMyPhoneNumber() const { return m_useMyPhoneNumber; }
    void setUseMyPhoneNumber(bool v) { m_useMyPhoneNumber = v; }
    const std::optional<std::string>& prankOption() const { return m_prankOption; }
    void setPrankOption(std::optional<std::string> v) { m_prankOption = std::move(v); }

    const std::shared_ptr<TextField>& phoneTextfield() const { return m_phoneTextfield; }
    const std::shared_ptr<TextField>& callerIdTextfield() const { return m_callerIdTextfield; }
    const std::shared_ptr<Button>& checkButton() const { return m_checkButton; }
    const std::shared_ptr<Label>& myPhoneNumberLabel() const { return m_myPhoneNumberLabel; }
    const std::shared_ptr<Label>& yourCallerIdLabel() const { return m_yourCallerIdLabel; }
    const std::shared_ptr<Label>& tokenidLabel() const { return m_tokenidLabel; }
    const std::shared_ptr<Label>& numTokensLabel() const { return m_numTokensLabel; }
    const std::shared_ptr<BarButtonItem>& loginButton() const { return m_loginButton; }
    std::shared_ptr<AlertView> agreeToNotifyUserAlertView() const;
    // The controller, taken from the application when the view loads.
    std::shared_ptr<JestoAppDelegate> appDelegate() const;
    const std::vector<std::shared_ptr<PrankOption>>& prankOptionsFromDatabase() const {
        return m_prankOptionsFromDatabase;
    }
    bool isFormatTimerRunning() const { return m_numberFormat.isRunning(); }

    void updateSignedInAsLabel();
    void reloadPrankOptionsTable();

    // --- actions of the interface file
    void sendPrankPressed();
    void previewButtonPressed();
    void infoButtonPressed();
    void check();
    void selectPhoneNumberFromAddressBook(const std::shared_ptr<View>& sender);
    void selectCallerIdNumberFromAddressBook(const std::shared_ptr<View>& sender);
    void getInput(const std::shared_ptr<View>& sender);
    void textfieldEntered(const std::shared_ptr<View>& sender);
    void textfieldExited(const std::shared_ptr<View>& sender);
    void loginPressed();

    // --- items and helpers
    void login();
    void logout();
    void resignKeyboard();
    void getContact();
    void addDoneBtn();
    void dismissPeoplePicker();
    void getTokens();
    void OnTimerFormatPhoneNumber();
    // The live formatter on the current field.
    void formatAsUSPhoneNumber();
    static bool phoneNumberValid(const std::string& stripped);
    void imageLoaded(std::shared_ptr<LoadImageOperation> op);

    // --- platform callbacks
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    int numberOfSectionsInTableView(const std::shared_ptr<TableView>&) override { return 1; }
    int tableViewNumberOfRowsInSection(const std::shared_ptr<TableView>&, int) override { return 1; }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(const std::shared_ptr<TableView>& tableView,
                                                                  IndexPath indexPath) override;
    void tableViewDidSelectRowAtIndexPath(const std::shared_ptr<TableView>& tableView, IndexPath indexPath) override;
    void alertViewDidDismissWithButtonIndex(const std::shared_ptr<AlertView>& alertView, int buttonIndex) override;
    bool textFieldShouldReturn(const std::shared_ptr<TextField>& textField) override;
    void textFieldDidEndEditing(const std::shared_ptr<TextField>& textField) override;
    bool peoplePickerNavigationControllerShouldContinueAfterSelectingPerson(
        const std::shared_ptr<PeoplePickerNavigationController>& picker,
        const std::shared_ptr<Person>& person) override;
    bool peoplePickerNavigationControllerShouldContinueAfterSelectingPersonPropertyIdentifier(
        const std::shared_ptr<PeoplePickerNavigationController>& picker, const std::shared_ptr<Person>& person,
        PersonProperty property, int identifier) override;
    void peoplePickerNavigationControllerDidCancel(
        const std::shared_ptr<PeoplePickerNavigationController>& picker) override;

protected:
    friend class ViewController;
    PrankViewController();

private:
    void startFormatTimer();
    void stopFormatTimer();
    void showCheckAlert(const std::string& title, const std::string& message);
    void sendCurrentPrank();
    std::shared_ptr<PrankViewController> self() {
        return std::static_pointer_cast<PrankViewController>(shared_from_this());
    }

    // Outlets of "Prank".
    std::shared_ptr<TextField> m_phoneTextfield;
    std::shared_ptr<TextField> m_callerIdTextfield;
    std::shared_ptr<Switch> m_record;
    std::shared_ptr<Button> m_previewBtn;
    std::shared_ptr<Label> m_numberOfFreeTokensLabel;
    std::shared_ptr<Button> m_checkButton;
    std::shared_ptr<Label> m_myPhoneNumberLabel;
    std::shared_ptr<Label> m_yourCallerIdLabel;

    std::weak_ptr<JestoAppDelegate> m_appDelegate;
    std::shared_ptr<BarButtonItem> m_loginButton;
    std::shared_ptr<BarButtonItem> m_doneButton;
    std::shared_ptr<BarButtonItem> m_doneBtn;
    Rect m_defaultViewRect;
    Rect m_TABLE_RECT;
    std::shared_ptr<TableViewController> m_tableViewController;
    std::shared_ptr<TableViewCell> m_selectedPrankCell;
    std::shared_ptr<PrankCategoriesViewController> m_prankOptionsTable;
    std::vector<std::shared_ptr<PrankOption>> m_prankOptionsFromDatabase;
    std::shared_ptr<TextField> m_currentTextfield;
    LiveNumberFormatter m_numberFormat;
    bool m_useMyPhoneNumber = false;
    // Held weakly: the screen lets go of its alert once shown; only this one
    // is recognised when it is dismissed.
    std::weak_ptr<AlertView> m_agreeToNotifyUserAlertView;
    std::shared_ptr<Button> m_selectContactButton1;
    std::shared_ptr<Label> m_tokenidLabel;
    std::shared_ptr<Label> m_numTokensLabel;
    // The sign-in screen last pushed.
    std::shared_ptr<ViewController> m_loginViewController;
    std::shared_ptr<Button> m_getTokensButton;
    std::optional<std::string> m_prankOption;
};

}  // namespace jc
