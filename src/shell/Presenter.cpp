#include "shell/Presenter.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "shell/ScriptRunner.h"
#include "shell/QtRunLoopBackend.h"
#include "shell/ScreenWidget.h"

namespace jc::shell {

void prepareQtEnvironment() {
    // The web engine shares GL contexts with the widgets; Qt wants this set
    // before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // GStreamer plays MP3 without a sound device; the other back end of this
    // Qt version crashes without one.
    if (!std::getenv("QT_MEDIA_BACKEND"))
        setenv("QT_MEDIA_BACKEND", "gstreamer", 1);
    const char* qpa = std::getenv("QT_QPA_PLATFORM");
    if (qpa && std::string(qpa) == "offscreen" && !std::getenv("QTWEBENGINE_CHROMIUM_FLAGS"))
        setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-dev-shm-usage", 1);
}

Presenter::Presenter(const Options& options) : m_options(options) {
    m_sinceStart.start();
    RunLoop::main().reset(std::make_shared<SteadyClock>());
    m_backend = std::make_unique<QtRunLoopBackend>(RunLoop::main());
    m_backend->setAfterTurn([this](int ran) {
        if (ran > 0)
            afterTurn();
    });

    double scale = m_options.scale;
    if (scale <= 0) {
        // A phone of 480 points is small on a desktop; double it where it fits.
        scale = 1;
        if (auto* s = QGuiApplication::primaryScreen(); s && s->availableGeometry().height() >= 1100 &&
                                                        QGuiApplication::platformName() != "offscreen")
            scale = 2;
    }
    m_screen = std::make_unique<ScreenWidget>(scale);
    m_screen->setWindowTitle("Jestocall");
}

Presenter::~Presenter() {
    m_script.reset();
    m_screen.reset();
    m_backend.reset();
}

void Presenter::afterTurn() { m_screen->modelChanged(); }

void Presenter::launch() {
    // Declining the terms ends the program through the application object;
    // leave Qt's loop so the engines shut down in order.
    Application::shared().setTerminateHandler([](int status) { QApplication::exit(status); });
    // Until the application controller takes the window over, an empty screen.
    auto window = Window::create();
    window->setBackgroundColor(Color::white());
    window->makeKeyAndVisible();
    m_keepWindow = window;
}

int Presenter::run() {
    if (m_options.exitAfterFirstFrame) {
        connect(m_screen.get(), &ScreenWidget::firstFramePainted, this, [this] {
            std::printf("first-frame %.3f ms\n", double(m_sinceStart.nsecsElapsed()) / 1e6);
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, [] { QApplication::exit(0); });
        });
    }
    launch();
    m_screen->show();
    int code = QApplication::exec();
    if (auto delegate = Application::shared().delegate())
        delegate->applicationWillTerminate(Application::shared());
    return code;
}

void Presenter::startAutomation() {}

void Presenter::finish(int code) { QApplication::exit(code); }

}  // namespace jc::shell
