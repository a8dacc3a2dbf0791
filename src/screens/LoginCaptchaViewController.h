// The second sign-in screen: shows the captcha image that step 1 named,
// takes the code and sends step 2. Its answer's "result" decides: 1 signs
// the user in (token count stored, the controller switches to the signed-in
// screens), 2 is a wrong token id (back to the first screen), 3 a wrong code
// (a new captcha is fetched); anything else leaves the screen as it is.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

namespace jc {

class JestoAppDelegate;
class LoadImageOperation;
class LoginStep1Operation;
class LoginStep2Operation;

class LoginCaptchaViewController : public ViewController, public AlertViewDelegate {
public:
    // The bundle is always none; the image path and the token id are copied.
    static std::shared_ptr<LoginCaptchaViewController> initWithNibName(std::optional<std::string> nibName,
                                                                       std::nullptr_t bundle,
                                                                       const std::string& imageUrlString,
                                                                       const std::string& tokenID);
    std::string className() const override { return "LoginCaptchaViewController"; }

    void viewDidLoad() override;

    // Fetches API_URL_CAPTCHA_BASE_URL + imageUrlString into the image view
    // (never cached), the image's busy indicator shown meanwhile.
    void loadCaptchaImage();
    // Empties the image view and asks step 1 again for a new captcha.
    void loadAnotherCaptcha();
    void submitPressed();
    void resignKeyboard();
    void loginStep2OperationLoaded(std::shared_ptr<LoginStep2Operation> operation);
    // A new captcha's answer: its image path replaces the old one.
    void loginStep1OperationLoaded(std::shared_ptr<LoginStep1Operation> operation);
    void imageLoaded(std::shared_ptr<LoadImageOperation> operation);
    // Kept in the interface; nothing calls it.
    void successfulLogin() {}

    const std::optional<std::string>& imageUrlString() const { return m_imageUrlString; }
    void setImageUrlString(std::optional<std::string> v) { m_imageUrlString = std::move(v); }
    const std::optional<std::string>& tokenID() const { return m_tokenID; }
    const std::shared_ptr<ImageView>& captchaImageView() const { return m_captchaImageView; }
    void setCaptchaImageView(std::shared_ptr<ImageView> v) { m_captchaImageView = std::move(v); }
    const std::shared_ptr<TextField>& captchaTextField() const { return m_captchaTextField; }
    void setCaptchaTextField(std::shared_ptr<TextField> v) { m_captchaTextField = std::move(v); }
    const std::shared_ptr<ActivityIndicatorView>& activityView() const { return m_activityView; }
    const std::shared_ptr<ActivityIndicatorView>& captchaImageActivityView() const {
        return m_captchaImageActivityView;
    }

protected:
    friend class ViewController;
    LoginCaptchaViewController();

private:
    std::shared_ptr<LoginCaptchaViewController> self() {
        return std::static_pointer_cast<LoginCaptchaViewController>(shared_from_this());
    }
    void showError(const std::string& message);

    std::weak_ptr<JestoAppDelegate> m_appDelegate;
    std::optional<std::string> m_imageUrlString;
    std::optional<std::string> m_tokenID;
    std::shared_ptr<ImageView> m_captchaImageView;
    std::shared_ptr<TextField> m_captchaTextField;
    std::shared_ptr<ActivityIndicatorView> m_activityView;
    std::shared_ptr<ActivityIndicatorView> m_captchaImageActivityView;
};

}  // namespace jc
