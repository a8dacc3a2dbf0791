// jestocall: the program in a phone-sized window.
#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/JestoAppDelegate.h"
#include "app/JestoMain.h"
#include "shell/Presenter.h"

namespace {

// The stream is the caller's choice: --help writes to stdout and ends with 0, while an unknown
// argument writes to stderr and ends with 2, so output asked for and complaints stay apart.
void usage(FILE* out) {
    std::fputs(
        "usage: jestocall [--scale N] [--script FILE] [--screenshot FILE] [--dump-tree FILE]\n"
        "  --scale N          pixels per point of the phone screen (default 1, or 2 on large screens)\n"
        "  --script FILE      run the steps of FILE against the program, exit 0 when all passed\n"
        "  --screenshot FILE  once the launch has settled, save the screen as PNG and exit\n"
        "  --dump-tree FILE   once the launch has settled, write the view tree as JSON and exit\n",
        out);
}

}  // namespace

int main(int argc, char** argv) {
    jc::shell::Options options;
    for (int i = 1; i < argc; ++i) {
        // Tells whether the current argument is the option called name. When it is but no value
        // follows, the program ends here with status 2, so each branch below may read argv[++i]
        // without a bounds check. With "jestocall --scale" argc is 2 and i is 1, so i + 1 reaches
        // argc and the error is printed.
        auto arg = [&](const char* name) {
            if (std::strcmp(argv[i], name) != 0)
                return false;
            if (i + 1 >= argc) {
                std::fprintf(stderr, "jestocall: %s needs a value\n", name);
                std::exit(2);
            }
            return true;
        };
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            usage(stdout);
            return 0;
        } else if (arg("--scale")) {
            // The increment steps over the value, so the loop goes on with the next option. atof
            // gives 0 for text such as "abc", which the range check below then turns away.
            options.scale = std::atof(argv[++i]);
            if (options.scale < 0.5 || options.scale > 4) {
                std::fprintf(stderr, "jestocall: --scale must be between 0.5 and 4\n");
                return 2;
            }
        } else if (arg("--script")) {
            options.script = argv[++i];
        } else if (arg("--screenshot")) {
            options.screenshot = argv[++i];
        } else if (arg("--dump-tree")) {
            options.dumpTree = argv[++i];
        } else if (!std::strcmp(argv[i], "--first-frame-exit")) {
            // Benchmarks: print the time of the first painted frame and quit.
            options.exitAfterFirstFrame = true;
        } else {
            std::fprintf(stderr, "jestocall: unknown argument %s\n", argv[i]);
            usage(stderr);
            return 2;
        }
    }

    // The web engine's sandbox refuses to run as root; a user's run keeps it.
    if (geteuid() == 0)
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    // Has to stay ahead of the QApplication constructor: Qt reads environment variables such as
    // its platform choice there, and a later change would not reach them.
    jc::shell::prepareQtEnvironment();

    QApplication app(argc, argv);
    QApplication::setApplicationName("jestocall");
    QGuiApplication::setDesktopFileName("jestocall");
    // Declared after app, so it is destroyed first, while the QApplication still exists. The main
    // interface is handed over as a function and is not loaded on this line.
    jc::shell::Presenter presenter(options, [] { return jc::JestoMain::loadMainInterface(); });
    return presenter.run();
}
