// The presenter: the phone window on Qt, the run loop on Qt's event loop, the
// real web and audio engines, and the automation modes. Holds no state of the
// application; it only shows the model and feeds input into it.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <functional>
#include <memory>
#include <string>

namespace jc {
class ApplicationDelegate;
}

namespace jc::shell {

class QtRunLoopBackend;
class ScreenWidget;
class ScriptRunner;

struct Options {
    double scale = 0;  // 0: chosen from the screen
    std::string script;
    std::string screenshot;
    std::string dumpTree;
    bool exitAfterFirstFrame = false;
};

// Environment the Qt libraries read before the QApplication exists.
void prepareQtEnvironment();
// Makes every web view and audio player made from now on use the real engines.
void installEngines();

class Presenter : public QObject {
    Q_OBJECT
public:
    // `makeDelegate` makes the application's delegate (the application
    // controller); the presenter sets it on the application and launches it.
    Presenter(const Options& options, std::function<std::shared_ptr<ApplicationDelegate>()> makeDelegate);
    ~Presenter() override;

    // Launches the application, shows the window and runs until the program ends.
    int run();

    ScreenWidget& screen() { return *m_screen; }

private:
    void launch();
    void afterTurn();
    void startAutomation();
    // Calls `then` once the launch has settled: nothing ran on the run loop for
    // a moment and no animation plays (or a time limit passed).
    void whenSettled(std::function<void()> then);
    void writeOutputs();
    void finish(int code);

    Options m_options;
    std::function<std::shared_ptr<ApplicationDelegate>()> m_makeDelegate;
    std::unique_ptr<QtRunLoopBackend> m_backend;
    std::unique_ptr<ScreenWidget> m_screen;
    std::unique_ptr<ScriptRunner> m_script;
    QElapsedTimer m_sinceStart;
    qint64 m_lastActivityMs = 0;

};

}  // namespace jc::shell
