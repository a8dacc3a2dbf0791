/*
 * Tries each library name in turn until one loads and has every requested symbol. Each failed
 * attempt overwrites the error text, so the caller and the log get the reason of the last one.
 */
#include "platform/core/LazyLibrary.h"

#include <dlfcn.h>

#include "platform/core/Log.h"

namespace jc::lazy {

bool open(const char* what, std::initializer_list<const char*> files, std::initializer_list<Symbol> symbols,
          std::string& error) {
    error.clear();
    for (const char* file : files) {
        void* handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = dlerror();
            error = std::string(what) + " cannot be loaded: " + (why ? why : file);
            continue;
        }
        bool all = true;
        // A failed lookup can leave earlier slots filled from this library; the next one that
        // loads writes them again from the first symbol.
        for (const auto& s : symbols) {
            *s.slot = dlsym(handle, s.name);
            if (!*s.slot) {
                error = std::string(what) + " (" + file + ") has no " + s.name;
                all = false;
                break;
            }
        }
        if (all) {
            error.clear();
            return true;
        }
        // The handle stays open: a library once loaded is never unloaded.
    }
    if (error.empty())
        error = std::string(what) + " cannot be loaded";
    log::debug(error);
    return false;
}

}  // namespace jc::lazy
