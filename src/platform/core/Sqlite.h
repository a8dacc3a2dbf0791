// SQLite, opened the first time a store is opened (see LazyLibrary.h).
#pragma once

#include <sqlite3.h>

#include <string>

#include "platform/core/LazyLibrary.h"

namespace jc::sqlite {

#define JC_SQLITE_FUNCTIONS(X)                                                                                \
    X(sqlite3_open) X(sqlite3_open_v2) X(sqlite3_close) X(sqlite3_errmsg) X(sqlite3_exec)                    \
    X(sqlite3_get_autocommit) X(sqlite3_prepare_v2) X(sqlite3_finalize) X(sqlite3_step) X(sqlite3_reset)      \
    X(sqlite3_clear_bindings) X(sqlite3_bind_text) X(sqlite3_bind_null) X(sqlite3_bind_int64)                 \
    X(sqlite3_bind_double) X(sqlite3_column_text) X(sqlite3_column_bytes) X(sqlite3_column_int)               \
    X(sqlite3_column_int64) X(sqlite3_column_double) X(sqlite3_busy_timeout) X(sqlite3_errcode)

struct Api {
    JC_SQLITE_FUNCTIONS(JC_LAZY_MEMBER)
};

// The library, or nullptr when it cannot be loaded (then loadError() says why).
const Api* api();
const std::string& loadError();

// Opens a connection as sqlite3_open_v2 does (the result code, and a handle
// to close even on failure), waiting up to settings::storeBusyTimeout...()
// for another connection's lock before a statement gives up as busy.
// SQLITE_ERROR with no handle when the library cannot be loaded.
int open(const std::string& path, sqlite3** db, int flags);

}  // namespace jc::sqlite
