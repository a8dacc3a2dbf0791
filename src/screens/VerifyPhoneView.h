// Own-number verification. Made by the application controller at launch from
// the interface file "VerifyPhoneView"; never placed in the window. The user
// submits a number; the controller's step 1 answers with a PIN (setPin), and
// showStep2View lays the PIN panel over the screen and polls step 2 every
// 8 s through the controller until the number is verified (the controller
// then stops `timer`) or the user goes back. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/LiveNumberFormatter.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"

namespace jc {

class JestoAppDelegate;

class VerifyPhoneView : public ViewController {
public:
    static constexpr double kPollInterval = 8.0;

    static std::shared_ptr<VerifyPhoneView> initWithNibName(std::optional<std::string> nibName) {
        return ViewController::make<VerifyPhoneView>(std::move(nibName));
    }
    std::string className() const override { return "VerifyPhoneView"; }

    void viewDidLoad() override;

    const std::optional<std::string>& pin() const { return m_pin; }
    void setPin(std::optional<std::string> pin) { m_pin = std::move(pin); }
    const std::shared_ptr<Timer>& timer() const { return m_timer; }
    void setTimer(std::shared_ptr<Timer> timer) { m_timer = std::move(timer); }
    const std::optional<std::string>& phone_number() const { return m_phone_number; }
    void setPhone_number(std::optional<std::string> v) { m_phone_number = std::move(v); }

    // Actions of the interface file.
    void submitPhoneNumber();
    void callForMe();
    void textfieldEntered(const std::shared_ptr<View>& sender);
    void textfieldExited(const std::shared_ptr<View>& sender);

    // Lays the step-2 panel over the screen with the PIN and starts the poll.
    void showStep2View();
    void showActivityView();
    void removeActivityView();
    void resignKeyboard();
    void addDoneBtn();
    void doneBtnPressed();
    void addBackBtn();
    void backBtnPressed();
    void onBufferTimer();
    void onTimer();
    void OnTimerFormatPhoneNumber();
    // Formats the current field in place.
    void formatAsUSPhoneNumber();
    // 10 characters, or 11 beginning with "1"; no digit test.
    static bool phoneNumberValid(const std::string& stripped);
    void restoreNavBar();

    // The device's model name the screen goes by; replaceable (tests).
    static void setDeviceModelForTests(std::optional<std::string> model);
    static std::string deviceModel();

    const std::shared_ptr<TextField>& myPhoneNumber() const { return m_myPhoneNumber; }
    const std::shared_ptr<View>& viewStep2() const { return m_viewStep2; }
    const std::shared_ptr<Label>& pinLabel() const { return m_pinLabel; }
    const std::shared_ptr<Button>& callButton() const { return m_callButton; }
    const std::shared_ptr<NavigationBar>& navBar() const { return m_navBar; }
    const std::shared_ptr<NavigationBar>& navBar2() const { return m_navBar2; }
    const std::shared_ptr<ActivityIndicatorView>& activityView() const { return m_activityView; }
    bool isFormatting() const { return m_numberFormatTimer.isRunning(); }

protected:
    friend class ViewController;
    VerifyPhoneView();

private:
    void setStepOneShown(bool shown);
    std::shared_ptr<VerifyPhoneView> self() {
        return std::static_pointer_cast<VerifyPhoneView>(shared_from_this());
    }
    std::shared_ptr<NavigationBar> makeTitleBar();
    void showAlert(const std::string& title, const std::string& message);

    std::shared_ptr<TextField> m_myPhoneNumber;
    std::shared_ptr<View> m_viewStep2;
    std::vector<std::weak_ptr<View>> m_putAway;  // step 1's views, hidden while step 2 covers them
    std::shared_ptr<Label> m_pinLabel;
    std::shared_ptr<TextView> m_step2Message;
    std::shared_ptr<Button> m_callButton;
    std::weak_ptr<JestoAppDelegate> m_appDelegate;
    std::shared_ptr<NavigationBar> m_navBar;
    std::shared_ptr<NavigationItem> m_navItem;
    std::shared_ptr<NavigationBar> m_navBar2;
    std::shared_ptr<NavigationItem> m_navItem2;
    std::shared_ptr<BarButtonItem> m_doneBtn;
    std::shared_ptr<BarButtonItem> m_backBtn;
    std::shared_ptr<ActivityIndicatorView> m_activityView;
    std::optional<std::string> m_phone_number{std::string()};
    std::optional<std::string> m_pin;
    std::shared_ptr<Timer> m_timer;
    LiveNumberFormatter m_numberFormatTimer;
    std::shared_ptr<Timer> m_bufferTimer;
    std::shared_ptr<TextField> m_currentTextfield;
};

}  // namespace jc
