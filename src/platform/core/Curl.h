// libcurl, opened on the first request (see LazyLibrary.h); the first request
// is made after the first frame is on screen.
#pragma once

// Calls go through the interface below, not the header's checking macros.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include <string>

#include "platform/core/LazyLibrary.h"

namespace jc::curl {

#define JC_CURL_FUNCTIONS(X)                                                                                \
    X(curl_global_init) X(curl_easy_init) X(curl_easy_setopt) X(curl_easy_perform) X(curl_easy_getinfo)   \
    X(curl_easy_cleanup) X(curl_easy_reset) X(curl_easy_strerror) X(curl_slist_append) X(curl_slist_free_all) X(curl_url)    \
    X(curl_url_cleanup) X(curl_url_set) X(curl_url_get) X(curl_free)

struct Api {
    JC_CURL_FUNCTIONS(JC_LAZY_MEMBER)
};

// The library with curl_global_init done, or nullptr when it cannot be
// loaded (then loadError() says why).
const Api* api();
const std::string& loadError();

}  // namespace jc::curl
