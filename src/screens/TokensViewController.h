// The credit-card purchase form. Made by the application controller from the
// interface file "Tokens"; nothing opens it. The form sits in a scroll view
// that grows while a field is edited so it can scroll past the keyboard; the
// card type and the expiry come from pickers shown over the lower screen.
// A purchase checks the required fields, copies the form into `creditCard`
// and asks the controller to buy, which reads that record. The form's
// contents never reach a log line. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/records/CreditCard.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

namespace jc {

class JestoAppDelegate;

class TokensViewController : public ViewController,
                             public ScrollViewDelegate,
                             public TextFieldDelegate,
                             public PickerViewDataSource,
                             public PickerViewDelegate {
public:
    static constexpr int kTokensBought = 25;

    static std::shared_ptr<TokensViewController> initWithNibName(std::optional<std::string> nibName) {
        return ViewController::make<TokensViewController>(std::move(nibName));
    }
    std::string className() const override { return "TokensViewController"; }

    void viewDidLoad() override;

    // The values of the form at the last purchase.
    const std::shared_ptr<CreditCard>& creditCard() const { return m_creditCard; }
    void setCreditCard(std::shared_ptr<CreditCard> card) { m_creditCard = std::move(card); }

    // Actions of the interface file.
    void purchaseTokensBtnPressed();
    void cardTypeBtnPressed();
    void expDatePressed();
    void textFieldEntered(const std::shared_ptr<View>& sender);
    void textFieldEntered2(const std::shared_ptr<View>& sender);

    // Text fields: returning ends the editing and shrinks the content again.
    bool textFieldShouldReturn(const std::shared_ptr<TextField>& field) override;
    void textFieldDidBeginEditing(const std::shared_ptr<TextField>& field) override;

    std::shared_ptr<View> viewForZoomingInScrollView(const std::shared_ptr<ScrollView>&) override {
        return m_containerView;
    }
    void scrollViewDidScroll(const std::shared_ptr<ScrollView>& scrollView) override;

    int numberOfComponentsInPickerView(const std::shared_ptr<PickerView>& picker) override;
    int pickerViewNumberOfRowsInComponent(const std::shared_ptr<PickerView>& picker, int component) override;
    double pickerViewWidthForComponent(const std::shared_ptr<PickerView>& picker, int component) override;
    std::shared_ptr<View> pickerViewViewForRowForComponentReusingView(const std::shared_ptr<PickerView>& picker,
                                                                      int row, int component,
                                                                      const std::shared_ptr<View>& reusing) override;
    void pickerViewDidSelectRowInComponent(const std::shared_ptr<PickerView>& picker, int row,
                                           int component) override;

    // The scroll view holding the form, built on first use.
    std::shared_ptr<ScrollView> scrollView();
    // Shows the picker for a label: tag 0 the card type, tag 1 the expiry.
    void offerPickerForLabel(const std::shared_ptr<Label>& label);
    void dismissPickerView(const std::shared_ptr<View>& sender);

    // Kept in the interface; nothing calls them.
    void slideView(const std::shared_ptr<View>& view, Rect newFrame);
    void keyboardDidShow();
    std::shared_ptr<Button> button(int tag);
    std::shared_ptr<TextField> textField(double y);
    std::vector<std::shared_ptr<View>> textFieldWithLabel(double y, const std::string& labelText);

    // Outlets and state (tests read them).
    const std::shared_ptr<TextField>& firstnameTextfield() const { return m_firstnameTextfield; }
    const std::shared_ptr<TextField>& lastnameTextfield() const { return m_lastnameTextfield; }
    const std::shared_ptr<TextField>& cardNumberTextfield2() const { return m_cardNumberTextfield2; }
    const std::shared_ptr<TextField>& CVNTextfield() const { return m_CVNTextfield; }
    const std::shared_ptr<TextField>& address1Textfield() const { return m_address1Textfield; }
    const std::shared_ptr<TextField>& address2Textfield() const { return m_address2Textfield; }
    const std::shared_ptr<TextField>& cityTextfield() const { return m_cityTextfield; }
    const std::shared_ptr<TextField>& stateTextfield() const { return m_stateTextfield; }
    const std::shared_ptr<TextField>& zipcodeTextfield() const { return m_zipcodeTextfield; }
    const std::shared_ptr<TextField>& emailTextfield() const { return m_emailTextfield; }
    const std::shared_ptr<Label>& cardTypeLbl() const { return m_cardTypeLbl; }
    const std::shared_ptr<Label>& expirationDateLbl() const { return m_expirationDateLbl; }
    const std::shared_ptr<PickerView>& cardTypePicker() const { return m_cardTypePicker; }
    const std::shared_ptr<PickerView>& expDatePicker() const { return m_expDatePicker; }
    const std::shared_ptr<View>& testView() const { return m_testView; }
    const std::shared_ptr<View>& containerView() const { return m_containerView; }
    const std::shared_ptr<Button>& dismissPickerViewBtn() const { return m_dismissPickerViewBtn; }
    Point scrollPosition() const { return m_scrollPosition; }
    const std::vector<std::string>& expDateMonths() const { return m_expDateMonths; }
    const std::vector<std::string>& expDateYears() const { return m_expDateYears; }
    const std::vector<std::string>& cardTypeArray() const { return m_cardTypeArray; }

protected:
    friend class ViewController;
    TokensViewController();

private:
    std::shared_ptr<TokensViewController> self() {
        return std::static_pointer_cast<TokensViewController>(shared_from_this());
    }
    void setContentHeight(int height);
    void scrollToShow(double y);

    std::shared_ptr<CreditCard> m_creditCard;
    std::weak_ptr<JestoAppDelegate> m_appDelegate;

    std::shared_ptr<TextField> m_firstnameTextfield, m_lastnameTextfield, m_cardNumberTextfield2, m_CVNTextfield,
        m_address1Textfield, m_address2Textfield, m_cityTextfield, m_stateTextfield, m_zipcodeTextfield,
        m_emailTextfield;
    std::shared_ptr<Label> m_cardTypeLbl, m_expirationDateLbl;
    std::shared_ptr<PickerView> m_cardTypePicker, m_expDatePicker;
    std::shared_ptr<View> m_testView;
    std::shared_ptr<ScrollView> m_scrollView;
    std::shared_ptr<View> m_containerView;
    std::shared_ptr<Button> m_dismissPickerViewBtn;
    std::shared_ptr<TextField> m_currentTextfield;
    Point m_scrollPosition;

    int m_maximumWidth = 320;
    int m_totalHeight = 770;
    int SCROLL_VIEW_TOTAL_HEIGHT = 770;
    int TEXTFIELD_TOP_BUFFER = 100;
    int VIEW_HEIGHT = 372;
    int LABEL_TOP_BUFFER = 156;
    Rect m_defaultScrollViewFrame{0, 0, 320, 412};

    std::vector<std::shared_ptr<TextField>> m_requiredFieldsArray;
    std::vector<std::string> m_requiredFieldTitlesArray;
    std::vector<std::string> m_expDateMonths;
    std::vector<std::string> m_expDateYears;
    std::vector<std::string> m_cardTypeArray;
};

}  // namespace jc
