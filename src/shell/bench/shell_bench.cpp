// Benchmarks of the presenter as a process: launch to the first painted frame
// against a bare Qt window started the same way, CPU time of an idle program,
// and peak memory of the main process with and without a web view shown.
// Runs offscreen; paths of the programs are compiled in.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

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

// Reads the child's output until a line starting with `prefix`; false at end of output.
bool waitForLine(const Child& c, const std::string& prefix) {
    std::string buf;
    char chunk[512];
    while (true) {
        ssize_t n = read(c.out, chunk, sizeof chunk);
        if (n <= 0)
            return false;
        buf.append(chunk, size_t(n));
        size_t pos = 0;
        while (true) {
            size_t nl = buf.find('\n', pos);
            if (nl == std::string::npos)
                break;
            if (buf.compare(pos, prefix.size(), prefix) == 0)
                return true;
            pos = nl + 1;
        }
        buf.erase(0, pos);
    }
}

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

struct Simulator {
    Child child;
    Simulator() {
        if (!std::filesystem::exists(JC_SIMULATOR_PATH))
            return;
        child = spawn({JC_SIMULATOR_PATH, "--port", port()});
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    ~Simulator() {
        if (child.pid > 0) {
            kill(child.pid, SIGTERM);
            reap(child);
        }
    }
    static std::string port() { return "18765"; }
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
    std::string base = "http://127.0.0.1:" + Simulator::port();
    for (const char* name : {"JESTOCALL_SERVICE_URL", "JESTOCALL_SITE_URL", "JESTOCALL_SECURE_URL", "JESTOCALL_DEV_URL"})
        setenv(name, base.c_str(), 1);
    // A fresh documents folder, so every launch starts the same way.
    static std::string data = std::filesystem::temp_directory_path() / ("jc-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(data);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    setenv("JESTOCALL_RESOURCE_DIR", JC_RESOURCE_DIR, 0);
}

// Time from the start of the process to a line of its output: "first-frame"
// (the launch image, or the bare window) or "launched-frame" (the first
// frame after the application's launch handler).
void launchToFrame(benchmark::State& state, const char* program, const char* line) {
    prepareEnvironment();
    seedStore(false);
    Simulator sim;
    for (auto _ : state) {
        auto start = Clock::now();
        Child c = spawn({program, "--first-frame-exit"});
        bool ok = waitForLine(c, line);
        auto end = Clock::now();
        reap(c);
        if (!ok) {
            state.SkipWithError("the program painted no frame");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}

void BM_LaunchToFirstFrame_BareQtWindow(benchmark::State& state) {
    launchToFrame(state, JC_BARE_WINDOW_PATH, "first-frame");
}
void BM_LaunchToFirstFrame_Jestocall(benchmark::State& state) { launchToFrame(state, JC_JESTOCALL_PATH, "first-frame"); }
void BM_LaunchToLaunchedFrame_Jestocall(benchmark::State& state) {
    launchToFrame(state, JC_JESTOCALL_PATH, "launched-frame");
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

// Peak resident memory of the main process after a script ran (the script
// shows a web view or not).
void peakMemory(benchmark::State& state, const char* script, bool signedIn) {
    prepareEnvironment();
    seedStore(signedIn);
    Simulator sim;
    for (auto _ : state) {
        Child c = spawn({JC_JESTOCALL_PATH, "--script", script});
        // Drain the output so the child never blocks on a full pipe.
        while (waitForLine(c, "\x01")) {
        }
        int status = 0;
        rusage ru{};
        wait4(c.pid, &status, 0, &ru);
        close(c.out);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the script did not pass");
            return;
        }
        state.counters["peak_rss_MiB"] = double(ru.ru_maxrss) / 1024.0;
        state.SetIterationTime(1);
    }
}

void BM_PeakMemory_NoWebView(benchmark::State& state) { peakMemory(state, JC_BENCH_DIR "/idle.jcs", true); }
void BM_PeakMemory_WebView(benchmark::State& state) { peakMemory(state, JC_BENCH_DIR "/webview.jcs", true); }

}  // namespace

BENCHMARK(BM_LaunchToFirstFrame_BareQtWindow)->UseManualTime()->Iterations(1)->Repetitions(9)
    ->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LaunchToFirstFrame_Jestocall)->UseManualTime()->Iterations(1)->Repetitions(9)
    ->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LaunchToLaunchedFrame_Jestocall)->UseManualTime()->Iterations(1)->Repetitions(9)
    ->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleCpu)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_PeakMemory_NoWebView)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_PeakMemory_WebView)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
