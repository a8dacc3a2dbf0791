/*
 * Runs a card form inside a scroll view and copies its fields into a card record when the user
 * buys. viewDidLoad sets the layout sizes first, since the scroll view is built on first use from
 * those values, and then fills the lists behind the two pickers. Entering a field makes the
 * content taller and Return shrinks it again; the picker buttons go through the same Return path
 * before they show a picker. Picker choices are kept as label text, which the purchase step reads
 * back together with the fields. A purchase with a blank required field stops at an alert;
 * otherwise the record is filled before the app is told to buy.
 */
#include "screens/TokensViewController.h"

#include "app/JestoAppDelegate.h"
#include "data/Constants.h"
#include "platform/core/Log.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Font.h"
#include "platform/ui/Window.h"

namespace jc {

namespace {
// Content height while a field is edited. Against the resting 770 it gives 170 points more to
// scroll, so that low fields can be moved further up.
constexpr int kEditingHeight = 940;
constexpr double kReturnScrollThreshold = 332;
// The top, 358, is the furthest a 412-high frame can scroll over 770 of content (770 - 412).
// Scrolling here from a deeper editing position lands where the shorter content still reaches.
constexpr Rect kReturnRect{0, 358, 320, 372};
constexpr Rect kPickerFrame{0, 240, 320, 172};
// Fills the area above the picker: the button covers 0 to 240 and the picker 240 to 412, which
// together match the scroll view's height.
constexpr Rect kDismissButtonFrame{0, 0, 320, 240};
constexpr int kCardTypeTag = 0;
constexpr int kExpiryTag = 1;

// Pads to two places for the expiry lists: 7 gives "07" and 12 stays "12".
std::string twoDigits(int n) { return n < 10 ? "0" + std::to_string(n) : std::to_string(n); }

// Builds one picker row with centred text. The label is inset by 10 on both sides, so a row 140
// wide holds a label 120 wide.
std::shared_ptr<View> rowView(double width, const std::string& text) {
    auto row = View::initWithFrame({10, 5, width, 30});
    auto label = Label::initWithFrame({10, 0, width - 20, 30});
    label->setTextAlignment(TextAlignment::Center);
    label->setFont(Font::fontWithName("Helvetica", 18));
    label->setBackgroundColor(Color::clear());
    label->setText(text);
    row->addSubview(label);
    return row;
}

// The expiry label reads month "/" year; either part may still be missing
// ("07/", "/15"), so the parts are split at the slash.
std::pair<std::string, std::string> expiryParts(const std::string& text) {
    auto slash = text.find('/');
    // Without a slash the first two characters count as the month and the year is empty; an empty
    // label gives two empty parts.
    if (slash == std::string::npos)
        return {text.substr(0, 2), std::string()};
    return {text.substr(0, slash), text.substr(slash + 1)};
}
}  // namespace

TokensViewController::TokensViewController() : m_creditCard(std::make_shared<CreditCard>()) {
    // Outlets and actions are bound by these strings, so a name changed here must change in the
    // interface file too. The action names that end in a colon belong to the handlers that take
    // the sender.
    outlet("firstnameTextfield", m_firstnameTextfield);
    outlet("lastnameTextfield", m_lastnameTextfield);
    outlet("cardNumberTextfield2", m_cardNumberTextfield2);
    outlet("CVNTextfield", m_CVNTextfield);
    outlet("address1Textfield", m_address1Textfield);
    outlet("address2Textfield", m_address2Textfield);
    outlet("cityTextfield", m_cityTextfield);
    outlet("stateTextfield", m_stateTextfield);
    outlet("zipcodeTextfield", m_zipcodeTextfield);
    outlet("emailTextfield", m_emailTextfield);
    outlet("cardTypeLbl", m_cardTypeLbl);
    outlet("expirationDateLbl", m_expirationDateLbl);
    outlet("cardTypePicker", m_cardTypePicker);
    outlet("expDatePicker", m_expDatePicker);
    outlet("testView", m_testView);
    action("purchaseTokensBtnPressed", &TokensViewController::purchaseTokensBtnPressed);
    action("cardTypeBtnPressed", &TokensViewController::cardTypeBtnPressed);
    action("expDatePressed", &TokensViewController::expDatePressed);
    action("textFieldEntered:", &TokensViewController::textFieldEntered);
    action("textFieldEntered2:", &TokensViewController::textFieldEntered2);
}

void TokensViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    // These sizes must be set before scrollView() is first called below: it reads the frame and
    // total height while building and then returns the same view on later calls.
    m_defaultScrollViewFrame = {0, 0, 320, 412};
    SCROLL_VIEW_TOTAL_HEIGHT = 770;
    TEXTFIELD_TOP_BUFFER = 100;
    VIEW_HEIGHT = 372;
    LABEL_TOP_BUFFER = 156;

    m_creditCard = std::make_shared<CreditCard>();
    // Also needed before scrollView(), which takes its background colour from the app.
    m_appDelegate = JestoAppDelegate::shared();
    auto app = m_appDelegate.lock();

    // This list and the titles after it are matched by index, so add, remove or reorder entries in
    // both. Address 2 and the e-mail address are left out, which makes them optional.
    m_requiredFieldsArray = {m_firstnameTextfield, m_lastnameTextfield, m_cardNumberTextfield2,
                             m_CVNTextfield,       m_address1Textfield, m_cityTextfield,
                             m_stateTextfield,     m_zipcodeTextfield};
    m_requiredFieldTitlesArray = {"First Name", "Last Name", "Credit Card Number", "CVN Number",
                                  "Address 1",  "City",      "State",              "Zip Code"};

    view()->addSubview(scrollView());
    if (m_testView) {
        if (app)
            m_testView->setBackgroundColor(app->BACKGROUND_COLOR());
        m_scrollView->addSubview(m_testView);
    }

    // Both lists are cleared before filling, so a second load of the view does not double them.
    // Months run from "01" to "12" and years from "00" to "29", and a picker row number is the
    // index into its list.
    m_expDateMonths.clear();
    for (int m = 1; m <= 12; ++m)
        m_expDateMonths.push_back(twoDigits(m));
    m_expDateYears.clear();
    for (int y = 0; y < 30; ++y)
        m_expDateYears.push_back(twoDigits(y));
    if (m_expirationDateLbl)
        m_expirationDateLbl->setText("");
    m_cardTypeArray = {"Visa", "MasterCard", "Discover", "American Express"};
}

// Creates the scroll view on the first call and returns that same one afterwards.
std::shared_ptr<ScrollView> TokensViewController::scrollView() {
    if (m_scrollView)
        return m_scrollView;
    m_scrollView = ScrollView::initWithFrame(Screen::applicationFrame());
    m_scrollView->setDelegate(std::weak_ptr<ScrollViewDelegate>(self()));
    m_scrollView->setBouncesZoom(true);
    m_scrollView->setBackgroundColor(Color::black());
    // The container must exist before setContentHeight, which sizes it and copies its size to the
    // scroll view.
    m_containerView = View::initWithFrame({});
    m_scrollView->addSubview(m_containerView);
    m_maximumWidth = 320;
    setContentHeight(SCROLL_VIEW_TOTAL_HEIGHT);
    // Uses the width of the application frame, so it has to come before the frame is replaced two
    // lines down. A width of 320 gives a minimum scale of 1.
    m_scrollView->setMinimumZoomScale(m_scrollView->frame().width / m_maximumWidth);
    m_scrollView->setMaximumZoomScale(2.0);
    m_scrollView->setFrame(m_defaultScrollViewFrame);
    if (auto app = m_appDelegate.lock())
        m_scrollView->setBackgroundColor(app->BACKGROUND_COLOR());
    return m_scrollView;
}

// Changes the container and the scrollable size together; 940 makes both 320 by 940. It needs the
// scroll view and container to exist already.
void TokensViewController::setContentHeight(int height) {
    m_maximumWidth = 320;
    m_totalHeight = height;
    m_containerView->setFrame({0, 0, double(m_maximumWidth), double(m_totalHeight)});
    m_scrollView->setContentSize({m_containerView->frame().width, m_containerView->frame().height});
}

void TokensViewController::scrollToShow(double y) {
    // Asks for a strip VIEW_HEIGHT tall starting at y. The scroll view moves just far enough to
    // show it, so y need not end up at the very top.
    m_scrollView->scrollRectToVisible({0, y, double(SCREEN_WIDTH), double(VIEW_HEIGHT)}, true);
}

// --- editing

void TokensViewController::textFieldEntered(const std::shared_ptr<View>& sender) {
    // A sender that is not a text field leaves this null, and the picker buttons then skip the
    // Return step. The field stays remembered after editing ends.
    m_currentTextfield = std::dynamic_pointer_cast<TextField>(sender);
    setContentHeight(kEditingHeight);
}

void TokensViewController::textFieldEntered2(const std::shared_ptr<View>&) { log::debug("card form: field entered"); }

void TokensViewController::textFieldDidBeginEditing(const std::shared_ptr<TextField>&) {
    log::debug("card form: editing began");
}

// Ends editing, both for the Return key and when a picker button calls it directly.
bool TokensViewController::textFieldShouldReturn(const std::shared_ptr<TextField>& field) {
    // The scroll back has to be requested before the content shrinks. From an offset of 500, which
    // is possible with 940 of content, it heads for 358; at 332 or less the position is left
    // alone.
    if (m_scrollPosition.y > kReturnScrollThreshold)
        m_scrollView->scrollRectToVisible(kReturnRect, true);
    setContentHeight(SCROLL_VIEW_TOTAL_HEIGHT);
    if (field)
        field->resignFirstResponder();
    // False tells the text field to skip its default handling of Return.
    return false;
}

void TokensViewController::scrollViewDidScroll(const std::shared_ptr<ScrollView>& scrollView) {
    // Kept for the threshold test in textFieldShouldReturn.
    m_scrollPosition = scrollView->contentOffset();
}

// --- pickers

void TokensViewController::cardTypeBtnPressed() {
    // Ends any editing first, so that the keyboard is dismissed and the content is back at its
    // resting height when the picker comes up.
    if (m_currentTextfield)
        textFieldShouldReturn(m_currentTextfield);
    offerPickerForLabel(m_cardTypeLbl);
}

void TokensViewController::expDatePressed() {
    if (m_currentTextfield)
        textFieldShouldReturn(m_currentTextfield);
    offerPickerForLabel(m_expirationDateLbl);
}

void TokensViewController::offerPickerForLabel(const std::shared_ptr<Label>& label) {
    if (!label)
        return;
    std::shared_ptr<PickerView> picker;
    // The label's tag picks the picker: 0 for the card type, 1 for the expiry date. Another tag,
    // or a picker that was not bound, ends the call with nothing shown.
    if (label->tag() == kCardTypeTag)
        picker = m_cardTypePicker;
    else if (label->tag() == kExpiryTag)
        picker = m_expDatePicker;
    if (!picker)
        return;
    picker->setFrame(kPickerFrame);
    // A second offer replaces the shown picker rather than stacking another cover.
    if (m_dismissPickerViewBtn)
        m_dismissPickerViewBtn->removeFromSuperview();
    m_dismissPickerViewBtn = Button::buttonWithType(ButtonType::Custom);
    m_dismissPickerViewBtn->setFrame(kDismissButtonFrame);
    m_dismissPickerViewBtn->setBackgroundColor(Color::clear());
    m_dismissPickerViewBtn->setModalCover(true);
    m_dismissPickerViewBtn->addTarget(std::weak_ptr<TokensViewController>(self()),
                                      &TokensViewController::dismissPickerView, ControlEventTouchUpInside,
                                      "dismissPickerView:");
    // The order of these two calls puts the picker above the clear button, so taps on the picker
    // reach it while taps higher up dismiss it.
    view()->addSubview(m_dismissPickerViewBtn);
    view()->addSubview(picker);
    // A label at y 400 asks for the strip from 244 to 616. That leaves the label at least 156
    // below the visible top, within the part the picker does not cover.
    scrollToShow(label->frame().y - LABEL_TOP_BUFFER);
}

void TokensViewController::dismissPickerView(const std::shared_ptr<View>&) {
    if (m_dismissPickerViewBtn)
        m_dismissPickerViewBtn->removeFromSuperview();
    // Both pickers are removed without checking which one is up; removing a view that has no
    // parent does nothing.
    if (m_expDatePicker)
        m_expDatePicker->removeFromSuperview();
    if (m_cardTypePicker)
        m_cardTypePicker->removeFromSuperview();
}

int TokensViewController::numberOfComponentsInPickerView(const std::shared_ptr<PickerView>& picker) {
    // The expiry picker has a month column and a year column; the card type picker has one column.
    return picker == m_expDatePicker ? 2 : 1;
}

int TokensViewController::pickerViewNumberOfRowsInComponent(const std::shared_ptr<PickerView>& picker,
                                                            int component) {
    if (picker == m_expDatePicker)
        return int(component == 0 ? m_expDateMonths.size() : m_expDateYears.size());
    return int(m_cardTypeArray.size());
}

double TokensViewController::pickerViewWidthForComponent(const std::shared_ptr<PickerView>& picker, int) {
    // Two columns of 140 take the same 280 as the single card type column.
    return picker == m_expDatePicker ? 140 : 280;
}

// Builds a new view for each request and ignores the one offered for reuse. A row outside its list
// gives null.
std::shared_ptr<View> TokensViewController::pickerViewViewForRowForComponentReusingView(
    const std::shared_ptr<PickerView>& picker, int row, int component, const std::shared_ptr<View>&) {
    if (row < 0)
        return nullptr;
    if (picker == m_expDatePicker) {
        const auto& list = component == 0 ? m_expDateMonths : m_expDateYears;
        return size_t(row) < list.size() ? rowView(140, list[row]) : nullptr;
    }
    return size_t(row) < m_cardTypeArray.size() ? rowView(280, m_cardTypeArray[row]) : nullptr;
}

void TokensViewController::pickerViewDidSelectRowInComponent(const std::shared_ptr<PickerView>& picker, int row,
                                                             int component) {
    if (row < 0)
        return;
    if (picker == m_expDatePicker) {
        if (!m_expirationDateLbl)
            return;
        // Splits the current text so that one column can change while the other is kept. With
        // "07/15" shown, choosing row 10 of the months gives "11/15".
        auto [month, year] = expiryParts(m_expirationDateLbl->text());
        if (component == 0 && size_t(row) < m_expDateMonths.size())
            month = m_expDateMonths[row];
        else if (component == 1 && size_t(row) < m_expDateYears.size())
            year = m_expDateYears[row];
        else
            return;
        m_expirationDateLbl->setText(month + "/" + year);
        return;
    }
    if (m_cardTypeLbl && size_t(row) < m_cardTypeArray.size())
        m_cardTypeLbl->setText(m_cardTypeArray[row]);
}

// --- purchase

void TokensViewController::purchaseTokensBtnPressed() {
    std::string blank;
    for (size_t i = 0; i < m_requiredFieldsArray.size(); ++i) {
        const auto& field = m_requiredFieldsArray[i];
        // A field that was not bound counts as blank, the same as one with no text.
        if (!field || field->text().empty())
            blank += m_requiredFieldTitlesArray[i] + ", ";
    }
    if (!blank.empty()) {
        // Cuts the trailing comma and space: "City, State, " becomes "City, State". The text is
        // not empty here, so it holds at least those two characters.
        blank.resize(blank.size() - 2);
        AlertView::initWithTitle(std::string("Fields Blank"), "Please fill out the following fields: " + blank, {},
                                 std::string("OK"))
            ->show();
        return;
    }
    // Turns an unbound field into empty text, which matters for Address 2 and the e-mail address
    // because the check above does not cover them.
    auto text = [](const std::shared_ptr<TextField>& f) { return f ? f->text() : std::string(); };
    m_creditCard->setFirstname(text(m_firstnameTextfield));
    m_creditCard->setLastname(text(m_lastnameTextfield));
    m_creditCard->setCardNumber(text(m_cardNumberTextfield2));
    m_creditCard->setCVN(text(m_CVNTextfield));
    m_creditCard->setAddress1(text(m_address1Textfield));
    m_creditCard->setAddress2(text(m_address2Textfield));
    m_creditCard->setCity(text(m_cityTextfield));
    m_creditCard->setState(text(m_stateTextfield));
    m_creditCard->setZipcode(text(m_zipcodeTextfield));
    // The label text is split the same way as when the picker wrote it, so "07/15" is stored as
    // month "07" and year "15".
    auto [month, year] = expiryParts(m_expirationDateLbl ? m_expirationDateLbl->text() : std::string());
    m_creditCard->setExpirationDateMonth(month);
    m_creditCard->setExpirationDateYear(year);
    m_creditCard->setCardType(m_cardTypeLbl ? m_cardTypeLbl->text() : std::string());
    m_creditCard->setEmail(text(m_emailTextfield));
    // Comes last because the call passes no card; the record must be complete by now. If the app
    // delegate is gone, the record stays filled and no purchase starts.
    if (auto app = m_appDelegate.lock())
        app->buyTokens();
}

// --- form parts nothing uses

void TokensViewController::slideView(const std::shared_ptr<View>& view, Rect newFrame) {
    // The closure holds its own shared pointer, so the view stays alive until the closure has run.
    if (view)
        View::animateWithDuration(0.5, [view, newFrame] { view->setFrame(newFrame); });
}

void TokensViewController::keyboardDidShow() {
    // Leaves room above the field: one at y 500 asks for a strip starting at 400.
    if (m_currentTextfield)
        scrollToShow(m_currentTextfield->frame().y - TEXTFIELD_TOP_BUFFER);
}

std::shared_ptr<Button> TokensViewController::button(int tag) {
    auto b = Button::buttonWithType(ButtonType::RoundedRect);
    b->setFrame({20, 300, 60, 40});
    b->setTag(tag);
    return b;
}

// Makes a field wired like the rest of the form: the delegate handles Return, and the start of
// editing reaches textFieldEntered, which remembers the field and makes the content taller. The
// caller has to add it to a view.
std::shared_ptr<TextField> TokensViewController::textField(double y) {
    auto f = TextField::initWithFrame({20, y, 280, 30});
    f->setBorderStyle(TextBorderStyle::RoundedRect);
    f->setTextColor(Color::black());
    f->setFont(Font::systemFontOfSize(17));
    f->setKeyboardType(KeyboardType::Default);
    f->setReturnKeyType(ReturnKeyType::Done);
    f->setClearButtonMode(TextFieldViewMode::WhileEditing);
    f->setDelegate(std::weak_ptr<TextFieldDelegate>(self()));
    f->addTarget(std::weak_ptr<TokensViewController>(self()), &TokensViewController::textFieldEntered,
                 ControlEventEditingDidBegin, "textFieldEntered:");
    return f;
}

std::vector<std::shared_ptr<View>> TokensViewController::textFieldWithLabel(double y, const std::string& labelText) {
    auto label = Label::initWithFrame({20, y, 280, 20});
    label->setBackgroundColor(Color::clear());
    label->setFont(Font::fontWithName("Helvetica", 15));
    label->setText(labelText);
    // The field starts where the 20-high label ends: y 100 puts the label at 100 to 120 and the
    // field at 120 to 150. The label comes first in the result, and neither view has been added to
    // a parent.
    return {label, textField(y + 20)};
}

}  // namespace jc
