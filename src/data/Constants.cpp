/*
 * Joins the service address from the settings with a fixed path for each endpoint, and makes the
 * busy indicator. Nothing is cached here, so each call asks the settings again. Callers should
 * therefore not assume that two calls give the same address.
 */
#include "data/Constants.h"

#include "platform/core/Settings.h"

namespace jc {

namespace {
// Plain joining with no separator added, so each path must start with a slash.
std::string service(const char* path) { return settings::serviceUrl() + path; }
}  // namespace

std::string SEND_PRANK_API_URL() { return service("/send-prank2.php"); }
std::string GET_PRANK_STATUS_API_URL() { return service("/get-prank-status.php"); }
std::string GET_PRANK_OPTIONS_API_URL() { return service("/get-prank-options-list-iphone.php"); }
std::string GET_NUMBER_OF_FREE_PRANKS_API_URL() { return service("/get-free-pranks-num.php"); }
std::string DEFAULT_NUMBER_OF_PRANKS_URL() { return service("/get-constants-txt.php"); }
std::string CONNECTION_CHECKER_URL() { return service("/connection_checker.php"); }
std::string API_URL_GET_PRANK_HISTORY() { return service("/get-prank-history-iphone.php"); }
std::string API_URL_LOGIN() { return service("/auth-login.php"); }
std::string API_URL_CAPTCHA_BASE_URL() { return service("/"); }
std::string LOGIN_API_URL() { return service("/iPhone/login.php"); }
std::string BUY_TOKENS_API_URL() { return service("/iPhone/buy-tokens.php"); }
std::string VERIFY_PHONE_STEP1_URL() { return service("/verify-phone.php"); }
std::string API_URL_ADD_EMAIL() { return service("/free-tokens-iphone.php"); }
// This and the next two functions return the same address; a change of path may concern all three.
std::string API_URL_RATE() { return service("/listen.php"); }
std::string API_URL_GET_COMMENTS() { return service("/listen.php"); }
std::string API_URL_LISTEN() { return service("/listen.php"); }
std::string SHARE_PRANK_PAGE_API_URL() { return service("/share-page.php"); }
std::string API_URL_IMAGE_CACHE() { return service("/image.php"); }
std::string API_URL_PRANK_IMAGES_BASE_URL() { return service("/images/thumbs/"); }

std::string SKEY() { return settings::skey(); }

// The frame centres it across the 320-point width: 140 + 40 + 140. Each call makes a separate
// view, so keep the pointer to stop or remove it later.
std::shared_ptr<ActivityIndicatorView> Constants::ACTIVITY_VIEW() {
    auto v = ActivityIndicatorView::initWithActivityIndicatorStyle(ActivityIndicatorStyle::Gray);
    v->setFrame(ACTIVITY_VIEW_RECT());
    v->startAnimating();
    return v;
}

}  // namespace jc
