#include "shell/Presenter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "platform/core/Clock.h"
#include "platform/core/Http.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "shell/ModelDriver.h"
#include "shell/Script.h"
#include "shell/ScriptRunner.h"
#include "platform/web/WebEngine.h"
#include "shell/QtAudioEngine.h"
#include "shell/QtRunLoopBackend.h"
#include "shell/QtWebEngine.h"
#include "shell/ScreenWidget.h"
#include "shell/ViewPainter.h"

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

Presenter::Presenter(const Options& options, std::function<std::shared_ptr<ApplicationDelegate>()> makeDelegate)
    : m_options(options), m_makeDelegate(std::move(makeDelegate)) {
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
    installEngines();
}

void installEngines() {
    WebEngine::setFactory([](WebEngineClient& client) { return std::make_unique<QtWebEngine>(client); });
    AudioEngine::setFactory([] { return std::make_unique<QtAudioEngine>(); });
}

Presenter::~Presenter() {
    WebEngine::setFactory({});
    AudioEngine::setFactory({});
    m_script.reset();
    m_screen.reset();
    m_backend.reset();
}

void Presenter::afterTurn() {
    m_lastActivityMs = m_sinceStart.elapsed();
    m_screen->modelChanged();
}

void Presenter::launch() {
    // Declining the terms ends the program through the application object;
    // leave Qt's loop so the engines shut down in order.
    Application::shared().setTerminateHandler([](int status) { QApplication::exit(status); });
    auto& app = Application::shared();
    if (m_makeDelegate) {
        if (auto delegate = m_makeDelegate()) {
            app.setDelegate(delegate);
            delegate->applicationDidFinishLaunching(app);
        }
    }
    if (!app.keyWindow()) {
        log::debug("The application showed no window; showing an empty screen");
        auto window = Window::create();
        window->setBackgroundColor(Color::white());
        window->makeKeyAndVisible();
    }
}

int Presenter::run() {
    // As on the phone, the launch image shows while the application launches.
    m_screen->show();
    QElapsedTimer waited;
    waited.start();
    while (!m_screen->hasPainted() && waited.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents, 20);
    if (m_options.exitAfterFirstFrame) {
        // Benchmarks: the time of the first painted frame (the launch image,
        // or the launched program when the launch image never painted), then
        // of the first frame of the launched program. A screen that paints
        // nothing says so, instead of a frame it never painted, and fails.
        auto report = [this](const char* what) {
            std::printf("%s %.3f ms\n", what, double(m_sinceStart.nsecsElapsed()) / 1e6);
            std::fflush(stdout);
        };
        const bool firstPainted = m_screen->hasPainted();
        if (firstPainted)
            report("first-frame");
        auto launchedPainted = std::make_shared<bool>(false);
        connect(m_screen.get(), &ScreenWidget::framePainted, this, [report, firstPainted, launchedPainted] {
            if (*launchedPainted)
                return;
            *launchedPainted = true;
            if (!firstPainted)
                report("first-frame");
            report("launched-frame");
            QTimer::singleShot(0, qApp, [] { QApplication::exit(0); });
        });
        QTimer::singleShot(20000, this, [report, launchedPainted] {
            if (*launchedPainted)
                return;
            report("nothing-painted");
            QApplication::exit(1);
        });
    }
    launch();
    m_screen->modelChanged();
    startAutomation();
    // Only the native text editor uses Qt's fonts. Their start-up (the
    // system's font configuration and database) is paid here, while the first
    // screen is read, instead of on the first tap into a field.
    QTimer::singleShot(1000, this, [] { QFontMetricsF(ViewPainter::font(Font::systemFontOfSize(17))).height(); });
    int code = QApplication::exec();
    // Requests still in flight give up now, so releasing the queues below
    // does not wait out an HTTP time-out.
    http::abortAll();
    auto& app = Application::shared();
    if (auto delegate = app.delegate())
        delegate->applicationWillTerminate(app);
    // Let the model go while Qt still runs: its web views and players are Qt objects.
    app.setDelegate(nullptr);
    app.resetForTests();
    RunLoop::main().reset(std::make_shared<SteadyClock>());
    return code;
}

void Presenter::startAutomation() {
    bool outputs = !m_options.screenshot.empty() || !m_options.dumpTree.empty();
    if (!m_options.script.empty()) {
        QFile file(QString::fromStdString(m_options.script));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "jestocall: cannot read the script %s\n", m_options.script.c_str());
            QTimer::singleShot(0, qApp, [] { QApplication::exit(2); });
            return;
        }
        auto parsed = parseScript(file.readAll().toStdString());
        if (!parsed.error.empty()) {
            std::fprintf(stderr, "jestocall: %s: %s\n", m_options.script.c_str(), parsed.error.c_str());
            QTimer::singleShot(0, qApp, [] { QApplication::exit(2); });
            return;
        }
        m_script = std::make_unique<ScriptRunner>(std::move(parsed.steps), *m_screen, [this, outputs](int code) {
            if (code != 0 || !outputs) {
                finish(code);
                return;
            }
            whenSettled([this] { writeOutputs(); });
        });
        // Steps start once the window shows the launched program.
        whenSettled([this] { m_script->start(); });
        return;
    }
    if (outputs)
        whenSettled([this] { writeOutputs(); });
}

void Presenter::whenSettled(std::function<void()> then) {
    constexpr qint64 kQuietMs = 500;
    constexpr qint64 kLimitMs = 15000;
    auto* poll = new QTimer(this);
    qint64 start = m_sinceStart.elapsed();
    connect(poll, &QTimer::timeout, this, [this, poll, start, then = std::move(then)] {
        qint64 now = m_sinceStart.elapsed();
        bool quiet = now - m_lastActivityMs >= kQuietMs && View::runningAnimationCount() == 0 && m_screen->hasPainted();
        if (!quiet && now - start < kLimitMs)
            return;
        if (!quiet)
            log::debug("The launch did not settle; going on");
        poll->stop();
        poll->deleteLater();
        then();
    });
    poll->start(50);
}

void Presenter::writeOutputs() {
    int code = 0;
    if (!m_options.screenshot.empty()) {
        if (!m_screen->render(m_screen->scale()).save(QString::fromStdString(m_options.screenshot), "PNG")) {
            std::fprintf(stderr, "jestocall: cannot write %s\n", m_options.screenshot.c_str());
            code = 1;
        }
    }
    if (!m_options.dumpTree.empty()) {
        QFile out(QString::fromStdString(m_options.dumpTree));
        auto json = ModelDriver(*m_screen).dumpTree();
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(json.data(), qint64(json.size())) < 0) {
            std::fprintf(stderr, "jestocall: cannot write %s\n", m_options.dumpTree.c_str());
            code = 1;
        }
    }
    finish(code);
}

void Presenter::finish(int code) {
    QTimer::singleShot(0, qApp, [code] { QApplication::exit(code); });
}

}  // namespace jc::shell
