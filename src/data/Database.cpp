#include "data/Database.h"

#include <ctime>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/core/Sqlite.h"

namespace jc {

namespace {

constexpr const char* kStoreFile = "jesto.sqlite";

// The library's functions. Only called with a handle or statement that
// exists, which means the library was loaded to make it.
const sqlite::Api& sq() { return *sqlite::api(); }

std::string errorText(sqlite3* h) { return h ? sq().sqlite3_errmsg(h) : "database is not open"; }

void logPrepareFailure(sqlite3* h) {
    log::debug("Error: failed to prepare statement with message '" + errorText(h) + "'.");
}

void logSaveFailure(sqlite3* h) { log::debug("Error: failed to save priority with message '" + errorText(h) + "'."); }

// One prepared statement, finalized when it goes. Given no handle it is
// simply not prepared.
class Statement {
public:
    Statement(sqlite3* h, const char* sql) {
        if (h && sq().sqlite3_prepare_v2(h, sql, -1, &m_stmt, nullptr) != SQLITE_OK) {
            sq().sqlite3_finalize(m_stmt);
            m_stmt = nullptr;
        }
    }
    ~Statement() {
        if (m_stmt)
            sq().sqlite3_finalize(m_stmt);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    explicit operator bool() const { return m_stmt != nullptr; }
    bool nextRow() { return step() == SQLITE_ROW; }
    bool runToCompletion() { return step() == SQLITE_DONE; }
    int step() { return m_stmt ? sq().sqlite3_step(m_stmt) : SQLITE_MISUSE; }
    void reset() {
        if (!m_stmt)
            return;
        sq().sqlite3_reset(m_stmt);
        sq().sqlite3_clear_bindings(m_stmt);
    }

    void bind(int i, const std::optional<std::string>& text) {
        if (!m_stmt)
            return;
        if (text)
            sq().sqlite3_bind_text(m_stmt, i, text->data(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
        else
            sq().sqlite3_bind_null(m_stmt, i);
    }
    void bind(int i, int64_t n) {
        if (m_stmt)
            sq().sqlite3_bind_int64(m_stmt, i, n);
    }
    void bind(int i, double d) {
        if (m_stmt)
            sq().sqlite3_bind_double(m_stmt, i, d);
    }

    // A NULL text reads as the empty text, a NULL number as 0.
    std::string text(int i) const {
        if (!m_stmt)
            return {};
        auto* t = reinterpret_cast<const char*>(sq().sqlite3_column_text(m_stmt, i));
        return t ? std::string(t, static_cast<size_t>(sq().sqlite3_column_bytes(m_stmt, i))) : std::string();
    }
    int32_t int32(int i) const { return m_stmt ? sq().sqlite3_column_int(m_stmt, i) : 0; }
    int64_t int64(int i) const { return m_stmt ? sq().sqlite3_column_int64(m_stmt, i) : 0; }
    double real(int i) const { return m_stmt ? sq().sqlite3_column_double(m_stmt, i) : 0; }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

// Prepare, bind, step once to completion, finalize; the failure logged.
template <typename Bind>
bool write(sqlite3* h, const char* sql, Bind bind) {
    Statement st(h, sql);
    if (!st) {
        logPrepareFailure(h);
        return false;
    }
    bind(st);
    if (!st.runToCompletion()) {
        logSaveFailure(h);
        return false;
    }
    return true;
}

bool write(sqlite3* h, const char* sql) {
    return write(h, sql, [](Statement&) {});
}

std::shared_ptr<PrankOption> optionTexts(const Statement& st) {
    auto o = PrankOption::create();
    o->setTitle(st.text(1));
    o->setLink(st.text(2));
    o->setImagePath(st.text(3));
    o->setShortname(st.text(4));
    o->setCatname(st.text(5));
    return o;
}

// What a look at a store file finds. Only a file that plainly is no store of
// ours is Broken; one that cannot be looked at now (busy, unreadable) is left
// alone.
enum class StoreCondition { Sound, Broken, Unknown };

bool brokenCode(int rc) {
    rc &= 0xff;  // the primary code of an extended one
    return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT || rc == SQLITE_ERROR || rc == SQLITE_FORMAT;
}

// Every table and column the statements name, and SQLite's own check of
// the file's structure.
StoreCondition examine(const std::string& path, std::string& why) {
    if (!sqlite::api())
        return StoreCondition::Unknown;
    sqlite3* db = nullptr;
    // Read and write, as the launch opens it: SQLite then plays back a journal
    // that a program cut short left behind, instead of refusing to read.
    int rc = sqlite::open(path, &db, SQLITE_OPEN_READWRITE);
    StoreCondition condition = StoreCondition::Sound;
    auto verdict = [&](int code) {
        why = db ? sq().sqlite3_errmsg(db) : "cannot be opened";
        condition = brokenCode(code) ? StoreCondition::Broken : StoreCondition::Unknown;
    };
    if (rc != SQLITE_OK) {
        verdict(rc);
    } else {
        for (const char* sql : {"PRAGMA quick_check",
                                "SELECT pk, user_has_accepted_terms, phone_number, verified, pin, tokenid, "
                                "num_tokens, email FROM jesto LIMIT 1",
                                "SELECT title, link, imagePath, shortname, catname, timestamp, count, rating "
                                "FROM prankOptions LIMIT 1",
                                "SELECT id, eid FROM prankOptionsEID LIMIT 1"}) {
            sqlite3_stmt* st = nullptr;
            rc = sq().sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
            if (rc != SQLITE_OK) {
                verdict(rc);
                sq().sqlite3_finalize(st);
                break;
            }
            rc = sq().sqlite3_step(st);
            if (rc == SQLITE_ROW && std::string_view(sql).starts_with("PRAGMA")) {
                auto* text = reinterpret_cast<const char*>(sq().sqlite3_column_text(st, 0));
                if (!text || std::string_view(text) != "ok") {
                    why = text ? text : "the structure check failed";
                    condition = StoreCondition::Broken;
                }
            } else if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
                verdict(rc);
            }
            sq().sqlite3_finalize(st);
            if (condition != StoreCondition::Sound)
                break;
        }
    }
    sq().sqlite3_close(db);
    return condition;
}

// The file and its journals renamed to NAME.broken-<UTC time>[-n]; never deleted.
bool moveAside(const std::string& target, std::string& aside) {
    namespace fs = std::filesystem;
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    aside = target + ".broken-" + stamp;
    std::error_code ec;
    for (int n = 2; fs::exists(aside, ec); ++n)
        aside = target + ".broken-" + stamp + "-" + std::to_string(n);
    fs::rename(target, aside, ec);
    if (ec)
        return false;
    // A journal left beside the old file must not be played into the new one.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        std::error_code ignored;
        if (fs::exists(target + suffix, ignored))
            fs::rename(target + suffix, aside + suffix, ignored);
    }
    return true;
}

}  // namespace

void Database::createdEditableCopyOfDatabaseIfNeeded(const std::string& fileName) {
    log::debug("Creating database");
    const std::string target = files::join(files::documentsDir(), fileName);
    if (files::exists(target)) {
        // A file that is no readable store of ours would otherwise be kept for
        // good: every launch would ask for the terms again and save nothing.
        std::string why;
        if (examine(target, why) != StoreCondition::Broken)
            return;
        std::string aside;
        if (!moveAside(target, aside)) {
            log::debug("The store " + fileName + " cannot be read (" + why + ") nor moved aside");
            return;
        }
        log::debug("The store " + fileName + " cannot be read (" + why + "); moved aside as " +
                   std::filesystem::path(aside).filename().string() + ", the shipped store is put in its place");
    }
    // Copied beside the target and renamed into place: a copy cut short must
    // not pass for the store at the next launch.
    namespace fs = std::filesystem;
    const std::string source = files::join(files::resourcesDir(), fileName);
    const std::string partial = target + ".partial";
    std::error_code ec;
    fs::copy_file(source, partial, fs::copy_options::overwrite_existing, ec);
    // The copy takes the shipped file's mode; an installed read-only resource
    // must still give a store the program can write.
    if (!ec)
        fs::permissions(partial, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
    if (!ec)
        fs::rename(partial, target, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(partial, ignored);
        log::debug("Failed to create writable database file with message '" + ec.message() + "'.");
    }
}

Database::Handle Database::initializedDatabase(Handle) {
    const std::string path = files::join(files::documentsDir(), kStoreFile);
    if (!sqlite::api()) {
        log::debug("Failed to open database with message '" + sqlite::loadError() + "'.");
        return nullptr;
    }
    sqlite3* db = nullptr;
    // Never create the file here: an empty store made when the shipped copy
    // failed would stop every later launch from copying the real one.
    if (sqlite::open(path, &db, SQLITE_OPEN_READWRITE) != SQLITE_OK) {
        const std::string message = db ? sq().sqlite3_errmsg(db) : "out of memory";
        sq().sqlite3_close(db);
        log::debug("Failed to open database with message '" + message + "'.");
        return nullptr;
    }
    return db;
}

bool Database::initializeLocalVariablesFromDatabase(Handle h) {
    Statement st(h, "SELECT user_has_accepted_terms FROM jesto");
    bool accepted = false;
    while (st && st.nextRow())
        accepted = st.int32(0) != 0;
    return accepted;
}

void Database::setUserHasAcceptedTermsTrue(Handle h) {
    write(h, "UPDATE jesto SET user_has_accepted_terms = 1 WHERE pk=1");
}

void Database::setPhoneNumber(Handle h, const std::optional<std::string>& phone) {
    write(h, "UPDATE jesto SET phone_number = ? WHERE pk=1", [&](Statement& st) { st.bind(1, phone); });
}

void Database::setVerified(Handle h) { write(h, "UPDATE jesto SET verified = 1 WHERE pk=1"); }

void Database::setPin(Handle h, int32_t pin) {
    write(h, "UPDATE jesto SET pin = ? WHERE pk=1", [&](Statement& st) { st.bind(1, int64_t{pin}); });
}

bool Database::setUserDetails(Handle h, const std::shared_ptr<UserDetails>& u) {
    if (!u)
        return false;
    return write(h,
                 "UPDATE jesto SET user_has_accepted_terms = ?, phone_number = ?, verified = ?, pin = ?, "
                 "tokenid = ?, num_tokens = ?, email = ? WHERE pk=1",
                 [&](Statement& st) {
                     st.bind(1, int64_t{u->user_has_accepted_terms() ? 1 : 0});
                     st.bind(2, u->phone_number());
                     st.bind(3, int64_t{u->verified() ? 1 : 0});
                     st.bind(4, int64_t{u->pin()});
                     st.bind(5, u->tokenid());
                     st.bind(6, int64_t{u->num_tokens()});
                     st.bind(7, u->email());
                 });
}

std::shared_ptr<UserDetails> Database::getUserDetails(Handle h) {
    auto u = UserDetails::create();
    Statement st(h, "SELECT * FROM jesto WHERE pk = 1");
    while (st && st.nextRow()) {
        u->setUser_has_accepted_terms(st.int32(1) != 0);
        u->setPhone_number(st.text(2));
        u->setVerified(st.int32(3) != 0);
        u->setPin(st.int32(4));
        u->setTokenid(st.text(5));
        u->setNum_tokens(st.int32(6));
        u->setEmail(st.text(7));
    }
    return u;
}

std::vector<std::shared_ptr<PrankOption>> Database::getPrankOptions(Handle h) {
    std::vector<std::shared_ptr<PrankOption>> options;
    Statement st(h, "SELECT * FROM prankOptions");
    while (st && st.nextRow())
        options.push_back(optionTexts(st));
    return options;
}

bool Database::setPrankOptions(Handle h, const std::vector<std::shared_ptr<PrankOption>>& prankOptions) {
    if (prankOptions.empty())
        return true;
    // Both statements are prepared once for the whole list.
    Statement lookup(h, "SELECT 1 FROM prankOptions WHERE shortname = ? LIMIT 1");
    if (!lookup) {
        logPrepareFailure(h);
        return false;
    }
    Statement insert(h,
                     "INSERT INTO prankOptions (title, link, imagePath, shortname, catname, timestamp, count, rating) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    if (!insert) {
        logPrepareFailure(h);
        return false;
    }
    // One transaction for the batch, so the file is synced once, not per option.
    // A failure still commits the options added before it.
    const bool inTransaction = sq().sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    bool ok = true;
    for (const auto& o : prankOptions) {
        if (!o)
            continue;
        // Looked up after the previous option went in, so a repeated short
        // name within the list adds one row.
        lookup.reset();
        lookup.bind(1, o->shortname());
        const int found = lookup.step();
        if (found == SQLITE_ROW)
            continue;
        if (found != SQLITE_DONE) {
            logSaveFailure(h);
            ok = false;
            break;
        }
        insert.reset();
        insert.bind(1, o->title());
        insert.bind(2, o->link());
        insert.bind(3, o->imagePath());
        insert.bind(4, o->shortname());
        insert.bind(5, o->catname());
        insert.bind(6, int64_t{o->timestamp()});
        insert.bind(7, int64_t{o->count()});
        insert.bind(8, static_cast<double>(o->rating()));
        if (!insert.runToCompletion()) {
            logSaveFailure(h);
            ok = false;
            break;
        }
    }
    lookup.reset();
    insert.reset();
    // The library may already have rolled back on its own after a failure
    // (full disk, I/O error); then there is nothing left to commit.
    if (inTransaction && !sq().sqlite3_get_autocommit(h)) {
        if (sq().sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
            logSaveFailure(h);
            sq().sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
            ok = false;
        }
    }
    return ok;
}

int64_t Database::getEID(Handle h) {
    Statement st(h, "SELECT * FROM prankOptionsEID WHERE id = 1");
    int64_t eid = 0;
    while (st && st.nextRow())
        eid = st.int64(1);
    return eid;
}

bool Database::updateEID(Handle h, int64_t eid) {
    return write(h, "UPDATE prankOptionsEID SET eid = ? WHERE id = 1", [&](Statement& st) { st.bind(1, eid); });
}

std::vector<std::shared_ptr<PrankCategory>> Database::getPrankCategories(Handle) {
    static constexpr std::pair<const char*, const char*> fixed[] = {
        {"new", "New Pranks"},       {"pop", "Popular Pranks"}, {"conversators", "Conversators"},
        {"songs", "Songs"},          {"tvmovies", "TV/Movies"}, {"annoyingf", "Annoying/Funny"},
    };
    std::vector<std::shared_ptr<PrankCategory>> categories;
    for (const auto& [dbname, title] : fixed) {
        auto c = PrankCategory::create();
        c->setDbname(dbname);
        c->setTitle(title);
        categories.push_back(std::move(c));
    }
    return categories;
}

std::vector<std::shared_ptr<PrankOption>> Database::getPrankOptions(Handle h,
                                                                    const std::optional<std::string>& forCategory) {
    const char* sql = "SELECT * FROM prankOptions WHERE catname = ?";
    bool bindsCategory = true;
    if (forCategory == "New Pranks") {
        sql = "SELECT * FROM prankOptions ORDER BY timestamp DESC LIMIT 10";
        bindsCategory = false;
    } else if (forCategory == "Popular Pranks") {
        sql = "SELECT * FROM prankOptions ORDER BY count DESC LIMIT 10";
        bindsCategory = false;
    } else if (forCategory == "") {
        sql = "SELECT * FROM prankOptions LIMIT 10";
        bindsCategory = false;
    }
    std::vector<std::shared_ptr<PrankOption>> options;
    Statement st(h, sql);
    if (!st) {
        log::debug("ERROR");
        return options;
    }
    if (bindsCategory)
        st.bind(1, forCategory);
    while (st.nextRow()) {
        auto o = optionTexts(st);
        o->setTimestamp(st.int32(6));
        o->setCount(st.int32(7));
        o->setRating(static_cast<float>(st.real(8)));
        options.push_back(std::move(o));
    }
    return options;
}

void Database::initializeLocalVariablesFromDatabase2(Handle h) {
    Statement st(h, "SELECT * FROM jesto");
    while (st && st.nextRow()) {
        setAccepted(st.int32(1) != 0);
        setPhone_number(st.text(2));
        setVerified(st.int32(3) != 0);
        setPin(st.int32(4));
    }
}

}  // namespace jc
