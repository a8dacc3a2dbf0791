/*
 * Sends the typed token id as sign-in step 1 and opens the captcha screen with the image path from
 * the answer. submitPressed checks the text, remembers it in m_tokenID and queues the operation;
 * loginStep1OperationLoaded then passes that remembered text on, so what the field holds by then
 * does not matter.
 */
#include "screens/LoginViewController.h"

#include "app/JestoAppDelegate.h"
#include "data/Constants.h"
#include "data/service/LoginStep1Operation.h"
#include "platform/core/Log.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "screens/LoginCaptchaViewController.h"

namespace jc {

LoginViewController::LoginViewController() {
    outlet("tokenIDTextField", m_tokenIDTextField);
    action("submitPressed", &LoginViewController::submitPressed);
}

void LoginViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle(std::string("Login"));
    m_appDelegate = JestoAppDelegate::shared();
    m_activityView = Constants::ACTIVITY_VIEW();
    if (auto app = m_appDelegate.lock())
        view()->setBackgroundColor(app->BACKGROUND_COLOR());
}

void LoginViewController::submitPressed() {
    const std::string text = m_tokenIDTextField ? m_tokenIDTextField->text() : std::string();
    if (m_tokenIDTextField)
        m_tokenIDTextField->resignFirstResponder();
    auto app = m_appDelegate.lock();
    if (!app)
        return;
    // Built before anything on the screen or in the account changes, so that refused text leaves
    // the indicator, m_tokenID and the account record untouched.
    auto operation = LoginStep1Operation::initWithObj(
        LoginStep1Operation::Handler(self(), &LoginViewController::loginStep1OperationLoaded), text);
    if (!operation->urlGetString()) {
        // Text that cannot stand in the request: say so rather than send nothing.
        AlertView::initWithTitle(std::string("Error"), std::string("Invalid token id"), {}, std::string("OK"))
            ->show();
        return;
    }
    view()->addSubview(m_activityView);
    // Kept apart from the account record, which may not exist yet; the captcha screen gets its
    // token id from here.
    m_tokenID = text;
    // Only in memory: the store is written once step 2 signs the user in.
    if (auto user = app->myUserDetails())
        user->setTokenid(text);
    if (auto queue = app->queue())
        queue->addOperation(operation);
}

void LoginViewController::loginStep1OperationLoaded(std::shared_ptr<LoginStep1Operation> operation) {
    if (m_activityView)
        m_activityView->removeFromSuperview();
    // Stays empty when the answer has no parser, and the captcha screen then starts without an
    // image path.
    std::string captchasrc;
    if (auto parser = operation ? operation->myXmlParser() : nullptr) {
        log::debug("login: " + parser->getValueForKey("login"));
        captchasrc = parser->getValueForKey("captchasrc");
    }
    // No error path: whatever the answer, the captcha screen opens; it
    // belongs to the stack from here on.
    auto captcha = LoginCaptchaViewController::initWithNibName(std::string("LoginCaptchaViewController"), nullptr,
                                                               captchasrc, m_tokenID.value_or(""));
    if (auto nav = navigationController())
        nav->pushViewController(captcha, true);
}

}  // namespace jc
