/*
 * Keeps one lazily loaded table of SQLite functions for the whole program and opens connections
 * through it, giving each opened one a busy timeout.
 */
#include "platform/core/Sqlite.h"

#include "platform/core/Settings.h"

namespace jc::sqlite {

namespace {

// A function-local static is initialised once even if several threads arrive together; api() and
// loadError() read the same object.
const lazy::Loaded<Api>& loaded() {
    static const lazy::Loaded<Api> l([](Api& api, std::string& error) {
        return lazy::open("SQLite", {JC_SQLITE_SONAME, "libsqlite3.so.0"}, {JC_SQLITE_FUNCTIONS(JC_LAZY_SYMBOL)},
                          error);
    });
    return l;
}

}  // namespace

const Api* api() { return loaded().api(); }
const std::string& loadError() { return loaded().error(); }

int open(const std::string& path, sqlite3** db, int flags) {
    *db = nullptr;
    const Api* a = api();
    if (!a)
        return SQLITE_ERROR;
    int rc = a->sqlite3_open_v2(path.c_str(), db, flags, nullptr);
    if (rc == SQLITE_OK)
        a->sqlite3_busy_timeout(*db, settings::storeBusyTimeoutMilliseconds());
    return rc;
}

}  // namespace jc::sqlite
