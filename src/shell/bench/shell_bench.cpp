// Benchmarks of the presenter as a process, each against a bare Qt window
// started the same way in alternating rounds: launch to the first painted
// frame, and peak memory (the bare window's, the program's with the calling
// screen, and every process of the program's while a web page shows, the web
// engine's helpers included). Also the CPU time of an idle program. Runs
// offscreen against a simulator on a free port; paths of the programs are
// compiled in.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Rounds.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Child {
    pid_t pid = -1;
    int out = -1;  // the child's standard output
};

Child spawn(const std::vector<std::string>& args, bool quietErrors = true) {
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    if (quietErrors)
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    Child c;
    if (posix_spawn(&c.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        c.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    c.out = fds[0];
    return c;
}

// Reads the child's output until a line starting with one of `prefixes`;
// the index of that prefix, -1 at the end of the output. `line` gets the line.
int waitForLines(const Child& c, const std::vector<std::string>& prefixes, std::string* line = nullptr) {
    std::string buf;
    char chunk[512];
    while (true) {
        ssize_t n = read(c.out, chunk, sizeof chunk);
        if (n <= 0)
            return -1;
        buf.append(chunk, size_t(n));
        size_t pos = 0;
        while (true) {
            size_t nl = buf.find('\n', pos);
            if (nl == std::string::npos)
                break;
            for (size_t i = 0; i < prefixes.size(); ++i) {
                if (buf.compare(pos, prefixes[i].size(), prefixes[i]) == 0) {
                    if (line)
                        *line = buf.substr(pos, nl - pos);
                    return int(i);
                }
            }
            pos = nl + 1;
        }
        buf.erase(0, pos);
    }
}

bool waitForLine(const Child& c, const std::string& prefix) { return waitForLines(c, {prefix}) == 0; }

// Waits for the child; returns its peak resident memory in KiB.
long reap(Child& c) {
    int status = 0;
    rusage ru{};
    wait4(c.pid, &status, 0, &ru);
    if (c.out >= 0)
        close(c.out);
    c = {};
    return ru.ru_maxrss;
}

double cpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(in)), {});
    // Fields after the command name, which is in parentheses and may hold blanks.
    auto close = all.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream rest(all.substr(close + 2));
    std::vector<std::string> f;
    std::string w;
    while (rest >> w)
        f.push_back(w);
    if (f.size() < 13)
        return 0;
    // utime and stime are fields 14 and 15 of the whole line.
    return double(std::stoll(f[11]) + std::stoll(f[12])) / double(sysconf(_SC_CLK_TCK));
}

// The simulator on a free port; the program's addresses point at it while it runs.
struct Simulator {
    Child child;
    Simulator() {
        if (!std::filesystem::exists(JC_SIMULATOR_PATH))
            return;
        child = spawn({JC_SIMULATOR_PATH, "--port", "0"});
        std::string line;
        if (waitForLines(child, {"jestocall-simulator serving on "}, &line) != 0)
            return;
        const std::string base = line.substr(line.rfind(' ') + 1);
        for (const char* name : {"JESTOCALL_SERVICE_URL", "JESTOCALL_SITE_URL", "JESTOCALL_SECURE_URL", "JESTOCALL_DEV_URL"})
            setenv(name, base.c_str(), 1);
        // The rest of its output is read and dropped, so it never fills the pipe.
        std::thread([fd = child.out] {
            char chunk[512];
            while (read(fd, chunk, sizeof chunk) > 0) {
            }
            close(fd);
        }).detach();
        child.out = -1;
    }
    ~Simulator() {
        if (child.pid > 0) {
            kill(child.pid, SIGTERM);
            reap(child);
        }
    }
    bool running() const { return child.pid > 0; }
};

std::string documentsDir() { return std::string(std::getenv("XDG_DATA_HOME")) + "/jestocall"; }

// A store as a returning user leaves it: terms accepted, signed in or not.
void seedStore(bool signedIn) {
    std::filesystem::create_directories(documentsDir());
    std::string store = documentsDir() + "/jesto.sqlite";
    std::filesystem::copy_file(std::string(JC_RESOURCE_DIR) + "/jesto.sqlite", store,
                               std::filesystem::copy_options::overwrite_existing);
    sqlite3* db = nullptr;
    if (sqlite3_open(store.c_str(), &db) == SQLITE_OK) {
        std::string sql = signedIn ? "UPDATE jesto SET user_has_accepted_terms = 1, tokenid = 'DEMO123456', num_tokens = 25"
                                   : "UPDATE jesto SET user_has_accepted_terms = 1, tokenid = '', num_tokens = 0";
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
}

void prepareEnvironment() {
    static bool done = false;
    if (done)
        return;
    done = true;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // A fresh documents folder, so every launch starts the same way.
    static std::string data = std::filesystem::temp_directory_path() / ("jc-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(data);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    setenv("JESTOCALL_RESOURCE_DIR", JC_RESOURCE_DIR, 0);
}

// One launch to its first painted frames: seconds from the start of the
// process to "first-frame" (the launch image, or the bare window) and to
// "launched-frame" (the first frame after the application's launch handler);
// false when the program painted nothing.
bool launch(const char* program, bool launched, double& first, double& afterLaunch) {
    auto start = Clock::now();
    Child c = spawn({program, "--first-frame-exit"});
    bool ok = waitForLines(c, {"first-frame", "nothing-painted"}) == 0;
    first = std::chrono::duration<double>(Clock::now() - start).count();
    if (ok && launched) {
        ok = waitForLines(c, {"launched-frame", "nothing-painted"}) == 0;
        afterLaunch = std::chrono::duration<double>(Clock::now() - start).count();
    }
    reap(c);
    return ok;
}

// Bare window and jestocall launched in turn, round after round.
void BM_LaunchToFirstFrame(benchmark::State& state) {
    prepareEnvironment();
    seedStore(false);
    Simulator sim;
    bool painted = true;
    double launchedSeconds = 0;
    jcbench::Rounds rounds;
    rounds.add("bare_window", [&] {
        double first = 0, unused = 0;
        painted &= launch(JC_BARE_WINDOW_PATH, false, first, unused);
        return first;
    });
    rounds.add("jestocall", [&] {
        double first = 0, afterLaunch = 0;
        painted &= launch(JC_JESTOCALL_PATH, true, first, afterLaunch);
        launchedSeconds += afterLaunch;
        return first;
    });
    for (auto _ : state) {
        rounds.round();
        if (!painted) {
            state.SkipWithError("nothing was painted");
            return;
        }
        state.SetIterationTime(rounds.seconds(0) + rounds.seconds(1));
    }
    rounds.report(state);
    state.counters["jestocall_launched_ms"] = launchedSeconds / double(rounds.rounds()) * 1000.0;
    state.counters["first_frame_ratio"] = rounds.seconds(1) / rounds.seconds(0);
    state.counters["launched_frame_ratio"] = launchedSeconds / rounds.seconds(0);
}

// CPU time of jestocall over 20 s once its launch has settled, as a share of one core.
void BM_IdleCpu(benchmark::State& state) {
    prepareEnvironment();
    seedStore(false);
    Simulator sim;
    for (auto _ : state) {
        Child c = spawn({JC_JESTOCALL_PATH});
        std::this_thread::sleep_for(std::chrono::seconds(5));
        double before = cpuSeconds(c.pid);
        std::this_thread::sleep_for(std::chrono::seconds(20));
        double used = cpuSeconds(c.pid) - before;
        kill(c.pid, SIGTERM);
        reap(c);
        state.counters["cpu_percent_of_core"] = used / 20.0 * 100.0;
        state.SetIterationTime(20);
    }
}

// Kilobytes of a process's status (VmRSS) or smaps_rollup (Pss) field; 0 when gone.
long procKb(pid_t pid, const char* file, const char* field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
    std::string line;
    const size_t n = std::strlen(field);
    while (std::getline(in, line))
        if (line.compare(0, n, field) == 0)
            return std::atol(line.c_str() + n);
    return 0;
}

// The process and all its descendants (the web engine's helpers).
std::vector<pid_t> processTree(pid_t root) {
    std::vector<std::pair<pid_t, pid_t>> parents;  // pid, parent
    for (const auto& e : std::filesystem::directory_iterator("/proc")) {
        const std::string name = e.path().filename();
        if (name.empty() || !std::isdigit(static_cast<unsigned char>(name[0])))
            continue;
        std::ifstream in(e.path() / "stat");
        std::string all((std::istreambuf_iterator<char>(in)), {});
        auto close = all.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream rest(all.substr(close + 2));
        std::string stateField;
        pid_t parent = 0;
        rest >> stateField >> parent;
        parents.push_back({pid_t(std::stol(name)), parent});
    }
    std::vector<pid_t> tree{root};
    for (size_t i = 0; i < tree.size(); ++i)
        for (const auto& [pid, parent] : parents)
            if (parent == tree[i])
                tree.push_back(pid);
    return tree;
}

struct TreeMemory {
    long rssKb = 0, pssKb = 0;
    size_t processes = 0;
};

TreeMemory treeMemory(pid_t root) {
    TreeMemory m;
    for (pid_t pid : processTree(root)) {
        const long rss = procKb(pid, "status", "VmRSS:");
        if (rss == 0)
            continue;
        m.rssKb += rss;
        m.pssKb += procKb(pid, "smaps_rollup", "Pss:");
        m.processes++;
    }
    return m;
}

// Runs jestocall on a script; its main process's peak resident memory in KiB
// and, sampled while it runs, the largest memory of its whole process tree.
// False when the script did not pass.
bool runScript(const char* script, long& peakKb, TreeMemory& tree) {
    Child c = spawn({JC_JESTOCALL_PATH, "--script", script});
    std::atomic<bool> done{false};
    std::thread sampler([&] {
        while (!done.load()) {
            TreeMemory now = treeMemory(c.pid);
            if (now.rssKb > tree.rssKb)
                tree.rssKb = now.rssKb;
            if (now.pssKb > tree.pssKb)
                tree.pssKb = now.pssKb;
            tree.processes = std::max(tree.processes, now.processes);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    // Drain the output so the child never blocks on a full pipe.
    while (waitForLine(c, "\x01")) {
    }
    done = true;
    sampler.join();
    int status = 0;
    rusage ru{};
    wait4(c.pid, &status, 0, &ru);
    close(c.out);
    peakKb = ru.ru_maxrss;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Peak memory of the bare window (to its first frame), of jestocall with the
// calling screen, and of jestocall with a web page shown, in turn.
void BM_PeakMemory(benchmark::State& state) {
    prepareEnvironment();
    seedStore(true);
    Simulator sim;
    bool ok = true;
    long bareKb = 0, callingKb = 0, webMainKb = 0;
    TreeMemory webTree;
    jcbench::Rounds rounds;
    rounds.add("bare_window", [&] {
        Child c = spawn({JC_BARE_WINDOW_PATH});
        ok &= waitForLine(c, "first-frame");
        bareKb = std::max(bareKb, reap(c));
        return 0.0;
    });
    rounds.add("calling_screen", [&] {
        long peak = 0;
        TreeMemory unused;
        ok &= runScript(JC_BENCH_DIR "/idle.jcs", peak, unused);
        callingKb = std::max(callingKb, peak);
        return 0.0;
    });
    rounds.add("web_page", [&] {
        long peak = 0;
        TreeMemory tree;
        ok &= runScript(JC_BENCH_DIR "/webview.jcs", peak, tree);
        webMainKb = std::max(webMainKb, peak);
        if (tree.rssKb > webTree.rssKb)
            webTree = tree;
        return 0.0;
    });
    for (auto _ : state) {
        bareKb = callingKb = webMainKb = 0;
        webTree = {};
        rounds.round();
        if (!ok) {
            state.SkipWithError("a script did not pass");
            return;
        }
        state.SetIterationTime(1);
    }
    state.counters["bare_window_peak_MiB"] = double(bareKb) / 1024.0;
    state.counters["calling_screen_peak_MiB"] = double(callingKb) / 1024.0;
    state.counters["calling_screen_ratio"] = double(callingKb) / double(bareKb);
    state.counters["web_page_main_peak_MiB"] = double(webMainKb) / 1024.0;
    state.counters["web_page_tree_rss_MiB"] = double(webTree.rssKb) / 1024.0;
    state.counters["web_page_tree_pss_MiB"] = double(webTree.pssKb) / 1024.0;
    state.counters["web_page_processes"] = double(webTree.processes);
    state.counters["web_page_tree_pss_ratio"] = double(webTree.pssKb) / double(bareKb);
}

}  // namespace

BENCHMARK(BM_LaunchToFirstFrame)->UseManualTime()->Iterations(3)->Repetitions(5)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond)->Apply([](benchmark::internal::Benchmark* b) { jcbench::withMinMax(b); });
BENCHMARK(BM_PeakMemory)->UseManualTime()->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kSecond)->Apply([](benchmark::internal::Benchmark* b) { jcbench::withMinMax(b); });
BENCHMARK(BM_IdleCpu)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
