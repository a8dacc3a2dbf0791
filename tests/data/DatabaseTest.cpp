/*
 * Exercises the SQLite store behind Database against real files: the first copy of the shipped
 * store, account and option reads and writes, and recovery from broken, locked, read-only or
 * absent stores. The Store fixture gives each test its own documents folder and one handle, h,
 * which launch() closes and opens again, so a second launch() within a test stands for a restart
 * of the program. Tests that need to see what reached the disk reopen the store, while tests about
 * failures capture the log and compare its messages. The resources folder comes from an
 * environment variable, so ResourcesAt can swap it for the length of a block.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <thread>

#include "data/Database.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace jc {
namespace {

using Options = std::vector<std::shared_ptr<PrankOption>>;

// Title, link and image path are derived from the shortname, so a test can predict the stored
// texts: "a" gives "Title of a" and "/thumbs/a.png". The numbers default to zero for tests that
// don't look at them.
std::shared_ptr<PrankOption> option(const std::string& shortname, const std::string& catname = "Songs",
                                    int32_t timestamp = 0, int32_t count = 0, float rating = 0) {
    auto o = PrankOption::create();
    o->setTitle("Title of " + shortname);
    o->setLink("http://example.com/" + shortname);
    o->setImagePath("/thumbs/" + shortname + ".png");
    o->setShortname(shortname);
    o->setCatname(catname);
    o->setTimestamp(timestamp);
    o->setCount(count);
    o->setRating(rating);
    return o;
}

// Being a set, the result ignores row order and hides duplicates, so it suits checks of which
// options exist, not of how many rows there are. An absent shortname shows up as a visible marker
// instead of vanishing.
std::set<std::string> shortnames(const Options& options) {
    std::set<std::string> out;
    for (const auto& o : options)
        out.insert(o->shortname().value_or("<absent>"));
    return out;
}

// Points the resources folder elsewhere while it lives.
class ResourcesAt {
public:
    // The old value has to be copied before setenv, which may invalidate the pointer that getenv
    // returned.
    explicit ResourcesAt(const std::string& dir) {
        if (const char* previous = std::getenv("JESTOCALL_RESOURCE_DIR"))
            m_previous = previous;
        setenv("JESTOCALL_RESOURCE_DIR", dir.c_str(), 1);
    }
    ~ResourcesAt() {
        if (m_previous)
            setenv("JESTOCALL_RESOURCE_DIR", m_previous->c_str(), 1);
        else
            unsetenv("JESTOCALL_RESOURCE_DIR");
    }

private:
    // Empty means the variable was not set at all, in which case the destructor removes it again
    // rather than leaving it set to an empty text.
    std::optional<std::string> m_previous;
};

// A documents folder of its own; the store is copied from the shipped one and
// opened as the launch does.
class Store : public ::testing::Test {
protected:
    // The folder must be redirected before launch(), which works on whatever documents folder is
    // current. Nothing is opened here, so a test can first put its own file or folder at
    // storePath().
    void SetUp() override { files::setDocumentsDirForTests(docs.path()); }
    // Closing a null handle does nothing in SQLite, so tests whose launch gave no handle can end
    // here too.
    void TearDown() override {
        sqlite3_close(h);
        files::setDocumentsDirForTests("");
    }
    // The copy step comes before the open, because the open makes no store of its own when none is
    // there. The former handle is closed only after the copy step, so on a repeated launch that
    // step runs while the old connection is still open.
    void launch() {
        Database::createdEditableCopyOfDatabaseIfNeeded("jesto.sqlite");
        sqlite3_close(h);
        h = Database::initializedDatabase(nullptr);
    }
    // A failed ASSERT returns from this helper only; the calling test is marked as failed but
    // carries on with its next line.
    void exec(const std::string& sql) { ASSERT_EQ(sqlite3_exec(h, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql; }
    // Gives the first column of the first row, or -1 when there is no row or the statement could
    // not be prepared, so a failure can't be mistaken for a count of zero.
    int64_t count(const std::string& sql) {
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sql;
        int64_t n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
        sqlite3_finalize(st);
        return n;
    }
    std::string storePath() const { return docs.file("jesto.sqlite"); }

    testing::TempDir docs;
    // Owned by the fixture and null until launch() succeeds. A test that closes it must assign it
    // anew or set it to null, or TearDown would close the same handle twice.
    sqlite3* h = nullptr;
};

TEST_F(Store, FirstLaunchCopiesTheShippedStore) {
    log::Capture log;
    launch();
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(log.contains("Creating database"));
    EXPECT_TRUE(std::filesystem::exists(storePath()));
    // The copy goes through a ".partial" name, which must be gone once the store is in place.
    EXPECT_FALSE(std::filesystem::exists(storePath() + ".partial"));

    // The return value is the accepted-terms flag, so false is the right answer for a fresh store
    // and not a sign of failure.
    EXPECT_FALSE(Database::initializeLocalVariablesFromDatabase(h));
    auto u = Database::getUserDetails(h);
    EXPECT_FALSE(u->user_has_accepted_terms());
    EXPECT_FALSE(u->verified());
    EXPECT_EQ(u->tokenid(), "");  // signed out
    EXPECT_EQ(u->email(), "");
    EXPECT_EQ(u->num_tokens(), 0);
    EXPECT_EQ(Database::getEID(h), 0);
    EXPECT_TRUE(Database::getPrankOptions(h).empty());
}

TEST_F(Store, ShippedSchemaKeepsTheColumnOrder) {
    launch();
    // Column 1 of each table_info row holds the column's name, and the rows come in the order of
    // the table's definition, so the vectors below compare order as well as names.
    auto columns = [&](const std::string& table) {
        std::vector<std::string> names;
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, ("PRAGMA table_info(" + table + ")").c_str(), -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        sqlite3_finalize(st);
        return names;
    };
    EXPECT_EQ(columns("jesto"), (std::vector<std::string>{"pk", "user_has_accepted_terms", "phone_number", "verified",
                                                           "pin", "tokenid", "num_tokens", "email"}));
    auto options = columns("prankOptions");
    // The size check has to be fatal, since begin() + 1 below needs at least one element. The name
    // of the first column is left open; only the eight after it are fixed.
    ASSERT_EQ(options.size(), 9u);
    EXPECT_EQ(std::vector<std::string>(options.begin() + 1, options.end()),
              (std::vector<std::string>{"title", "link", "imagePath", "shortname", "catname", "timestamp", "count",
                                        "rating"}));
    EXPECT_EQ(columns("prankOptionsEID"), (std::vector<std::string>{"id", "eid"}));
    // Both single-row tables must ship with their row, because the writes update an existing row
    // and never add one; without it a write would report success and store nothing.
    EXPECT_EQ(count("SELECT count(*) FROM jesto WHERE pk = 1"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM prankOptionsEID WHERE id = 1 AND eid = 0"), 1);
}

// The copy step must leave an existing store alone. Were the shipped file copied again, the flag
// set between the two launches would be lost and the last line would read false.
TEST_F(Store, SecondLaunchKeepsTheChangedCopy) {
    launch();
    Database::setUserHasAcceptedTermsTrue(h);
    launch();
    EXPECT_TRUE(Database::initializeLocalVariablesFromDatabase(h));
}

TEST_F(Store, AccountRecordRoundTripKeepsQuotes) {
    launch();
    auto u = UserDetails::create();
    u->setUser_has_accepted_terms(true);
    u->setPhone_number("(555) 123-4567 \"home\"");
    u->setVerified(true);
    u->setPin(4321);
    // Spliced into the SQL text, the quote would end the literal and the rest would run as a
    // statement. Reading back the very same text shows that it was handled as a plain value.
    u->setTokenid("tok'; DROP TABLE jesto; --");
    u->setNum_tokens(17);
    u->setEmail("o'neil@example.com");
    ASSERT_TRUE(Database::setUserDetails(h, u));

    auto back = Database::getUserDetails(h);
    EXPECT_TRUE(back->user_has_accepted_terms());
    EXPECT_EQ(back->phone_number(), "(555) 123-4567 \"home\"");
    EXPECT_TRUE(back->verified());
    EXPECT_EQ(back->pin(), 4321);
    EXPECT_EQ(back->tokenid(), "tok'; DROP TABLE jesto; --");
    EXPECT_EQ(back->num_tokens(), 17);
    EXPECT_EQ(back->email(), "o'neil@example.com");

    // Signing out with absent texts reads back as empty texts.
    ASSERT_TRUE(Database::setUserDetails(h, UserDetails::create()));
    back = Database::getUserDetails(h);
    EXPECT_EQ(back->tokenid(), "");
    EXPECT_EQ(back->phone_number(), "");
    EXPECT_FALSE(back->user_has_accepted_terms());
}

TEST_F(Store, NullColumnsReadAsEmptyAndZero) {
    launch();
    // The row itself stays, so this differs from a missing row: its NULL texts read as empty
    // strings, while with no row the token is absent.
    exec("UPDATE jesto SET phone_number = NULL, tokenid = NULL, email = NULL, pin = NULL WHERE pk = 1");
    auto u = Database::getUserDetails(h);
    EXPECT_EQ(u->phone_number(), "");
    EXPECT_EQ(u->tokenid(), "");
    EXPECT_EQ(u->email(), "");
    EXPECT_EQ(u->pin(), 0);
    exec("INSERT INTO prankOptions (shortname) VALUES ('bare')");
    // "New Pranks" picks by time and not by category, so it also finds this row, which was
    // inserted without a category name.
    auto options = Database::getPrankOptions(h, std::string("New Pranks"));
    ASSERT_EQ(options.size(), 1u);
    EXPECT_EQ(options[0]->title(), "");
    EXPECT_EQ(options[0]->rating(), 0.0f);
}

TEST_F(Store, VerificationWritesAndTheSnapshot) {
    launch();
    Database::setPhoneNumber(h, std::string("555'1234"));
    Database::setPin(h, 9876);
    Database::setVerified(h);
    Database::setUserHasAcceptedTermsTrue(h);

    // A snapshot is an object with its own copies of the account values, filled once from the
    // store; later changes to either side don't reach the other.
    auto snapshot = Database::create();
    snapshot->initializeLocalVariablesFromDatabase2(h);
    EXPECT_TRUE(snapshot->accepted());
    EXPECT_TRUE(snapshot->verified());
    EXPECT_EQ(snapshot->phone_number(), "555'1234");
    EXPECT_EQ(snapshot->pin(), 9876);
    snapshot->setVerified(false);  // the snapshot's own flag, not the store's
    EXPECT_TRUE(Database::getUserDetails(h)->verified());
}

TEST_F(Store, WritesToAMissingRowChangeNothingAndSucceed) {
    launch();
    exec("DELETE FROM prankOptionsEID");
    exec("DELETE FROM jesto");
    EXPECT_EQ(Database::getEID(h), 0);
    // An UPDATE that matches no row is still a successful statement. True therefore means that the
    // statement ran, not that anything was stored, as the unchanged zero on the next line shows.
    EXPECT_TRUE(Database::updateEID(h, 1300000000));
    EXPECT_EQ(Database::getEID(h), 0);
    auto u = UserDetails::create();
    u->setTokenid("abc");
    EXPECT_TRUE(Database::setUserDetails(h, u));
    EXPECT_FALSE(Database::getUserDetails(h)->tokenid().has_value());  // as from plain creation
    EXPECT_FALSE(Database::initializeLocalVariablesFromDatabase(h));
}

TEST_F(Store, RefreshTime) {
    launch();
    ASSERT_TRUE(Database::updateEID(h, 1700000000));
    EXPECT_EQ(Database::getEID(h), 1700000000);
}

TEST_F(Store, CachingAddsOnlyNewShortnames) {
    launch();
    ASSERT_TRUE(Database::setPrankOptions(h, {option("a", "Songs", 10, 5, 4.5f), option("b")}));
    auto changed = option("a", "Conversators", 99, 99, 1.0f);
    changed->setTitle("New title");
    // This batch covers both kinds of duplicate: "a" is already stored and "c" appears twice
    // within the batch. Two stored rows plus one new "c" make the three counted below, and neither
    // duplicate counts as a failure.
    ASSERT_TRUE(Database::setPrankOptions(h, {changed, option("c"), option("c", "TV/Movies")}));

    EXPECT_EQ(count("SELECT count(*) FROM prankOptions"), 3);
    auto songs = Database::getPrankOptions(h, std::string("Songs"));
    ASSERT_EQ(songs.size(), 3u);  // "a" kept its category, the first "c" won
    EXPECT_EQ(songs[0]->shortname(), "a");
    EXPECT_EQ(songs[0]->title(), "Title of a");
    EXPECT_EQ(songs[0]->timestamp(), 10);
    EXPECT_EQ(songs[0]->count(), 5);
    EXPECT_EQ(songs[0]->rating(), 4.5f);
    EXPECT_EQ(songs[0]->link(), "http://example.com/a");
    EXPECT_EQ(songs[0]->imagePath(), "/thumbs/a.png");

    // The plain list carries only the texts.
    auto all = Database::getPrankOptions(h);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0]->shortname(), "a");
    EXPECT_EQ(all[0]->catname(), "Songs");
    EXPECT_EQ(all[0]->timestamp(), 0);
    EXPECT_EQ(all[0]->count(), 0);
    EXPECT_EQ(all[0]->rating(), 0.0f);
    // An empty batch has nothing to insert and counts as success.
    EXPECT_TRUE(Database::setPrankOptions(h, {}));
}

TEST_F(Store, AFailedInsertStopsTheBatchAndKeepsWhatCameBefore) {
    launch();
    // The trigger rejects one chosen shortname, which gives a predictable failure in the middle of
    // a batch while the inserts around it stay possible.
    exec("CREATE TRIGGER refuse BEFORE INSERT ON prankOptions WHEN NEW.shortname = 'bad' "
         "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    log::Capture log;
    // "a" and "b" are saved before "bad" fails, and "c" is never tried. A false result can thus
    // leave part of the batch stored; there is no rollback to the state before the call.
    EXPECT_FALSE(Database::setPrankOptions(h, {option("a"), option("b"), option("bad"), option("c")}));
    EXPECT_TRUE(log.contains("Error: failed to save priority with message 'refused'."));
    EXPECT_EQ(shortnames(Database::getPrankOptions(h)), (std::set<std::string>{"a", "b"}));
    // Nothing was left open: the next batch works and is kept.
    EXPECT_TRUE(Database::setPrankOptions(h, {option("d")}));
    // Reading through a new connection shows that "d" was committed. On the old handle, rows of a
    // transaction still open would have been visible as well.
    sqlite3_close(h);
    h = Database::initializedDatabase(nullptr);
    EXPECT_EQ(shortnames(Database::getPrankOptions(h)), (std::set<std::string>{"a", "b", "d"}));
}

// Adds a launched store filled with options whose order by time differs from their order by count,
// so the two sorted lists can't be confused.
class CategoryStore : public Store {
protected:
    void SetUp() override {
        Store::SetUp();
        launch();
        Options list;
        // 25 options: timestamps and counts spread so the top ten are known.
        for (int i = 0; i < 25; ++i) {
            // Over 0 to 24 this gives nine "Songs", eight "songs" and eight "Mom's Calls". The two
            // spellings of songs expose a comparison that ignores case, and the apostrophe exposes
            // a title pasted into the SQL.
            const char* cat = i % 3 == 0 ? "Songs" : i % 3 == 1 ? "songs" : "Mom's Calls";
            // Since 7 and 25 share no factor, i * 7 % 25 takes each value from 0 to 24 once, so
            // the timestamps are 1000 to 1024 without ties; i = 7 gives 49 % 25 = 24 and is the
            // newest. Counts fall from 500 for "o0" to 476 for "o24".
            list.push_back(option("o" + std::to_string(i), cat, 1000 + i * 7 % 25, 500 - i, 2.5f));
        }
        ASSERT_TRUE(Database::setPrankOptions(h, list));
    }
};

TEST_F(CategoryStore, NewestAndMostPopularTenFirst) {
    auto newest = Database::getPrankOptions(h, std::string("New Pranks"));
    ASSERT_EQ(newest.size(), 10u);
    // The ten newest run from 1024 down to 1015, whatever category they belong to.
    for (size_t i = 0; i < newest.size(); ++i)
        EXPECT_EQ(newest[i]->timestamp(), 1024 - static_cast<int32_t>(i));
    EXPECT_EQ(newest[0]->rating(), 2.5f);

    auto popular = Database::getPrankOptions(h, std::string("Popular Pranks"));
    ASSERT_EQ(popular.size(), 10u);
    // Counts fall as i grows, so the most popular are "o0" with 500 down to "o9" with 491.
    for (size_t i = 0; i < popular.size(); ++i)
        EXPECT_EQ(popular[i]->shortname(), "o" + std::to_string(i));
}

TEST_F(CategoryStore, EmptyTitleGivesTenAndTitlesMatchExactly) {
    // An empty title is not a category that matches nothing: it gives ten options, whereas the
    // absent title at the end of this test gives none.
    EXPECT_EQ(Database::getPrankOptions(h, std::string()).size(), 10u);

    auto songs = Database::getPrankOptions(h, std::string("Songs"));
    EXPECT_EQ(songs.size(), 9u);  // no limit, and none of "songs"
    for (const auto& o : songs)
        EXPECT_EQ(o->catname(), "Songs");
    EXPECT_EQ(Database::getPrankOptions(h, std::string("Mom's Calls")).size(), 8u);
    // As part of the SQL text this would be true for each row; as a plain value it names no
    // category.
    EXPECT_TRUE(Database::getPrankOptions(h, std::string("Songs' OR '1'='1")).empty());
    EXPECT_TRUE(Database::getPrankOptions(h, std::nullopt).empty());
}

TEST(Categories, TheSixFixedOnes) {
    const std::pair<const char*, const char*> expected[] = {
        {"new", "New Pranks"}, {"pop", "Popular Pranks"}, {"conversators", "Conversators"},
        {"songs", "Songs"},    {"tvmovies", "TV/Movies"}, {"annoyingf", "Annoying/Funny"},
    };
    // The list is fixed in code and needs no store, hence the null handle. The comparison goes by
    // index, so the order counts too.
    auto categories = Database::getPrankCategories(nullptr);
    ASSERT_EQ(categories.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(categories[i]->dbname(), expected[i].first);
        EXPECT_EQ(categories[i]->title(), expected[i].second);
    }
}

// With no handle every read gives its default and every write reports itself.
TEST_F(Store, NoHandle) {
    log::Capture log;
    EXPECT_FALSE(Database::initializeLocalVariablesFromDatabase(nullptr));
    EXPECT_FALSE(Database::getUserDetails(nullptr)->tokenid().has_value());
    EXPECT_EQ(Database::getEID(nullptr), 0);
    EXPECT_TRUE(Database::getPrankOptions(nullptr).empty());
    // This must stand before the next read: of the two option lists, only the one that takes a
    // title logs an error without a handle, and the capture keeps what it has collected.
    EXPECT_FALSE(log.contains("ERROR"));
    EXPECT_TRUE(Database::getPrankOptions(nullptr, std::string("Songs")).empty());
    EXPECT_TRUE(log.contains("ERROR"));

    EXPECT_FALSE(Database::setUserDetails(nullptr, UserDetails::create()));
    EXPECT_FALSE(Database::updateEID(nullptr, 5));
    EXPECT_FALSE(Database::setPrankOptions(nullptr, {option("a")}));
    Database::setVerified(nullptr);
    Database::setPin(nullptr, 1);
    Database::setPhoneNumber(nullptr, std::string("1"));
    Database::setUserHasAcceptedTermsTrue(nullptr);
    auto snapshot = Database::create();
    snapshot->initializeLocalVariablesFromDatabase2(nullptr);
    EXPECT_FALSE(snapshot->accepted());
    EXPECT_FALSE(snapshot->phone_number().has_value());

    const std::string text = log.text();
    size_t failures = 0;
    // Stepping one character past each match keeps find from returning the same position forever.
    for (size_t at = 0; (at = text.find("Error: failed to prepare statement with message '", at)) != std::string::npos;
         ++at)
        ++failures;
    // One line for each of the seven writes: account, refresh time, options, verified, pin, phone
    // number and accepted terms. The reads don't log this message, so they don't add to the count.
    EXPECT_EQ(failures, 7u);
}

TEST_F(Store, ReadOnlyStoreWritesNothing) {
    launch();
    ASSERT_TRUE(Database::setPrankOptions(h, {option("a")}));
    sqlite3_close(h);
    // Cleared so that h never names the closed connection while the store is opened again.
    h = nullptr;
    // Opened read-only: root ignores file modes, so a chmod would prove nothing here.
    ASSERT_EQ(sqlite3_open_v2(storePath().c_str(), &h, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);

    log::Capture log;
    auto u = UserDetails::create();
    u->setTokenid("tok");
    EXPECT_FALSE(Database::setUserDetails(h, u));
    EXPECT_TRUE(log.contains("Error: failed to save priority with message 'attempt to write a readonly database'."));
    EXPECT_FALSE(Database::updateEID(h, 5));
    EXPECT_FALSE(Database::setPrankOptions(h, {option("b"), option("c")}));
    Database::setVerified(h);

    // The refused writes must also leave the old values readable: an empty token, an unverified
    // account, a refresh time of zero and just the option saved before the reopening.
    EXPECT_EQ(Database::getUserDetails(h)->tokenid(), "");
    EXPECT_FALSE(Database::getUserDetails(h)->verified());
    EXPECT_EQ(Database::getEID(h), 0);
    EXPECT_EQ(shortnames(Database::getPrankOptions(h)), (std::set<std::string>{"a"}));
}

// A file that is no readable store of ours is moved aside, never deleted,
// and the shipped store takes its place, so the next write is kept.
TEST_F(Store, ABrokenStoreIsMovedAsideAndTheShippedOnePutInItsPlace) {
    const std::string shipped = *files::readFile(files::join(files::resourcesDir(), "jesto.sqlite"));
    // Builds a database file from the given SQL and returns its bytes. The connection is closed
    // before the file is read, so the contents are complete and no lock is left.
    auto storeWith = [&](const std::string& sql) {
        testing::TempDir dir;
        sqlite3* db = nullptr;
        sqlite3_open(dir.file("s").c_str(), &db);
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return *files::readFile(dir.file("s"));
    };
    std::string filled = shipped;  // a store whose later pages are cut off
    {
        testing::TempDir dir;
        files::writeFileAtomically(dir.file("s"), shipped);
        sqlite3* db = nullptr;
        sqlite3_open(dir.file("s").c_str(), &db);
        // One transaction around the 300 inserts avoids a commit, and its disk writes, for each
        // row.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (int i = 0; i < 300; ++i)
            sqlite3_exec(db, ("INSERT INTO prankOptions (title, shortname) VALUES ('" + std::string(200, 't') +
                              "', 's" + std::to_string(i) + "')").c_str(),
                         nullptr, nullptr, nullptr);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        // The titles alone take 300 * 200 = 60000 bytes, so the file spans many pages. Its first
        // third keeps a valid SQLite header, but pages that the header and the tables count on are
        // gone.
        filled = *files::readFile(dir.file("s"));
    }
    // The cases fail at different depths. A file of zero bytes opens in SQLite as a valid empty
    // database, and in the last case all three tables exist but the account table lacks columns,
    // so neither a successful open nor a look at the table names is enough to accept a store.
    const struct {
        const char* what;
        // Written as the store and later compared with the file moved aside, which must hold
        // exactly these bytes.
        std::string bytes;
    } cases[] = {
        {"not SQLite", std::string(4096, 'x')},
        {"empty", ""},
        {"truncated", filled.substr(0, filled.size() / 3)},
        {"tables missing", storeWith("CREATE TABLE jesto (pk INTEGER PRIMARY KEY, user_has_accepted_terms INTEGER, "
                                     "phone_number TEXT, verified INTEGER, pin INTEGER, tokenid TEXT, "
                                     "num_tokens INTEGER, email TEXT)")},
        {"a column missing",
         storeWith("CREATE TABLE jesto (pk INTEGER PRIMARY KEY, tokenid TEXT); CREATE TABLE prankOptions (title, "
                   "link, imagePath, shortname, catname, timestamp, count, rating); CREATE TABLE prankOptionsEID "
                   "(id, eid)")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting from an empty folder lets each case expect exactly one file moved aside.
        std::filesystem::remove_all(docs.path());
        std::filesystem::create_directories(docs.path());
        ASSERT_TRUE(files::writeFileAtomically(storePath(), c.bytes));
        log::Capture log;
        launch();
        ASSERT_NE(h, nullptr);
        EXPECT_TRUE(log.contains("cannot be read (")) << log.text();
        EXPECT_TRUE(log.contains("); moved aside as jesto.sqlite.broken-")) << log.text();
        std::vector<std::string> aside;
        for (const auto& entry : std::filesystem::directory_iterator(docs.path()))
            if (entry.path().filename().string().starts_with("jesto.sqlite.broken-"))
                aside.push_back(entry.path().string());
        std::sort(aside.begin(), aside.end());
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(files::readFile(aside[0]), c.bytes) << "kept whole";
        // The shipped store: signed out, terms not accepted, and it keeps what is written.
        EXPECT_FALSE(Database::initializeLocalVariablesFromDatabase(h));
        auto u = Database::getUserDetails(h);
        EXPECT_EQ(u->tokenid(), "");
        Database::setUserHasAcceptedTermsTrue(h);
        // The replacement has to pass the same check on the following launch; if it were replaced
        // again, the accepted flag just written would be lost.
        launch();
        EXPECT_TRUE(Database::initializeLocalVariablesFromDatabase(h)) << "the next launch keeps the store";
    }
}

// A store held by another program waits for it, and a write that still
// cannot be made says so; a store that is only busy is never moved aside.
TEST_F(Store, AStoreLockedByAnotherConnectionIsWaitedForAndNeverMovedAside) {
    // Set before launch(), so that the handle opened there works with this wait, which has to
    // outlast the 300 ms for which the other connection holds the lock.
    testing::ScopedEnv wait("JESTOCALL_STORE_BUSY_TIMEOUT", "3000");
    launch();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(storePath().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    // The lock must be released from a second thread, because this one is blocked inside
    // setUserDetails until the lock is gone.
    std::thread release([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });
    auto u = UserDetails::create();
    u->setTokenid(std::string("TOK1"));
    // Not an ASSERT, on purpose of order: returning from here would destroy a thread that has not
    // been joined, which ends the whole process.
    EXPECT_TRUE(Database::setUserDetails(h, u)) << "waited for the lock";
    release.join();
    EXPECT_EQ(Database::getUserDetails(h)->tokenid(), "TOK1");

    testing::ScopedEnv brief("JESTOCALL_STORE_BUSY_TIMEOUT", "50");
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        log::Capture log;
        // Reopens the handle with the brief wait while the exclusive lock is held. Being busy
        // tells nothing about the contents, so the store must not be treated as unreadable.
        launch();  // the look at the store finds it busy: left as it is
        EXPECT_FALSE(log.contains("moved aside")) << log.text();
        u->setTokenid(std::string("TOK2"));
        EXPECT_FALSE(Database::setUserDetails(h, u));
        EXPECT_TRUE(log.contains("with message 'database is locked'.")) << log.text();
    }
    // The lock has to go before the read below, which then shows that "TOK2" was not stored.
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(Database::getUserDetails(h)->tokenid(), "TOK1");
    for (const auto& entry : std::filesystem::directory_iterator(docs.path()))
        EXPECT_FALSE(entry.path().filename().string().starts_with("jesto.sqlite.broken-"));
}

TEST_F(Store, UnopenableStoreGivesNoHandle) {
    std::filesystem::create_directory(storePath());  // a folder where the file should be
    log::Capture log;
    launch();
    EXPECT_EQ(h, nullptr);
    EXPECT_TRUE(log.contains("Failed to open database with message '"));
    EXPECT_FALSE(Database::getUserDetails(h)->tokenid().has_value());
}

TEST_F(Store, MissingShippedStoreIsReportedAndTheLaunchGoesOn) {
    testing::TempDir emptyResources;
    log::Capture log;
    {
        // Limited to this block, so the launch further down finds the shipped store again and can
        // show that the earlier failure left nothing in its way.
        ResourcesAt at(emptyResources.path());
        launch();
    }

    EXPECT_TRUE(log.contains("Failed to create writable database file with message 'No such file or directory'."));
    EXPECT_FALSE(std::filesystem::exists(storePath() + ".partial"));
    // No empty store is made in its place, so the next launch copies the real one.
    EXPECT_EQ(h, nullptr);
    EXPECT_FALSE(std::filesystem::exists(storePath()));
    EXPECT_TRUE(log.contains("Failed to open database with message '"));
    EXPECT_FALSE(Database::getUserDetails(h)->tokenid().has_value());
    EXPECT_FALSE(Database::updateEID(h, 5));

    launch();
    EXPECT_NE(h, nullptr);
    EXPECT_TRUE(Database::updateEID(h, 5));
}

TEST_F(Store, CopyOfAReadOnlyShippedStoreIsWritable) {
    namespace fs = std::filesystem;
    testing::TempDir resources;
    const std::string shipped = files::join(files::resourcesDir(), "jesto.sqlite");
    ASSERT_TRUE(files::copyFile(shipped, resources.file("jesto.sqlite")));
    // A plain copy could carry these read-only permissions over to the documents folder, where the
    // store has to accept writes.
    fs::permissions(resources.file("jesto.sqlite"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    {
        ResourcesAt at(resources.path());
        launch();
    }
    // Checked apart from the write below, since a process running as root could write even without
    // this permission.
    EXPECT_NE(fs::status(storePath()).permissions() & fs::perms::owner_write, fs::perms::none);
    EXPECT_TRUE(Database::updateEID(h, 42));
    EXPECT_EQ(Database::getEID(h), 42);
}

}  // namespace
}  // namespace jc
