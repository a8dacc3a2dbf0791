// Own-number verification. Made by the application controller at launch from
// the interface file "VerifyPhoneView"; never placed in the window. The
// controller hands it the step-1 answer (setPin), moves it to step 2 and
// stops its step-2 poll (timer) when the number is verified.
#pragma once

#include "platform/core/RunLoop.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"

namespace jc {

class VerifyPhoneView : public ViewController {
public:
    static std::shared_ptr<VerifyPhoneView> initWithNibName(std::optional<std::string> nibName) {
        return ViewController::make<VerifyPhoneView>(std::move(nibName));
    }
    std::string className() const override { return "VerifyPhoneView"; }

    const std::optional<std::string>& pin() const { return m_pin; }
    void setPin(std::optional<std::string> pin) { m_pin = std::move(pin); }
    const std::shared_ptr<Timer>& timer() const { return m_timer; }
    void setTimer(std::shared_ptr<Timer> timer) { m_timer = std::move(timer); }
    const std::optional<std::string>& phone_number() const { return m_phone_number; }
    void setPhone_number(std::optional<std::string> v) { m_phone_number = std::move(v); }

    // Lays the step-2 panel over the screen with the PIN.
    void showStep2View();
    void removeActivityView();

    const std::shared_ptr<TextField>& myPhoneNumber() const { return m_myPhoneNumber; }
    const std::shared_ptr<View>& viewStep2() const { return m_viewStep2; }
    const std::shared_ptr<Label>& pinLabel() const { return m_pinLabel; }

protected:
    friend class ViewController;
    VerifyPhoneView();

private:
    std::shared_ptr<TextField> m_myPhoneNumber;
    std::shared_ptr<View> m_viewStep2;
    std::shared_ptr<Label> m_pinLabel;
    std::shared_ptr<TextView> m_step2Message;
    std::shared_ptr<Button> m_callButton;
    std::shared_ptr<ActivityIndicatorView> m_activityView;
    std::optional<std::string> m_phone_number{std::string()};
    std::optional<std::string> m_pin;
    std::shared_ptr<Timer> m_timer;
};

}  // namespace jc
