// The card form the controller builds, put on screen by the test, against a
// loopback service that takes the purchase POST: the scroll view and its
// content height while editing, the two pickers, the required-field check,
// and the record handed to the controller's purchase, which never reaches
// the log.
#include <gtest/gtest.h>

#include "FormService.h"
#include "platform/core/Log.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TestDriver.h"
#include "screens/TokensViewController.h"
#include "support/Usability.h"

namespace jc {
namespace {

// Used both to set the canned answer and to look up the recorded requests, so the two cannot drift
// apart.
constexpr const char* kPurchasePath = "/iPhone/buy-tokens.php";

// Builds on a launched controller, which already owns a card form that it never shows. The fixture
// puts that form's view into the window, and the helpers work it through taps and text fields as a
// user would.
class CardForm : public formtest::LaunchedController {
protected:
    // The base set-up comes first because it creates the controller. The check for an unloaded
    // view must come before view() is called, as that call loads it. Success is the default
    // answer; a test that needs a failure replaces it before purchasing.
    void SetUp() override {
        LaunchedController::SetUp();
        form = controller->tokensViewController();
        ASSERT_TRUE(form);
        EXPECT_FALSE(form->isViewLoaded()) << "nothing opens the form";
        controller->window()->addSubview(form->view());
        service.setAnswer(kPurchasePath, "Success: 25 tokens purchased.");
    }

    // Fills exactly the eight required fields. The second address line, the email and both pickers
    // are left alone, so a test can tell which values are optional.
    void fillRequired() {
        form->firstnameTextfield()->setText("Zelda");
        form->lastnameTextfield()->setText("Quixote");
        form->cardNumberTextfield2()->setText("4111111111111111");
        form->CVNTextfield()->setText("8642");
        form->address1Textfield()->setText("12 Nowhere Lane");
        form->cityTextfield()->setText("Springfield");
        form->stateTextfield()->setText("OR");
        form->zipcodeTextfield()->setText("97403");
    }

    // The order is the one in which the alert names the fields, and the tests blank them by index:
    // 0 is the first name, 5 the city, 7 the zip code.
    std::vector<std::shared_ptr<TextField>> requiredFields() {
        return {form->firstnameTextfield(), form->lastnameTextfield(), form->cardNumberTextfield2(),
                form->CVNTextfield(),       form->address1Textfield(), form->cityTextfield(),
                form->stateTextfield(),     form->zipcodeTextfield()};
    }

    // A failed ASSERT here leaves only this helper, not the test calling it, so a missed pick is
    // reported and the test goes on with its next step.
    void pick(const std::shared_ptr<PickerView>& picker, int row, int component) {
        ASSERT_TRUE(driver::pickRow(picker, row, component)) << driver::lastFailure();
    }
    // The purchase button lies at the foot of the form.
    void purchase() {
        // The content is 770 high and the window onto it 412, so 770 - 412 = 358 is the offset at
        // its very end. The tap needs the button on screen.
        form->scrollView()->setContentOffset({0, 358});
        ASSERT_TRUE(driver::tapText("Purchase 25 Tokens")) << driver::lastFailure();
    }
    // The clear cover over the form while a picker shows: a tap on it puts the picker away.
    void dismissPicker() {
        ASSERT_TRUE(driver::tap(form->dismissPickerViewBtn())) << driver::lastFailure();
    }

    // Rows are plain views with the label as their first child. A null row, one without children,
    // or one whose first child is no label gives an empty text and not a crash.
    static std::string rowText(const std::shared_ptr<View>& row) {
        if (!row || row->subviews().empty())
            return {};
        auto label = std::dynamic_pointer_cast<Label>(row->subviews()[0]);
        return label ? label->text() : std::string();
    }

    // The same object the controller holds, so a purchase made through it reaches the controller's
    // own code.
    std::shared_ptr<TokensViewController> form;
};

// Only 412 of the 770 points are visible at once, which leaves 358 to scroll; later offsets rest
// on these sizes. Zooming scales the container that holds the fields. The labels' tags tell card
// type (0) from expiry (1).
TEST_F(CardForm, ScrollViewHoldsTheFormAt770) {
    auto scroll = form->scrollView();
    EXPECT_EQ(scroll->superview(), form->view());
    EXPECT_EQ(scroll->frame(), (Rect{0, 0, 320, 412}));
    EXPECT_EQ(scroll->contentSize(), (Size{320, 770}));
    EXPECT_EQ(form->containerView()->frame(), (Rect{0, 0, 320, 770}));
    EXPECT_EQ(form->containerView()->superview(), scroll);
    EXPECT_EQ(form->testView()->superview(), scroll);
    EXPECT_EQ(form->testView()->backgroundColor(), controller->BACKGROUND_COLOR());
    EXPECT_EQ(scroll->backgroundColor(), controller->BACKGROUND_COLOR());
    EXPECT_DOUBLE_EQ(scroll->minimumZoomScale(), 1.0);
    EXPECT_DOUBLE_EQ(scroll->maximumZoomScale(), 2.0);
    EXPECT_EQ(form->viewForZoomingInScrollView(scroll), form->containerView());
    EXPECT_EQ(form->cardTypeLbl()->tag(), 0);
    EXPECT_EQ(form->expirationDateLbl()->tag(), 1);
    EXPECT_EQ(form->expirationDateLbl()->text(), "");
    // The record exists as soon as the form is loaded, but its values are unset, which is
    // different from empty text.
    ASSERT_TRUE(form->creditCard());
    EXPECT_EQ(form->creditCard()->cardNumber(), std::nullopt);
}

// Editing adds 170 points, 770 + 170 = 940, to the content and the container alike, so the lower
// fields can be moved clear of the keyboard. Return takes them off again and only moves the
// content if it was scrolled far.
TEST_F(CardForm, EditingGrowsTheContentAndReturningShrinksItBack) {
    auto scroll = form->scrollView();
    ASSERT_TRUE(driver::type(form->firstnameTextfield(), "Zelda"));
    EXPECT_EQ(scroll->contentSize(), (Size{320, 940}));
    EXPECT_EQ(form->containerView()->frame(), (Rect{0, 0, 320, 940}));
    EXPECT_TRUE(driver::pressReturn());
    EXPECT_FALSE(form->firstnameTextfield()->isFirstResponder());
    EXPECT_EQ(scroll->contentSize(), (Size{320, 770}));
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 0) << "not scrolled far: no scroll";

    // Editing a field far down: the content is scrolled past 332, and the
    // return brings the lower form back into view.
    scroll->setContentOffset({0, 358});
    ASSERT_TRUE(driver::tap(form->emailTextfield()));
    // An offset of 500 is possible only while the content is 940 high, where the end is 940 - 412
    // = 528. After shrinking to 770 the end is 358, so the form has to scroll back there.
    scroll->setContentOffset({0, 500});
    EXPECT_DOUBLE_EQ(form->scrollPosition().y, 500);
    // Called directly on the form; false means the text field does nothing of its own with the
    // key, yet the editing state has been undone.
    EXPECT_FALSE(form->textFieldShouldReturn(form->emailTextfield()));
    // The scroll back is animated, so the offset is final only after this time.
    RunLoop::main().advance(0.3);
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 358);
    EXPECT_EQ(scroll->contentSize(), (Size{320, 770}));
}

// Covers the counts, sizes and texts the pickers ask the form for, then how a picker enters and
// leaves the screen. The expiry picker has two components, 12 months and 30 years, each 140 wide;
// the type picker has one of 280.
TEST_F(CardForm, PickersOfferTheirRowsAndSitUnderACover) {
    auto expiry = form->expDatePicker();
    auto types = form->cardTypePicker();
    EXPECT_EQ(form->numberOfComponentsInPickerView(expiry), 2);
    EXPECT_EQ(form->pickerViewNumberOfRowsInComponent(expiry, 0), 12);
    EXPECT_EQ(form->pickerViewNumberOfRowsInComponent(expiry, 1), 30);
    EXPECT_EQ(form->numberOfComponentsInPickerView(types), 1);
    EXPECT_EQ(form->pickerViewNumberOfRowsInComponent(types, 0), 4);
    EXPECT_DOUBLE_EQ(form->pickerViewWidthForComponent(expiry, 1), 140);
    EXPECT_DOUBLE_EQ(form->pickerViewWidthForComponent(types, 0), 280);
    EXPECT_EQ(form->cardTypeArray(), (std::vector<std::string>{"Visa", "MasterCard", "Discover", "American Express"}));
    EXPECT_EQ(form->expDateMonths().front(), "01");
    EXPECT_EQ(form->expDateMonths()[9], "10");
    EXPECT_EQ(form->expDateMonths().back(), "12");
    EXPECT_EQ(form->expDateYears().front(), "00");
    EXPECT_EQ(form->expDateYears().back(), "29");

    // Months start at 1 but rows at 0, so row 6 reads "07". Years start at "00", so row and text
    // agree, as with row 29 below. The label is inset by 10 on both sides: 140 - 20 = 120, and for
    // the wide picker 280 - 20 = 260.
    auto month = form->pickerViewViewForRowForComponentReusingView(expiry, 6, 0, nullptr);
    EXPECT_EQ(month->frame(), (Rect{10, 5, 140, 30}));
    EXPECT_EQ(month->subviews()[0]->frame(), (Rect{10, 0, 120, 30}));
    EXPECT_EQ(rowText(month), "07");
    // The month view is offered for reuse on purpose; the form must not hand it back with another
    // text.
    auto year = form->pickerViewViewForRowForComponentReusingView(expiry, 29, 1, month);
    EXPECT_NE(year, month) << "a new row view every time";
    EXPECT_EQ(rowText(year), "29");
    auto type = form->pickerViewViewForRowForComponentReusingView(types, 3, 0, nullptr);
    EXPECT_EQ(type->frame(), (Rect{10, 5, 280, 30}));
    EXPECT_EQ(type->subviews()[0]->frame(), (Rect{10, 0, 260, 30}));
    auto typeLabel = std::dynamic_pointer_cast<Label>(type->subviews()[0]);
    EXPECT_EQ(typeLabel->text(), "American Express");
    EXPECT_EQ(typeLabel->textAlignment(), TextAlignment::Center);
    EXPECT_EQ(typeLabel->font().pointSize, 18);
    EXPECT_EQ(typeLabel->font().familyName, "Helvetica");
    EXPECT_EQ(typeLabel->backgroundColor(), Color::clear());

    // Starts an edit, so the content stands at 940 when the button is tapped. Opening the picker
    // has to end that edit and bring the height back to 770.
    ASSERT_TRUE(driver::type(form->lastnameTextfield(), "Q"));
    // The keyboard covers the button: the form is scrolled to bring it above.
    form->scrollView()->setContentOffset({0, 60});
    ASSERT_TRUE(driver::tapText("Choose Date"));
    EXPECT_FALSE(form->lastnameTextfield()->isFirstResponder()) << "the field's editing ends first";
    EXPECT_EQ(form->scrollView()->contentSize(), (Size{320, 770}));
    EXPECT_EQ(expiry->superview(), form->view());
    EXPECT_EQ(expiry->frame().y, 240);
    // The cover is 240 high and the picker begins at 240: together they leave no part of the form
    // open to a tap, yet the picker itself stays uncovered.
    auto cover = form->dismissPickerViewBtn();
    ASSERT_TRUE(cover);
    EXPECT_EQ(cover->frame(), (Rect{0, 0, 320, 240}));
    EXPECT_EQ(cover->backgroundColor(), Color::clear());
    // The wanted area ends at 114 + 372 = 486. With 412 points visible, the smallest scroll that
    // shows its foot is 486 - 412 = 74.
    RunLoop::main().advance(0.3);
    // The expiry label at y 270 is scrolled to show (0, 114, 320, 372).
    EXPECT_DOUBLE_EQ(form->scrollView()->contentOffset().y, 114 + 372 - 412);

    // Picker and cover have to leave together; a cover left behind would swallow the tap on the
    // next button.
    ASSERT_TRUE(driver::tap(cover));
    EXPECT_EQ(expiry->superview(), nullptr);
    EXPECT_EQ(cover->superview(), nullptr);
    ASSERT_TRUE(driver::tapText("Choose Type"));
    EXPECT_EQ(types->superview(), form->view());
    dismissPicker();
    EXPECT_EQ(types->superview(), nullptr);
}

// Pushed on a stack inside the tab bar, as a way to it would show it: every
// field, button and picker shows (scrolled to where need be) and a tap reaches it.
TEST_F(CardForm, OnAStackInTheTabBarEveryControlAndPickerIsUsable) {
    // A copy of the list, so removing the views does not disturb the loop. The form's view was put
    // here by SetUp and has to be free before the stack takes it in.
    auto shown = controller->window()->subviews();
    for (auto& v : shown)
        v->removeFromSuperview();
    // The form is pushed on top of an empty root screen, so it also has the navigation bar above
    // it and the tab bar below, and less height than in the other tests.
    auto stack = NavigationController::initWithRootViewController(ViewController::create());
    stack->setTabBarItem(TabBarItem::initWithTitle("Tokens", nullptr, 0));
    auto tabs = TabBarController::create();
    tabs->setViewControllers({stack});
    controller->window()->addSubview(tabs->view());
    stack->pushViewController(form, false);
    driver::advance(0.5);
    EXPECT_USABLE();
    // The form's own root view can scroll too. It is the parent of form->scrollView(), and the two
    // offsets are set separately below.
    auto outer = std::dynamic_pointer_cast<ScrollView>(form->view());
    ASSERT_TRUE(outer);
    for (const char* button : {"Choose Type", "Choose Date"}) {
        SCOPED_TRACE(button);
        // Brings the two picker buttons into the middle of the visible part before the tap.
        form->scrollView()->setContentOffset({0, 150});
        ASSERT_TRUE(driver::tapText(button)) << driver::lastFailure();
        RunLoop::main().advance(0.5);
        // The form lies under the clear cover while the picker shows; the
        // picker's rows, its foot under the tab bar included, can be picked.
        auto picker = std::string(button) == "Choose Type" ? form->cardTypePicker() : form->expDatePicker();
        EXPECT_USABLE();
        // Lifts the foot of the picker out from under the tab bar so that its rows can be reached;
        // the offset goes back to 0 before the next round.
        outer->setContentOffset({0, 45});
        pick(picker, 1, 0);
        dismissPicker();
        outer->setContentOffset({0, 0});
    }
    // The first name is at the top of the form, which was scrolled away for the buttons.
    form->scrollView()->setContentOffset({0, 0});
    ASSERT_TRUE(driver::type(form->firstnameTextfield(), "Z"));
    EXPECT_USABLE();
}

// The label has the form month/year, and each pick rewrites one side only. Row 15 of the years
// gives "/15", row 6 of the months then "07/15", row 10 "11/15"; year rows 29 and 0 change the
// right side to "29" and "00" while the 11 stays.
TEST_F(CardForm, PicksReplaceOnlyTheirOwnPart) {
    auto expiry = form->expDatePicker();
    struct Step {
        int row, component;
        std::string shown;
    };
    // A year picked before any month keeps its place when the month comes.
    const Step steps[] = {{15, 1, "/15"}, {6, 0, "07/15"}, {10, 0, "11/15"}, {29, 1, "11/29"}, {0, 1, "11/00"}};
    ASSERT_TRUE(driver::tapText("Choose Date"));
    for (const auto& s : steps) {
        SCOPED_TRACE(s.shown);
        pick(expiry, s.row, s.component);
        EXPECT_EQ(form->expirationDateLbl()->text(), s.shown);
    }
    // The cover lies over "Choose Type" as long as the date picker is open.
    dismissPicker();
    ASSERT_TRUE(driver::tapText("Choose Type"));
    pick(form->cardTypePicker(), 2, 0);
    EXPECT_EQ(form->cardTypeLbl()->text(), "Discover");
}

// All blank fields are named in one alert, in form order and separated by commas, and the purchase
// stops there: no request leaves and the record is not filled in even partly.
TEST_F(CardForm, BlankRequiredFieldsAreNamedAndNothingIsSent) {
    struct Case {
        std::vector<int> blank;  // indexes into the required fields
        std::string message;
    };
    const Case cases[] = {
        {{0, 1, 2, 3, 4, 5, 6, 7},
         "Please fill out the following fields: First Name, Last Name, Credit Card Number, CVN Number, Address 1, "
         "City, State, Zip Code"},
        {{0, 5}, "Please fill out the following fields: First Name, City"},
        {{7}, "Please fill out the following fields: Zip Code"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // Each round starts from a full form, so fields blanked in the round before do not turn up
        // in this message.
        fillRequired();
        for (int i : c.blank)
            requiredFields()[i]->setText("");
        purchase();
        EXPECT_EQ(alertShown(), "Fields Blank / " + c.message);
        auto alert = std::dynamic_pointer_cast<AlertView>(ModalPanel::topPanel());
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->numberOfButtons(), 1);
        EXPECT_EQ(alert->buttonTitleAtIndex(0), "OK");
        // The panel must be gone before the next round taps the form. settle() then gives a
        // request that was wrongly started the time to reach the service.
        closeAlert();
        settle();
        EXPECT_TRUE(service.requests(kPurchasePath).empty());
        EXPECT_EQ(form->creditCard()->firstname(), std::nullopt) << "the record waits for a full form";
    }
}

// Follows the values from the fields into the record, from there into the POST, and checks that
// none of them is written to the log on the way.
TEST_F(CardForm, PurchaseSendsTheFormForTwentyFiveTokensAndLogsNoneOfIt) {
    // Capturing starts before anything is typed, so it also covers what the fields and pickers
    // might log.
    log::Capture captured;
    fillRequired();
    form->emailTextfield()->setText("zelda@example.com");
    ASSERT_TRUE(driver::tapText("Choose Date"));
    // Rows 10 and 29 stand for "11" and "29". The record stores month and year apart, not the
    // joined text of the label.
    pick(form->expDatePicker(), 10, 0);
    pick(form->expDatePicker(), 29, 1);
    dismissPicker();
    ASSERT_TRUE(driver::tapText("Choose Type"));
    pick(form->cardTypePicker(), 0, 0);
    dismissPicker();
    purchase();
    settle();

    auto card = form->creditCard();
    EXPECT_EQ(card->firstname(), "Zelda");
    EXPECT_EQ(card->lastname(), "Quixote");
    EXPECT_EQ(card->cardNumber(), "4111111111111111");
    EXPECT_EQ(card->CVN(), "8642");
    EXPECT_EQ(card->address1(), "12 Nowhere Lane");
    EXPECT_EQ(card->address2(), "") << "not required";
    EXPECT_EQ(card->city(), "Springfield");
    EXPECT_EQ(card->state(), "OR");
    EXPECT_EQ(card->zipcode(), "97403");
    EXPECT_EQ(card->email(), "zelda@example.com");
    EXPECT_EQ(card->expirationDateMonth(), "11");
    EXPECT_EQ(card->expirationDateYear(), "29");
    EXPECT_EQ(card->cardType(), "Visa");

    auto posts = service.requests(kPurchasePath);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].method, "POST");
    // Parameter names paired with the expected values. An unfilled second address line is expected
    // as an empty value, and the token amount is fixed at 25 by the button, not typed by the user.
    const std::pair<const char*, const char*> sent[] = {
        {"tokens", "25"},          {"firstname", "Zelda"},          {"lastname", "Quixote"},
        {"creditCardType", "Visa"}, {"creditCardNumber", "4111111111111111"}, {"expDateMonth", "11"},
        {"expDateYear", "29"},     {"cvv2Number", "8642"},          {"address1", "12 Nowhere Lane"},
        {"address2", ""},          {"city", "Springfield"},         {"state", "OR"},
        {"zip", "97403"},          {"email", "zelda@example.com"},
    };
    for (const auto& [key, value] : sent)
        EXPECT_EQ(posts[0].param(key), value) << key;
    EXPECT_EQ(alertShown(), "Success / Successfully purchased.");

    // Short, distinctive pieces are searched for, so a value logged only in part, or inside a
    // longer line such as the request body, is found as well.
    for (const char* secret : {"4111111111111111", "8642", "Zelda", "Quixote", "Nowhere", "97403", "zelda@"})
        EXPECT_FALSE(captured.contains(secret)) << secret << " in the log:\n" << captured.text();
}

// Eight filled fields are enough: no pick is needed either, and unpicked values are posted as
// empty. When the service refuses, the user sees a general error without the service's own
// wording, and the fields keep their text for another try.
TEST_F(CardForm, OnlyAddressTwoAndEmailMayBeBlankAndAFailedPurchaseKeepsTheForm) {
    service.setAnswer(kPurchasePath, "Error: Card declined");
    fillRequired();
    // Differs from the number in fillRequired(), so the later purchase can be told from this one.
    form->cardNumberTextfield2()->setText("4000000000000002");
    purchase();
    settle();
    auto posts = service.requests(kPurchasePath);
    ASSERT_EQ(posts.size(), 1u) << "the purchase goes ahead without them";
    EXPECT_EQ(posts[0].param("creditCardNumber"), "4000000000000002");
    EXPECT_EQ(posts[0].param("expDateMonth"), "") << "no expiry picked";
    EXPECT_EQ(posts[0].param("expDateYear"), "");
    EXPECT_EQ(posts[0].param("creditCardType"), "");
    EXPECT_EQ(alertShown(), "Error / There was an error purchasing tokens.");
    closeAlert();
    EXPECT_EQ(form->cardNumberTextfield2()->text(), "4000000000000002");
    EXPECT_EQ(form->firstnameTextfield()->text(), "Zelda");

    // A second purchase overwrites the whole record.
    service.setAnswer(kPurchasePath, "");
    // If the record kept values from the first purchase, the check below would still find
    // 4000000000000002.
    form->cardNumberTextfield2()->setText("4111111111111111");
    purchase();
    settle();
    EXPECT_EQ(form->creditCard()->cardNumber(), "4111111111111111");
    EXPECT_EQ(alertShown(), "Error / There was an error connecting to the server.");
}

}  // namespace
}  // namespace jc
