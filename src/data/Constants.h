// The service endpoints, the service key and the fixed values of the program.
// Endpoints are built from the service address of the settings each time they
// are asked for, so a run pointed at another service (environment) sees it.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Geometry.h"

namespace jc {

std::string SEND_PRANK_API_URL();
std::string GET_PRANK_STATUS_API_URL();
std::string GET_PRANK_OPTIONS_API_URL();
std::string GET_NUMBER_OF_FREE_PRANKS_API_URL();
std::string DEFAULT_NUMBER_OF_PRANKS_URL();
std::string CONNECTION_CHECKER_URL();
std::string API_URL_GET_PRANK_HISTORY();
std::string API_URL_LOGIN();
// The service's root address, ending in "/".
std::string API_URL_CAPTCHA_BASE_URL();
std::string LOGIN_API_URL();
std::string BUY_TOKENS_API_URL();
std::string VERIFY_PHONE_STEP1_URL();
std::string API_URL_ADD_EMAIL();
std::string API_URL_RATE();
std::string API_URL_GET_COMMENTS();
std::string API_URL_LISTEN();
std::string SHARE_PRANK_PAGE_API_URL();
std::string API_URL_IMAGE_CACHE();
std::string API_URL_PRANK_IMAGES_BASE_URL();

// The 16-digit service key mixed into request verifiers. Never log it.
std::string SKEY();

inline constexpr const char APP_TITLE[] = "JESTOCALL";
inline constexpr int SCREEN_WIDTH = 320;

class Constants {
public:
    static Rect ACTIVITY_VIEW_RECT() { return {140, 160, 40, 40}; }
    // A new grey busy indicator, already spinning, in no view yet; the caller owns it.
    static std::shared_ptr<ActivityIndicatorView> ACTIVITY_VIEW();
};

}  // namespace jc
