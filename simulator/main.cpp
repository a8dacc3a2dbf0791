// jestocall-simulator: serves the simulated service until it is interrupted.
#include "Config.h"
#include "Simulator.h"

#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>

#include <unistd.h>

int main(int argc, char** argv) {
    std::string error;
    bool help = false;
    auto config = jc::sim::parseArguments(argc, argv, error, help);
    if (!config) {
        std::fputs(error.c_str(), help ? stdout : stderr);
        if (!help)
            std::fputc('\n', stderr);
        return help ? 0 : 2;
    }

    // Wait for the end in sigwait: the signals are blocked before any thread
    // starts, so every thread inherits the mask.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    jc::sim::Simulator simulator(*config);
    if (!simulator.start(error)) {
        std::fprintf(stderr, "jestocall-simulator: %s\n", error.c_str());
        return 1;
    }
    std::printf("jestocall-simulator serving on %s\n", simulator.baseUrl().c_str());
    std::printf("demo account: token id DEMO123456 (25 tokens); EMPTY00000 has no tokens\n");
    if (!config->captchaCode.empty())
        std::printf("every captcha shows %s\n", config->captchaCode.c_str());
    std::fflush(stdout);
    if (!config->portFile.empty()) {
        // Written whole under another name first, so a reader never sees half of it.
        std::string part = config->portFile + ".part";
        std::ofstream(part) << simulator.port() << "\n";
        std::rename(part.c_str(), config->portFile.c_str());
    }

    int sig = 0;
    sigwait(&signals, &sig);
    simulator.stop();
    return 0;
}
