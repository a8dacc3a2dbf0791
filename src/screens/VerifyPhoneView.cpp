/*
 * Takes the user's phone number, hands it to the application delegate, then shows a PIN and calls
 * the delegate's second step at intervals. A submit goes from submitPhoneNumber through a one-shot
 * timer to onBufferTimer, which passes the number on; showStep2View later puts up the PIN panel
 * and starts the poll that onTimer serves. viewDidLoad has to run first, because it sets the
 * delegate pointer, without which neither step is requested. The editing methods share one current
 * field, and the timer callbacks hold the screen weakly, so a pending timer does not keep it
 * alive.
 */
#include "screens/VerifyPhoneView.h"

#include "app/JestoAppDelegate.h"
#include "data/Constants.h"
#include "platform/core/Device.h"
#include "platform/core/Settings.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"

namespace jc {

namespace {
constexpr Rect kTitleBarFrame{0, 0, 320, 44};
constexpr Color kTitleBarTint{0.553, 0.71, 0.443, 1.0};
constexpr Rect kActivityFrame{120, 200, 80, 80};

// One static shared by every instance of the screen. While it is empty, deviceModel asks the
// device itself.
std::optional<std::string>& modelOverride() {
    static std::optional<std::string> model;
    return model;
}
}  // namespace

VerifyPhoneView::VerifyPhoneView() {
    // These names have to match those in the interface file. The action names ending in a colon
    // belong to the handlers that take the sender.
    outlet("myPhoneNumber", m_myPhoneNumber);
    outlet("viewStep2", m_viewStep2);
    outlet("pinLabel", m_pinLabel);
    outlet("step2Message", m_step2Message);
    outlet("callButton", m_callButton);
    action("submitPhoneNumber", &VerifyPhoneView::submitPhoneNumber);
    action("callForMe", &VerifyPhoneView::callForMe);
    action("textfieldEntered:", &VerifyPhoneView::textfieldEntered);
    action("textfieldExited:", &VerifyPhoneView::textfieldExited);
}

void VerifyPhoneView::setDeviceModelForTests(std::optional<std::string> model) { modelOverride() = std::move(model); }

std::string VerifyPhoneView::deviceModel() { return modelOverride() ? *modelOverride() : device::model(); }

std::shared_ptr<NavigationBar> VerifyPhoneView::makeTitleBar() {
    auto bar = NavigationBar::initWithFrame(kTitleBarFrame);
    bar->setTintColor(kTitleBarTint);
    return bar;
}

void VerifyPhoneView::viewDidLoad() {
    ViewController::viewDidLoad();
    m_phone_number = std::string();
    m_appDelegate = JestoAppDelegate::shared();
    auto app = m_appDelegate.lock();
    if (app) {
        view()->setBackgroundColor(app->BACKGROUND_COLOR());
        if (m_viewStep2)
            m_viewStep2->setBackgroundColor(app->BACKGROUND_COLOR());
    }

    m_navBar = makeTitleBar();
    m_navItem = NavigationItem::initWithTitle(std::string(APP_TITLE));
    m_navBar->setItems({m_navItem});
    view()->addSubview(m_navBar);
    // Step 2 needs a bar of its own: a view has one parent at a time, and the first bar stays with
    // step 1 under the panel.
    m_navBar2 = makeTitleBar();
    m_navItem2 = NavigationItem::initWithTitle(std::string(APP_TITLE));
    m_navBar2->setItems({m_navItem2});
    if (m_viewStep2)
        m_viewStep2->addSubview(m_navBar2);

    // A stored number of "0" counts as no number, just like an empty or absent one; the field then
    // keeps its text and m_phone_number stays empty.
    if (app && app->phone_number() && !app->phone_number()->empty() && *app->phone_number() != "0") {
        m_phone_number = *app->phone_number();
        if (m_myPhoneNumber) {
            m_myPhoneNumber->setText(*m_phone_number);
            // formatAsUSPhoneNumber works on the current field only, so the field has to be made
            // current before the call.
            m_currentTextfield = m_myPhoneNumber;
            formatAsUSPhoneNumber();
        }
    }

    // Only the on-screen button goes; the outlet still holds it, so callButton() keeps returning
    // it.
    if (deviceModel() != "iPhone" && m_callButton)
        m_callButton->removeFromSuperview();
}

// --- number editing

void VerifyPhoneView::textfieldEntered(const std::shared_ptr<View>& sender) {
    addDoneBtn();
    // The cast gives null when the sender is not a text field, and the format ticks then do
    // nothing.
    m_currentTextfield = std::dynamic_pointer_cast<TextField>(sender);
    std::weak_ptr<VerifyPhoneView> weak = self();
    m_numberFormatTimer.start([weak] {
        if (auto s = weak.lock())
            s->OnTimerFormatPhoneNumber();
    });
}

void VerifyPhoneView::textfieldExited(const std::shared_ptr<View>&) { m_numberFormatTimer.stop(); }

void VerifyPhoneView::OnTimerFormatPhoneNumber() {
    if (m_currentTextfield)
        m_currentTextfield->setText(LiveNumberFormatter::tick(m_currentTextfield->text()));
}

void VerifyPhoneView::formatAsUSPhoneNumber() {
    if (m_currentTextfield)
        m_currentTextfield->setText(LiveNumberFormatter::format(m_currentTextfield->text()));
}

bool VerifyPhoneView::phoneNumberValid(const std::string& stripped) {
    return LiveNumberFormatter::phoneNumberValid(stripped);
}

void VerifyPhoneView::resignKeyboard() {
    if (m_currentTextfield)
        m_currentTextfield->resignFirstResponder();
}

void VerifyPhoneView::addDoneBtn() {
    // A fresh item takes the place of the old one on the bar; restoreNavBar removes the button the
    // same way, by installing an item without it.
    m_navItem = NavigationItem::initWithTitle(std::string(APP_TITLE));
    m_doneBtn = BarButtonItem::initWithTitle(std::string("done"), BarButtonItemStyle::Plain,
                                             BarButtonItem::action(self(), &VerifyPhoneView::doneBtnPressed));
    m_navItem->setLeftBarButtonItem(m_doneBtn);
    if (m_navBar)
        m_navBar->setItems({m_navItem});
}

void VerifyPhoneView::doneBtnPressed() {
    resignKeyboard();
    restoreNavBar();
}

void VerifyPhoneView::restoreNavBar() {
    m_navItem = NavigationItem::initWithTitle(std::string(APP_TITLE));
    if (m_navBar)
        m_navBar->setItems({m_navItem});
}

// --- submit and step 1

void VerifyPhoneView::showAlert(const std::string& title, const std::string& message) {
    AlertView::initWithTitle(title, message, {}, std::string("OK"))->show();
}

void VerifyPhoneView::submitPhoneNumber() {
    const std::string text = m_myPhoneNumber ? m_myPhoneNumber->text() : std::string();
    // Kept as typed and before the checks, so a rejected entry is stored too. The step 2 poll
    // strips it on each call.
    m_phone_number = text;
    auto app = m_appDelegate.lock();
    if (!app)
        return;
    if (!app->connected()) {
        resignKeyboard();
        showAlert("Internet Connection Error", "You do not have a sufficient internet connection.");
        app->checkConnection();
        return;
    }
    if (text.empty()) {
        showAlert("Empty Phone Field", "Please fill in a 10 digit phone number.");
        return;
    }
    // The check is made on the stripped text, the form that onBufferTimer sends, not on the
    // punctuated text in the field.
    if (!phoneNumberValid(JestoAppDelegate::stripPhoneNumber(text))) {
        showAlert("Invalid phone number", "Please fill in a 10 digit phone number.");
        return;
    }
    showActivityView();
    // The request blocks the main thread while it runs; the next turn of the
    // loop lets the indicator show first. A second submit meanwhile replaces
    // the pending one rather than sending twice.
    if (m_bufferTimer)
        m_bufferTimer->invalidate();
    std::weak_ptr<VerifyPhoneView> weak = self();
    m_bufferTimer = RunLoop::main().addTimer(
        0, false,
        [weak](Timer&) {
            if (auto s = weak.lock())
                s->onBufferTimer();
        },
        true);
}

void VerifyPhoneView::onBufferTimer() {
    // Cleared before the request, so that a later submit finds no finished timer to invalidate.
    m_bufferTimer.reset();
    auto app = m_appDelegate.lock();
    if (!app)
        return;
    const std::string text = m_myPhoneNumber ? m_myPhoneNumber->text() : std::string();
    app->verifyPhoneStep1(JestoAppDelegate::stripPhoneNumber(text));
}

void VerifyPhoneView::showActivityView() {
    // A repeated submit would otherwise stack a second indicator on the first.
    if (m_activityView)
        m_activityView->removeFromSuperview();
    m_activityView = ActivityIndicatorView::initWithActivityIndicatorStyle(ActivityIndicatorStyle::Gray);
    m_activityView->setFrame(kActivityFrame);
    view()->addSubview(m_activityView);
    m_activityView->startAnimating();
}

void VerifyPhoneView::removeActivityView() {
    if (m_activityView)
        m_activityView->removeFromSuperview();
}

// --- step 2

void VerifyPhoneView::showStep2View() {
    // The PIN has to be set before this call, since the label is filled here once and does not
    // follow later changes; without a PIN it is blank. The panel is added before step 1 is hidden,
    // and setStepOneShown leaves it out by comparing pointers.
    removeActivityView();
    resignKeyboard();
    if (m_viewStep2)
        view()->addSubview(m_viewStep2);
    setStepOneShown(false);
    if (m_pinLabel)
        m_pinLabel->setText(m_pin.value_or(""));
    addBackBtn();
    // One poll at a time, whatever brought step 2 up again.
    if (m_timer)
        m_timer->invalidate();
    std::weak_ptr<VerifyPhoneView> weak = self();
    m_timer = RunLoop::main().addTimer(
        kPollInterval, true,
        [weak](Timer&) {
            if (auto s = weak.lock())
                s->onTimer();
        },
        true);
}

// Step 2 covers step 1 whole: step 1's views are put away meanwhile, so that
// nothing under the cover counts as shown.
void VerifyPhoneView::setStepOneShown(bool shown) {
    if (!shown) {
        m_putAway.clear();
        // Only direct subviews that are visible now are hidden and recorded. One that was already
        // hidden is left out, so going back does not reveal it.
        for (auto& v : view()->subviews())
            if (v != m_viewStep2 && v != m_activityView && !v->isHidden()) {
                v->setHidden(true);
                m_putAway.push_back(v);
            }
        return;
    }
    // The references are weak, so a view destroyed in the meantime is simply skipped.
    for (auto& weak : m_putAway)
        if (auto v = weak.lock())
            v->setHidden(false);
    m_putAway.clear();
}

// Runs on each tick until m_timer is invalidated, either by backBtnPressed or by whoever reaches
// it through timer().
void VerifyPhoneView::onTimer() {
    if (auto app = m_appDelegate.lock())
        app->verifyPhoneStep2(JestoAppDelegate::stripPhoneNumber(m_phone_number.value_or("")));
}

void VerifyPhoneView::addBackBtn() {
    m_navItem2 = NavigationItem::initWithTitle(std::string(APP_TITLE));
    m_backBtn = BarButtonItem::initWithTitle(std::string("back"), BarButtonItemStyle::Plain,
                                             BarButtonItem::action(self(), &VerifyPhoneView::backBtnPressed));
    m_navItem2->setLeftBarButtonItem(m_backBtn);
    if (m_navBar2)
        m_navBar2->setItems({m_navItem2});
}

void VerifyPhoneView::backBtnPressed() {
    resignKeyboard();
    // Leaving the panel must also end the poll, or the delegate would go on being asked about a
    // number the user may be changing. The panel itself stays owned by m_viewStep2 and can be laid
    // over the screen again.
    if (m_timer)
        m_timer->invalidate();
    if (m_viewStep2)
        m_viewStep2->removeFromSuperview();
    setStepOneShown(true);
    m_navItem2 = NavigationItem::initWithTitle(std::string(APP_TITLE));
    if (m_navBar2)
        m_navBar2->setItems({m_navItem2});
}

// --- dialling

void VerifyPhoneView::callForMe() {
    // The model is tested again here because the action can be called without the button, which
    // viewDidLoad removes on other devices.
    if (deviceModel() == "iPhone")
        Application::shared().openURL("tel:" + settings::verifyPhone());
    else
        showAlert("You must be on an iPhone to make this call.", "");
}

}  // namespace jc
