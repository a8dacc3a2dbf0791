#include "platform/core/Sqlite.h"

namespace jc::sqlite {

namespace {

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

}  // namespace jc::sqlite
