// libcurl, loaded when the first request needs it. The library and the chain
// it brings (TLS, Kerberos, LDAP, SSH...) cost a launch about as much as all
// the program's other libraries together, and nothing needs them before the
// first request, which is made after the first frame is on screen.
//
// The functions keep libcurl's own types (taken from its header); the library
// is opened once, with curl_global_init done, and never closed.
#pragma once

#include <curl/curl.h>

#include <string>

namespace jc::curl {

struct Api {
    decltype(&::curl_easy_init) easy_init;
    decltype(&::curl_easy_setopt) easy_setopt;
    decltype(&::curl_easy_perform) easy_perform;
    decltype(&::curl_easy_getinfo) easy_getinfo;
    decltype(&::curl_easy_cleanup) easy_cleanup;
    decltype(&::curl_easy_strerror) easy_strerror;
    decltype(&::curl_slist_append) slist_append;
    decltype(&::curl_slist_free_all) slist_free_all;
    decltype(&::curl_url) url;
    decltype(&::curl_url_cleanup) url_cleanup;
    decltype(&::curl_url_set) url_set;
    decltype(&::curl_url_get) url_get;
    decltype(&::curl_free) free;
};

// The loaded library, or nullptr when it cannot be loaded (then loadError()
// says why; the reason is logged once).
const Api* api();
const std::string& loadError();

}  // namespace jc::curl
