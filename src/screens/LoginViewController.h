// The first sign-in screen: the user types a token id and submits it; the
// service's answer names a captcha image, and the captcha screen is pushed
// with it whatever the answer says. Pushed by the calling screen's "Login"
// item, made from the interface file "LoginViewController".
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

namespace jc {

class JestoAppDelegate;
class LoginStep1Operation;

class LoginViewController : public ViewController {
public:
    static std::shared_ptr<LoginViewController> initWithNibName(std::optional<std::string> nibName) {
        return ViewController::make<LoginViewController>(std::move(nibName));
    }
    std::string className() const override { return "LoginViewController"; }

    void viewDidLoad() override;

    // Sends sign-in step 1 with the field's text as typed (an empty one too);
    // the account record takes that text as its token id in memory only.
    void submitPressed();
    void loginStep1OperationLoaded(std::shared_ptr<LoginStep1Operation> operation);

    const std::shared_ptr<TextField>& tokenIDTextField() const { return m_tokenIDTextField; }
    void setTokenIDTextField(std::shared_ptr<TextField> v) { m_tokenIDTextField = std::move(v); }
    const std::shared_ptr<ActivityIndicatorView>& activityView() const { return m_activityView; }
    const std::optional<std::string>& tokenID() const { return m_tokenID; }

protected:
    friend class ViewController;
    LoginViewController();

private:
    std::shared_ptr<LoginViewController> self() {
        return std::static_pointer_cast<LoginViewController>(shared_from_this());
    }

    std::weak_ptr<JestoAppDelegate> m_appDelegate;
    std::shared_ptr<TextField> m_tokenIDTextField;
    std::shared_ptr<ActivityIndicatorView> m_activityView;
    std::optional<std::string> m_tokenID;
};

}  // namespace jc
