#include "platform/core/Curl.h"

#include <dlfcn.h>

#include "platform/core/Log.h"

namespace jc::curl {

namespace {

struct Loaded {
    Api api{};
    bool ok = false;
    std::string error;
};

template <typename F>
bool bind(void* handle, F& slot, const char* name, std::string& error) {
    slot = reinterpret_cast<F>(dlsym(handle, name));
    if (!slot && error.empty())
        error = std::string("libcurl has no ") + name;
    return slot != nullptr;
}

Loaded load() {
    Loaded l;
    // The library the build was compiled against first, then the usual names
    // of the same interface.
    void* handle = nullptr;
    for (const char* name : {JC_CURL_SONAME, "libcurl.so.4", "libcurl-gnutls.so.4"}) {
        if ((handle = dlopen(name, RTLD_NOW | RTLD_LOCAL)))
            break;
    }
    if (!handle) {
        const char* why = dlerror();
        l.error = std::string("libcurl cannot be loaded: ") + (why ? why : "not found");
        log::debug(l.error);
        return l;
    }
    auto& a = l.api;
    bool ok = bind(handle, a.easy_init, "curl_easy_init", l.error) &
              bind(handle, a.easy_setopt, "curl_easy_setopt", l.error) &
              bind(handle, a.easy_perform, "curl_easy_perform", l.error) &
              bind(handle, a.easy_getinfo, "curl_easy_getinfo", l.error) &
              bind(handle, a.easy_cleanup, "curl_easy_cleanup", l.error) &
              bind(handle, a.easy_strerror, "curl_easy_strerror", l.error) &
              bind(handle, a.slist_append, "curl_slist_append", l.error) &
              bind(handle, a.slist_free_all, "curl_slist_free_all", l.error) &
              bind(handle, a.url, "curl_url", l.error) & bind(handle, a.url_cleanup, "curl_url_cleanup", l.error) &
              bind(handle, a.url_set, "curl_url_set", l.error) & bind(handle, a.url_get, "curl_url_get", l.error) &
              bind(handle, a.free, "curl_free", l.error);
    decltype(&::curl_global_init) globalInit = nullptr;
    ok = bind(handle, globalInit, "curl_global_init", l.error) && ok;
    if (ok && globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        l.error = "libcurl could not be initialised";
        ok = false;
    }
    if (!ok) {
        log::debug(l.error);
        return l;
    }
    l.ok = true;
    return l;
}

const Loaded& loaded() {
    // Made once, by the first thread that asks; the others wait for it.
    static const Loaded l = load();
    return l;
}

}  // namespace

const Api* api() { return loaded().ok ? &loaded().api : nullptr; }

const std::string& loadError() { return loaded().error; }

}  // namespace jc::curl
