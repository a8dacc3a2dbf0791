// The baseline of the launch benchmark: a bare Qt window of the phone's size,
// started the way jestocall starts, that prints when its first frame is
// painted and quits.
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

namespace {

class Window : public QWidget {
public:
    explicit Window(QElapsedTimer& clock) : m_clock(clock) { setFixedSize(320, 480); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        if (m_done)
            return;
        m_done = true;
        std::printf("first-frame %.3f ms\n", double(m_clock.nsecsElapsed()) / 1e6);
        std::fflush(stdout);
        QTimer::singleShot(0, qApp, [] { QApplication::exit(0); });
    }

private:
    QElapsedTimer& m_clock;
    bool m_done = false;
};

}  // namespace

int main(int argc, char** argv) {
    QElapsedTimer clock;
    clock.start();
    if (geteuid() == 0)
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    Window w(clock);
    w.show();
    return QApplication::exec();
}
