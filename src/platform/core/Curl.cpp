/*
 * Loads libcurl once and runs its global initialisation before any caller can get the function
 * table; both accessors share that single result.
 */
#include "platform/core/Curl.h"

#include "platform/core/Log.h"

namespace jc::curl {

namespace {

const lazy::Loaded<Api>& loaded() {
    static const lazy::Loaded<Api> l([](Api& api, std::string& error) {
        if (!lazy::open("libcurl", {JC_CURL_SONAME, "libcurl.so.4", "libcurl-gnutls.so.4"},
                        {JC_CURL_FUNCTIONS(JC_LAZY_SYMBOL)}, error))
            return false;
        // Returning false here makes api() give null although every symbol was found.
        if (api.curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            error = "libcurl could not be initialised";
            log::debug(error);
            return false;
        }
        return true;
    });
    return l;
}

}  // namespace

const Api* api() { return loaded().api(); }
const std::string& loadError() { return loaded().error(); }

}  // namespace jc::curl
