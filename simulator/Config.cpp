/*
 * Turns the command line into a Config whose fields already hold their defaults, so an option
 * changes just the settings it names. Options that take a value are looked up in a table of
 * setters that write into one local Config and report trouble through the caller's error string.
 * The first bad argument ends the parsing with no config at all, so a half-filled one never gets
 * out. The last check compares two settings with each other and therefore has to wait until the
 * whole command line is read.
 */
#include "Config.h"

#include "Util.h"

#include <jc/BuildSettings.h>
#include <platform/core/ProgramFolders.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>

#ifndef JC_SIM_ASSETS_DIR
#define JC_SIM_ASSETS_DIR ""
#endif

namespace jc::sim {

namespace {

// The installed assets beside the program, else the ones the build made.
std::string defaultAssetsDir() {
    if (auto data = install::installedDataDir()) {
        std::string assets = *data + "/" + build::kSimulatorAssetsSubdir;
        std::error_code ec;
        // The error_code overload reports a missing or unreadable folder as false instead of
        // throwing, so start-up goes on with the build's own path.
        if (std::filesystem::is_directory(assets, ec))
            return assets;
    }
    return JC_SIM_ASSETS_DIR;
}

}  // namespace

// The number for port has no initializer in the class, so dropping it from this list would leave
// it indeterminate. The remaining settings not named here take the initializers of the header or
// start as empty strings. Constructing a Config touches the file system, because the assets folder
// is looked up here.
Config::Config()
    : port(jc::build::kSimulatorPort), skey(jc::build::kSkey), wsid(jc::build::kWsid),
      historySalt(jc::build::kHistorySalt), offerWallAppId(jc::build::kOfferWallAppId),
      offerWallPassword(jc::build::kOfferWallPassword), bannerPublisherId(jc::build::kBannerPublisherId),
      assetsDir(defaultAssetsDir()) {}

// The defaults quoted in this text are typed in by hand. A change to an initializer in Config, to
// a limit in the setters or to the build's port needs the matching edit here.
std::string usage() {
    return "Usage: jestocall-simulator [options]\n"
           "A local stand-in for the Jestocall web service.\n"
           "\n"
           "  --port N              port to serve on (default 8765; 0 picks a free one)\n"
           "  --bind ADDR           address to serve on (default 127.0.0.1)\n"
           "  --skey KEY            service key the verifiers are checked with\n"
           "  --wsid ID             web-service identifier the send request must carry\n"
           "  --salt SALT           history salt\n"
           "  --offerwall-appid ID, --offerwall-password PW, --banner-publisher ID\n"
           "  --connect-after S     seconds until a call reports \"connected\" (default 4)\n"
           "  --complete-after S    seconds until a call reports \"tcaller\" (default 12)\n"
           "  --verify-after S      seconds until an own number counts as verified (default 10)\n"
           "  --daily-free N        free tokens per device and day (default 3)\n"
           "  --block NUMBER        refuse calls to this number (repeatable; default 5555550100)\n"
           "  --quiet-hours A-B     refuse free calls before hour A and from hour B (local time)\n"
           "  --scenario NAME[@PATH] start with a scenario (repeatable; see below)\n"
           "  --slow-ms MS          delay of the \"slow\" scenario (default 3000)\n"
           "  --request-log FILE    append every received request to FILE as a JSON line\n"
           "  --log FILE            write the one-line request log to FILE instead of stderr\n"
           "  --quiet               no request log lines\n"
           "  --assets DIR          folder with previews/ and recordings/ MP3 files\n"
           "  --captcha-code CODE   every captcha shows CODE (demos and tests)\n"
           "  --public-url URL      base of the absolute addresses in answers\n"
           "  --port-file FILE      write the port to FILE once serving (with --port 0)\n"
           "  --threads N           worker threads (default 32)\n"
           "  --no-control          switch the loopback control endpoints off\n"
           "\n"
           "Scenarios: normal, never-connect, no-recording, refuse-2, refuse-3, refuse-10,\n"
           "refuse-20, refuse-30, refuse-31, refuse-50, slow, empty, malformed, down, no-fill.\n"
           "Control (loopback only): POST /_control/scenario?name=NAME[&endpoint=PATH][&count=N][&delay_ms=MS],\n"
           "POST /_control/reset, POST /_control/advance?seconds=S, POST /_control/account?tokenid=T&tokens=N,\n"
           "GET /_control/state, GET /_control/captcha?tokenid=T, GET /_control/requests[?path=PATH].\n";
}

// Both "--flag value" and "--flag=value" are understood. A repeated option overwrites its earlier
// value, except --scenario and --block, which collect. With --help the result is also empty and
// error holds the usage text, so a caller has to look at helpRequested before it treats the empty
// result as a failure.
std::optional<Config> parseArguments(int argc, const char* const* argv, std::string& error, bool& helpRequested) {
    Config c;
    helpRequested = false;
    bool blockedGiven = false;

    auto number = [&](const std::string& flag, const std::string& v, double lo, double hi, double& out) {
        auto d = parseDouble(v);
        // The test for finite values is needed for NaN: both range comparisons are false for it,
        // so it would otherwise pass as being in range.
        if (!d || !std::isfinite(*d) || *d < lo || *d > hi) {
            error = flag + ": not a number from " + std::to_string(lo) + " to " + std::to_string(hi) + ": " + v;
            return false;
        }
        out = *d;
        return true;
    };
    auto integer = [&](const std::string& flag, const std::string& v, long long lo, long long hi, int& out) {
        auto n = parseInt(v);
        // The range is checked on the wide value before the cast to int. A port of 4294967297 is
        // refused here, where a cast first could turn it into 1.
        if (!n || *n < lo || *n > hi) {
            error = flag + ": not a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) + ": " + v;
            return false;
        }
        out = static_cast<int>(*n);
        return true;
    };

    using Setter = std::function<bool(const std::string&, const std::string&)>;
    // The setters hold references to the locals of this call (the config, the error string, the
    // two helpers and the block flag), so the table must not outlive it. Each returns false only
    // after it has set error.
    std::map<std::string, Setter> withValue = {
        {"--port", [&](auto& f, auto& v) { return integer(f, v, 0, 65535, c.port); }},
        {"--bind", [&](auto&, auto& v) { c.bind = v; return true; }},
        {"--skey", [&](auto&, auto& v) { c.skey = v; return true; }},
        {"--wsid", [&](auto&, auto& v) { c.wsid = v; return true; }},
        {"--salt", [&](auto&, auto& v) { c.historySalt = v; return true; }},
        {"--offerwall-appid", [&](auto&, auto& v) { c.offerWallAppId = v; return true; }},
        {"--offerwall-password", [&](auto&, auto& v) { c.offerWallPassword = v; return true; }},
        {"--banner-publisher", [&](auto&, auto& v) { c.bannerPublisherId = v; return true; }},
        {"--connect-after", [&](auto& f, auto& v) { return number(f, v, 0, 86400, c.connectAfter); }},
        {"--complete-after", [&](auto& f, auto& v) { return number(f, v, 0, 86400, c.completeAfter); }},
        {"--verify-after", [&](auto& f, auto& v) { return number(f, v, 0, 86400, c.verifyAfter); }},
        {"--daily-free", [&](auto& f, auto& v) { return integer(f, v, 0, 1000000, c.dailyFreeTokens); }},
        {"--slow-ms", [&](auto& f, auto& v) { return integer(f, v, 0, 600000, c.slowMs); }},
        {"--threads", [&](auto& f, auto& v) { return integer(f, v, 1, 1024, c.threads); }},
        {"--block",
         [&](auto& f, auto& v) {
             if (!isDigits(v)) {
                 error = f + ": digits expected: " + v;
                 return false;
             }
             // The first --block drops the built-in number, later ones add to the list: "--block
             // 111 --block 222" leaves 111 and 222, without the default.
             if (!blockedGiven)
                 c.blockedNumbers.clear();
             blockedGiven = true;
             c.blockedNumbers.push_back(v);
             return true;
         }},
        {"--quiet-hours",
         [&](auto& f, auto& v) {
             size_t dash = v.find('-');
             auto a = dash == std::string::npos ? std::nullopt : parseInt(v.substr(0, dash));
             auto b = dash == std::string::npos ? std::nullopt : parseInt(v.substr(dash + 1));
             // "8-22" gives A = 8 and B = 22, so free calls are refused before 8 and from 22 on. A
             // range across midnight such as "22-6" fails the test A < B, and a value without a
             // dash leaves both ends empty and fails too.
             if (!a || !b || *a < 0 || *a > 24 || *b < 0 || *b > 24 || *a >= *b) {
                 error = f + ": hours A-B with 0 <= A < B <= 24 expected: " + v;
                 return false;
             }
             c.quietStart = static_cast<int>(*a);
             c.quietEnd = static_cast<int>(*b);
             return true;
         }},
        {"--scenario", [&](auto&, auto& v) { c.scenarios.push_back(v); return true; }},
        {"--request-log", [&](auto&, auto& v) { c.requestLogFile = v; return true; }},
        {"--log", [&](auto&, auto& v) { c.logFile = v; return true; }},
        {"--assets", [&](auto&, auto& v) { c.assetsDir = v; return true; }},
        {"--captcha-code",
         [&](auto& f, auto& v) {
             if (v.empty() || v.size() > 12 || !isDigits(v)) {
                 error = f + ": 1 to 12 digits expected";
                 return false;
             }
             c.captchaCode = v;
             return true;
         }},
        {"--public-url", [&](auto&, auto& v) { c.publicUrl = v; return true; }},
        {"--port-file", [&](auto&, auto& v) { c.portFile = v; return true; }},
    };

    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool inlineValue = false;
        if (arg.starts_with("--")) {
            size_t eq = arg.find('=');
            if (eq != std::string::npos) {
                value = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
                // Kept apart from the value itself because "--salt=" gives an empty value on
                // purpose; without the flag the next argument would be swallowed as the salt.
                inlineValue = true;
            }
        }
        if (arg == "--help" || arg == "-h") {
            helpRequested = true;
            error = usage();
            return std::nullopt;
        }
        if (arg == "--quiet") {
            c.quiet = true;
            continue;
        }
        if (arg == "--no-control") {
            c.control = false;
            continue;
        }
        auto it = withValue.find(arg);
        if (it == withValue.end()) {
            error = "unknown option: " + arg + " (see --help)";
            return std::nullopt;
        }
        if (!inlineValue) {
            if (i + 1 >= argc) {
                error = arg + ": a value is missing";
                return std::nullopt;
            }
            // The next argument is taken as it stands, even when it begins with dashes, and the
            // index moves on so that the loop does not read it as an option.
            value = argv[++i];
        }
        if (!it->second(arg, value))
            return std::nullopt;
    }
    // Checked after the loop because the two options may come in either order, and one alone can
    // break the rule: "--connect-after 20" fails against the default of 12 for completion.
    if (c.completeAfter < c.connectAfter) {
        error = "--complete-after must not be less than --connect-after";
        return std::nullopt;
    }
    return c;
}

}  // namespace jc::sim
