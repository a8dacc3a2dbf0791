/*
 * Takes a captcha image path and a token id through to a signed-in account by a chain of queued
 * operations. Loading the view queues the image fetch; submitting queues step 2, whose handler
 * stores the account and calls login, goes back a screen, or starts a new round of step 1 and
 * image fetch. The queue is reached through the app delegate, held weakly and locked at each use.
 * m_tokenID stays as given at creation, while m_imageUrlString is replaced by each new captcha
 * answer.
 */
#include "screens/LoginCaptchaViewController.h"

#include "app/JestoAppDelegate.h"
#include "data/Constants.h"
#include "data/Database.h"
#include "data/Functions.h"
#include "data/service/LoadImageOperation.h"
#include "data/service/LoginStep1Operation.h"
#include "data/service/LoginStep2Operation.h"
#include "data/service/TextValues.h"
#include "platform/core/Log.h"
#include "platform/ui/NavigationController.h"

namespace jc {

// Both values must be in place before the view loads, because viewDidLoad starts the image request
// from m_imageUrlString.
std::shared_ptr<LoginCaptchaViewController> LoginCaptchaViewController::initWithNibName(
    std::optional<std::string> nibName, std::nullptr_t, const std::string& imageUrlString,
    const std::string& tokenID) {
    auto vc = ViewController::make<LoginCaptchaViewController>(std::move(nibName));
    vc->m_imageUrlString = imageUrlString;
    vc->m_tokenID = tokenID;
    return vc;
}

LoginCaptchaViewController::LoginCaptchaViewController() {
    outlet("captchaImageView", m_captchaImageView);
    outlet("captchaTextField", m_captchaTextField);
    action("submitPressed", &LoginCaptchaViewController::submitPressed);
    action("resignKeyboard", &LoginCaptchaViewController::resignKeyboard);
}

void LoginCaptchaViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    m_appDelegate = JestoAppDelegate::shared();
    // Made before loadCaptchaImage runs, which adds this indicator to the view and hands it to the
    // image operation.
    m_captchaImageActivityView = Functions::getActivityViewInCenterOfView(m_captchaImageView);
    m_activityView = Constants::ACTIVITY_VIEW();
    auto app = m_appDelegate.lock();
    if (app)
        view()->setBackgroundColor(app->BACKGROUND_COLOR());
    setTitle(std::string("Enter Code"));
    loadCaptchaImage();
}

void LoginCaptchaViewController::loadCaptchaImage() {
    view()->addSubview(m_captchaImageActivityView);
    auto app = m_appDelegate.lock();
    auto queue = app ? app->queue() : nullptr;
    if (!queue)
        return;
    // The operation is given the image view and the indicator as well as the handler, so
    // imageLoaded has nothing left to do but log. With no path set, the base address alone is
    // requested.
    auto op = LoadImageOperation::initWithImageUrl(
        API_URL_CAPTCHA_BASE_URL() + m_imageUrlString.value_or(""), m_captchaImageView,
        LoadImageOperation::Handler(self(), &LoginCaptchaViewController::imageLoaded), m_captchaImageActivityView);
    // Set before the operation is queued, since it may start as soon as it is added.
    op->setUse(ImageUse::Captcha);
    queue->addOperation(op);
}

void LoginCaptchaViewController::imageLoaded(std::shared_ptr<LoadImageOperation>) {
    log::debug("Captcha image loaded");
}

void LoginCaptchaViewController::resignKeyboard() {
    if (m_captchaTextField)
        m_captchaTextField->resignFirstResponder();
}

void LoginCaptchaViewController::submitPressed() {
    view()->addSubview(m_activityView);
    auto app = m_appDelegate.lock();
    auto queue = app ? app->queue() : nullptr;
    if (!queue)
        return;
    const std::string code = m_captchaTextField ? m_captchaTextField->text() : std::string();
    // The typed code goes out with the token id this screen was opened with, not with the one now
    // in the account record.
    auto operation = LoginStep2Operation::initWithObj(
        LoginStep2Operation::Handler(self(), &LoginCaptchaViewController::loginStep2OperationLoaded),
        m_tokenID.value_or(""), code);
    if (!operation->urlGetString()) {
        // Text that cannot stand in the request: say so rather than send nothing.
        if (m_activityView)
            m_activityView->removeFromSuperview();
        showError("Invalid captcha code");
        return;
    }
    queue->addOperation(operation);
}

// Takes the indicator off first, so that an answer without a parser also leaves the screen usable
// for another try.
void LoginCaptchaViewController::loginStep2OperationLoaded(std::shared_ptr<LoginStep2Operation> operation) {
    if (m_activityView)
        m_activityView->removeFromSuperview();
    auto parser = operation ? operation->myXmlParser() : nullptr;
    if (!parser)
        return;
    const int32_t result = intValue(parser->getValueForKey("result"));
    const int32_t tokens = intValue(parser->getValueForKey("tokens"));
    auto app = m_appDelegate.lock();
    switch (result) {
        case 1: {
            if (!app)
                return;
            // Where there is no account record yet, a new one is handed to the delegate before the
            // token id and count are filled in.
            auto user = app->myUserDetails();
            if (!user) {
                user = std::make_shared<UserDetails>();
                app->setMyUserDetails(user);
            }
            // The token id is the one this sign-in was made with, even should
            // the first screen have taken another since.
            user->setTokenid(m_tokenID);
            user->setNum_tokens(tokens);
            // A sign-in the store did not take would be gone at the next
            // launch: say so rather than look signed in.
            if (!Database::setUserDetails(app->database(), user)) {
                showError("The sign-in could not be saved");
                break;
            }
            // Reached only once the store has taken the record. When the write fails, the break
            // above keeps the user on this screen, although the record in memory already has the
            // new token id and count.
            app->login();
            break;
        }
        case 2:
            // The token id cannot be changed on this screen, so the user is sent back to the one
            // where it is typed.
            showError("Wrong token id");
            if (auto nav = navigationController())
                nav->popViewControllerAnimated(true);
            break;
        case 3:
            showError("Incorrect Captcha");
            // Clears the picture and fetches a new one; the text field keeps the code that was
            // typed.
            loadAnotherCaptcha();
            break;
        default:
            break;
    }
}

void LoginCaptchaViewController::showError(const std::string& message) {
    AlertView::initWithTitle(std::string("Error"), message, std::weak_ptr<AlertViewDelegate>(self()),
                             std::string("OK"))
        ->show();
}

void LoginCaptchaViewController::loadAnotherCaptcha() {
    // Emptied at once, so that the user does not go on reading the old code while the new captcha
    // is on its way.
    if (m_captchaImageView)
        m_captchaImageView->setImage(nullptr);
    view()->addSubview(m_captchaImageActivityView);
    auto app = m_appDelegate.lock();
    auto queue = app ? app->queue() : nullptr;
    if (!queue)
        return;
    // No check of app is needed here: a queue that is not null can only have come from a locked
    // delegate.
    auto user = app->myUserDetails();
    const std::string tokenid = user ? user->tokenid().value_or("") : std::string();
    queue->addOperation(LoginStep1Operation::initWithObj(
        LoginStep1Operation::Handler(self(), &LoginCaptchaViewController::loginStep1OperationLoaded), tokenid));
}

void LoginCaptchaViewController::loginStep1OperationLoaded(std::shared_ptr<LoginStep1Operation> operation) {
    if (m_captchaImageActivityView)
        m_captchaImageActivityView->removeFromSuperview();
    std::string captchasrc;
    if (auto parser = operation ? operation->myXmlParser() : nullptr) {
        log::debug("login: " + parser->getValueForKey("login"));
        captchasrc = parser->getValueForKey("captchasrc");
    }
    // Replaced even when the answer had no parser: the path is then empty, and the refused
    // captcha's image is not fetched again.
    m_imageUrlString = captchasrc;
    // Puts back the indicator that was removed above, now for the image fetch instead of step 1.
    loadCaptchaImage();
}

}  // namespace jc
