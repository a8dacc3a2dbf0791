// A phone screen on a fresh model: a manual clock, the application's windows
// forgotten, one key window, and the presenter's screen widget over them.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <memory>

#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "shell/ScreenWidget.h"

namespace jc::shell::testing {

// The expected order is to add views, call makeScreen, then send input. click and drag use the
// screen unchecked, so makeScreen or shot must have run first. Positions are in points at any
// scale.
class ScreenFixture : public ::testing::Test {
protected:
    void SetUp() override {
        clock = std::make_shared<ManualClock>();
        // The clock goes in before the window exists, so nothing the window schedules depends on
        // real time.
        RunLoop::main().reset(clock);
        Application::shared().resetForTests();
        window = Window::create();
        window->setBackgroundColor(Color::white());
        window->makeKeyAndVisible();
        // Runs what showing the window has queued, so a test starts with no work pending.
        RunLoop::main().drain();
    }
    void TearDown() override {
        // The widget shows the application's windows, so it goes first, while they still exist.
        screen.reset();
        window.reset();
        Application::shared().resetForTests();
        RunLoop::main().reset(std::make_shared<SteadyClock>());
    }

    ScreenWidget& makeScreen(double scale = 1.0) {
        // A second call replaces the widget, so references and editor pointers taken from the
        // earlier one are no longer valid.
        screen = std::make_unique<ScreenWidget>(scale);
        screen->show();
        QApplication::processEvents();
        return *screen;
    }
    QImage shot() {
        if (!screen)
            makeScreen();
        // Renders at scale 1 whatever the widget's own scale is, so pixel positions in the image
        // equal points.
        return screen->render(1.0);
    }

    // A left-button click at a point of the screen, in points.
    void click(Point at) {
        QPointF pos = screen->toWidget(at);
        QPointF global = screen->mapToGlobal(pos);
        QMouseEvent press(QEvent::MouseButtonPress, pos, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(screen.get(), &press);
        // The buttons argument is the state after the event, hence none on release while the press
        // names the left one.
        QMouseEvent release(QEvent::MouseButtonRelease, pos, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(screen.get(), &release);
        QApplication::processEvents();
    }
    void drag(Point from, Point to, int steps = 8) {
        auto send = [&](QEvent::Type type, Point at, Qt::MouseButtons buttons) {
            QPointF pos = screen->toWidget(at);
            QMouseEvent e(type, pos, screen->mapToGlobal(pos), Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(screen.get(), &e);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        // Counting from 1 puts the last move exactly on the end point. From y 320 to 420 in 8
        // steps, the fourth move is at 370.
        for (int i = 1; i <= steps; ++i) {
            double t = double(i) / steps;
            send(QEvent::MouseMove, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t}, Qt::LeftButton);
        }
        send(QEvent::MouseButtonRelease, to, Qt::NoButton);
        QApplication::processEvents();
    }

    std::shared_ptr<ManualClock> clock;
    std::shared_ptr<Window> window;
    std::unique_ptr<ScreenWidget> screen;
};

// Pixels of a region that are far from a background colour (ink of text,
// lines of a control).
inline int inkPixels(const QImage& img, QRect region, QColor background, int tolerance = 60) {
    int n = 0;
    // QRect's bottom and right are the last pixels inside it, so the loops include them.
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x) {
            QColor c = img.pixelColor(x, y);
            // The differences of the three channels are added up: against white, a grey of 240
            // gives 45 and is no ink at the default tolerance, while 230 gives 75 and is.
            int d = std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                    std::abs(c.blue() - background.blue());
            if (d > tolerance)
                ++n;
        }
    return n;
}

// Here each channel is held to the tolerance by itself, unlike the sum in inkPixels: 250 against
// 255 in all three passes at 6.
inline bool near(QColor a, QColor b, int tolerance = 6) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

}  // namespace jc::shell::testing
