// Settings of one simulator run. The defaults equal the program's development
// build settings, so a default build and a default simulator agree.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace jc::sim {

struct Config {
    std::string bind = "127.0.0.1";
    int port;  // 0 picks a free port

    // What the service checks.
    std::string skey;
    std::string wsid;
    std::string historySalt;
    std::string offerWallAppId;
    std::string offerWallPassword;
    std::string bannerPublisherId;

    // Timings in seconds.
    double connectAfter = 4.0;   // status "" until then
    double completeAfter = 12.0; // "connected" until then, "tcaller" after
    double verifyAfter = 10.0;   // own-number verification completes after
    int dailyFreeTokens = 3;
    int slowMs = 3000;           // delay of the "slow" scenario

    std::vector<std::string> blockedNumbers{"5555550100"};
    // Free (signed-out) calls are refused before quietStart and from quietEnd
    // on, in local hours; -1 switches the rule off.
    int quietStart = -1;
    int quietEnd = -1;

    std::vector<std::string> scenarios;  // "name" or "name@/path"
    std::string requestLogFile;          // received requests as JSON lines
    std::string logFile;                 // one line per request; empty: standard error
    bool quiet = false;                  // no request log lines at all
    std::string assetsDir;               // MP3 previews and recordings
    std::string captchaCode;             // fixed captcha code, for demos and tests
    std::string publicUrl;               // base of absolute addresses; empty: from the Host header
    std::string portFile;                // written with the port once serving
    int threads = 32;
    bool control = true;

    Config();
};

// Parses the command line. Gives no config and sets error (or the help text
// with helpRequested) when the arguments are not usable.
std::optional<Config> parseArguments(int argc, const char* const* argv, std::string& error, bool& helpRequested);
std::string usage();

}  // namespace jc::sim
