// Caching the option list: Database::setPrankOptions over 20,000 new options,
// against a bare loop of prepared inserts in one transaction on the same kind
// of file (a fresh copy of the shipped store each time), in alternating
// rounds. Target: at most 2x (ratio).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Rounds.h"
#include "data/Database.h"
#include "platform/core/Files.h"

namespace {

constexpr int kOptions = 20000;

// Every field is derived from the index, so each run stores the same data. Option 1234, for
// example, gets the category Conversators (even index), timestamp 1300001234, count 257 (1234 %
// 977) and rating 3.4 (34 / 10).
std::vector<std::shared_ptr<jc::PrankOption>> makeOptions() {
    std::vector<std::shared_ptr<jc::PrankOption>> list;
    list.reserve(kOptions);
    for (int i = 0; i < kOptions; ++i) {
        auto o = jc::PrankOption::create();
        const std::string n = std::to_string(i);
        o->setTitle("Prank number " + n);
        o->setLink("http://example.com/listen/" + n);
        o->setImagePath("/images/thumbs/p" + n + ".png");
        o->setShortname("prank" + n);
        o->setCatname(i % 2 ? "Songs" : "Conversators");
        o->setTimestamp(1300000000 + i);
        o->setCount(i % 977);
        o->setRating(static_cast<float>(i % 50) / 10.0f);
        list.push_back(std::move(o));
    }
    return list;
}

// A documents folder of its own holding a fresh copy of the shipped store.
class FreshStore {
public:
    FreshStore() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "jc-bench-XXXXXX").string();
        // mkdtemp replaces the X's inside tmpl itself, so on success tmpl already names the new
        // folder; on failure m_dir stays empty.
        m_dir = mkdtemp(tmpl.data()) ? tmpl : std::string();
        // The redirect is shared by the whole process and the destructor undoes it, so two of
        // these objects should not be alive at once.
        jc::files::setDocumentsDirForTests(m_dir);
        jc::Database::createdEditableCopyOfDatabaseIfNeeded("jesto.sqlite");
        m_handle = jc::Database::initializedDatabase(nullptr);
    }
    ~FreshStore() {
        // The connection is closed before its folder is deleted, and the error_code overload keeps
        // a failed deletion from throwing out of the destructor.
        sqlite3_close(m_handle);
        jc::files::setDocumentsDirForTests("");
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    sqlite3* handle() const { return m_handle; }

private:
    std::string m_dir;
    sqlite3* m_handle = nullptr;
};

// Seconds of Database::setPrankOptions on a fresh store.
double setPrankOptions(const std::vector<std::shared_ptr<jc::PrankOption>>& options, bool& ok) {
    FreshStore store;
    // The store is built before the clock starts and torn down after it stops, so only the call is
    // timed. The &= keeps a failure from any round from being hidden by a later success.
    return jcbench::timed([&] { ok &= jc::Database::setPrankOptions(store.handle(), options); });
}

// Seconds of the bare prepared inserts in one transaction on a fresh store.
double bareInserts(const std::vector<std::shared_ptr<jc::PrankOption>>& options) {
    FreshStore store;
    sqlite3* h = store.handle();
    return jcbench::timed([&] {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h,
                           "INSERT INTO prankOptions (title, link, imagePath, shortname, catname, timestamp, "
                           "count, rating) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                           -1, &st, nullptr);
        // Without an explicit transaction SQLite would commit after each insert, and those 20,000
        // commits would swamp the cost of the inserts.
        sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
        for (const auto& o : options) {
            sqlite3_bind_text(st, 1, o->title()->c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, o->link()->c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 3, o->imagePath()->c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 4, o->shortname()->c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 5, o->catname()->c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(st, 6, o->timestamp());
            sqlite3_bind_int64(st, 7, o->count());
            sqlite3_bind_double(st, 8, o->rating());
            sqlite3_step(st);
            // A stepped statement must be reset before it can be bound again; the next pass then
            // overwrites all eight values.
            sqlite3_reset(st);
        }
        // The commit stays inside the timing, so its file writes count towards this arm.
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_finalize(st);
    });
}

void BM_CachingOptionsAgainstBareInserts(benchmark::State& state) {
    const auto options = makeOptions();
    bool ok = true;
    jcbench::Rounds rounds;
    rounds.add("bare_inserts", [&] { return bareInserts(options); });
    // The order of the two add calls fixes the arm indexes: 0 is the bare loop and 1 is
    // setPrankOptions, as the ratio below expects.
    rounds.add("set_prank_options", [&] { return setPrankOptions(options, ok); });
    for (auto _ : state)
        rounds.round();
    if (!ok)
        state.SkipWithError("setPrankOptions failed");
    rounds.report(state);
    // Both totals cover the same number of rounds, so they divide directly: 0.3 s against 0.2 s
    // gives 1.5.
    state.counters["ratio"] = rounds.seconds(1) / rounds.seconds(0);
}

}  // namespace

// Six iterations make six rounds, an even number, so each of the two arms goes first three times
// per repetition.
BENCHMARK(BM_CachingOptionsAgainstBareInserts)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Apply([](benchmark::internal::Benchmark* b) { jcbench::withMinMax(b); });

BENCHMARK_MAIN();
