// The presenter: the phone window on Qt, the run loop on Qt's event loop, the
// real web and audio engines, and the automation modes. Holds no state of the
// application; it only shows the model and feeds input into it.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <memory>
#include <string>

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

class Presenter : public QObject {
    Q_OBJECT
public:
    explicit Presenter(const Options& options);
    ~Presenter() override;

    // Launches the application, shows the window and runs until the program ends.
    int run();

    ScreenWidget& screen() { return *m_screen; }

private:
    void launch();
    void afterTurn();
    void startAutomation();
    void finish(int code);

    Options m_options;
    std::unique_ptr<QtRunLoopBackend> m_backend;
    std::unique_ptr<ScreenWidget> m_screen;
    std::unique_ptr<ScriptRunner> m_script;
    QElapsedTimer m_sinceStart;
    std::shared_ptr<void> m_keepWindow;
};

}  // namespace jc::shell
