/*
 * Plays the steps of a script one after another against the live screen, driven by timers so that
 * the application keeps running in between. next() notes the time and calls poll(), which tries
 * the current step through attempt(). A passed step leads to the next one by way of the event
 * loop, a waiting one is tried again until its time is up, and a failed one ends the run. The
 * outcome goes to the done callback as 0 or 1.
 */
#include "shell/ScriptRunner.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>

#include "platform/ui/View.h"
#include "shell/ModelDriver.h"
#include "shell/QtRunLoopBackend.h"
#include "shell/ScreenWidget.h"

namespace jc::shell {

ScriptRunner::ScriptRunner(std::vector<ScriptStep> steps, ScreenWidget& screen, std::function<void(int)> done)
    : m_steps(std::move(steps)), m_screen(screen), m_done(std::move(done)) {
    // Flushed after each line, so that the report is complete even if the program ends abruptly.
    m_report = [](const std::string& line) {
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
    };
    // The clock starts with the first reading, and only differences between readings are used. It
    // is held by a shared pointer so that copies of the function read the same clock, and so that
    // the lambda can start it although its captures are const.
    m_now = [clock = std::make_shared<QElapsedTimer>()] {
        if (!clock->isValid())
            clock->start();
        return double(clock->nsecsElapsed()) / 1e9;
    };
    // Single shot, so the next try is timed from the end of the last one. It is not armed while a
    // step runs, so a step that enters a nested event loop is not started a second time from
    // there.
    m_poll.setSingleShot(true);
    connect(&m_poll, &QTimer::timeout, this, &ScriptRunner::poll);
}

// Begins from the event loop, so the done callback is never called from inside start(), not even
// for an empty script, which passes at once.
void ScriptRunner::start() {
    m_index = 0;
    QTimer::singleShot(0, this, &ScriptRunner::next);
}

void ScriptRunner::next() {
    if (m_index >= m_steps.size()) {
        m_report("script: all " + std::to_string(m_steps.size()) + " steps passed");
        m_done(0);
        return;
    }
    m_stepStart = m_now();
    poll();
}

void ScriptRunner::poll() {
    // The step's clock goes on during this wait. Once the nested loop is left, the step is still
    // tried before its limit is looked at, so a condition that has come true by then passes even
    // if it is late.
    if (QtRunLoopBackend::inNestedLoop()) {
        // The model is inside a call that waits for a page; act after it.
        m_poll.start(20);
        return;
    }
    const auto& step = m_steps[m_index];
    // One reading serves the step and the time limit, so that a step that
    // was still waiting is never failed by a later reading.
    const double elapsed = m_now() - m_stepStart;
    std::string why;
    switch (attempt(step, elapsed, why)) {
        case Outcome::Passed:
            ++m_index;
            // Let the model's run loop and the painting catch up between steps.
            QTimer::singleShot(0, this, &ScriptRunner::next);
            return;
        case Outcome::Failed:
            fail(step, why);
            return;
        case Outcome::Waiting:
            // Judged only after a try. A wait of 2 s is tried about every 50 ms and fails at the
            // first try that begins 2 s or more after the step did.
            if (elapsed >= step.seconds) {
                fail(step, why.empty() ? "not so within " + std::to_string(int(step.seconds)) + " s" : why);
                return;
            }
            m_poll.start(50);
            return;
    }
}

// Ends the run, since no timer is armed again. The step number counts from one, while the line
// number is that in the script, where blank lines and comments count too.
void ScriptRunner::fail(const ScriptStep& step, const std::string& why) {
    m_report("script: step " + std::to_string(m_index + 1) + " (line " + std::to_string(step.line) +
             ") failed: " + step.source + ": " + why);
    m_done(1);
}

// One try at a step. Steps that act, such as tap or type, pass or fail at once and are not
// repeated, so a script has to wait for a view before it taps it. Steps that wait set why on every
// try that finds nothing, so the reason is ready when the limit runs out.
ScriptRunner::Outcome ScriptRunner::attempt(const ScriptStep& step, double elapsed, std::string& why) {
    using K = ScriptStep::Kind;
    ModelDriver driver(m_screen);
    auto limit = [&](const std::string& what) {
        char buf[64];
        // %g keeps the limit short: 10 is printed as 10 and 2.5 as 2.5.
        std::snprintf(buf, sizeof buf, " within %g s", step.seconds);
        why = what + buf;
    };
    switch (step.kind) {
        case K::Tap:
            if (!driver.tap(step.target, why))
                return Outcome::Failed;
            return Outcome::Passed;
        case K::TapAt:
            driver.tapAt({step.x, step.y});
            return Outcome::Passed;
        case K::Type:
            return driver.type(step.target, step.text, why) ? Outcome::Passed : Outcome::Failed;
        case K::Clear:
            // Clearing passes no text at all, which keeps it apart from typing an empty word.
            return driver.type(step.target, std::nullopt, why) ? Outcome::Passed : Outcome::Failed;
        case K::Scroll:
            return driver.scroll(step.target, step.y, why) ? Outcome::Passed : Outcome::Failed;
        case K::WaitText:
            if (driver.textShown(step.target))
                return Outcome::Passed;
            limit("\"" + step.target + "\" was not shown");
            return Outcome::Waiting;
        case K::WaitGone:
            // Passes at once if the text has not appeared yet. To see something come and go, a
            // script needs wait-text first.
            if (!driver.textShown(step.target))
                return Outcome::Passed;
            limit("\"" + step.target + "\" was still shown");
            return Outcome::Waiting;
        case K::WaitAlert:
        case K::WaitSheet: {
            bool alert = step.kind == K::WaitAlert;
            if (driver.modalShown(alert, step.target))
                return Outcome::Passed;
            std::string what = alert ? "an alert" : "a sheet";
            if (!step.target.empty())
                what += " \"" + step.target + "\"";
            // If another alert or sheet is up, its title goes into the message, which tells a
            // wrong title from a missing one.
            auto shown = driver.modalTitle(alert);
            limit(what + " was not shown" + (shown ? " (showing \"" + *shown + "\")" : ""));
            return Outcome::Waiting;
        }
        case K::Press:
            return driver.press(step.target, why) ? Outcome::Passed : Outcome::Failed;
        case K::Screenshot:
            // Drawn at the scale of the live screen but without the display's pixel ratio: at
            // scale 2 the picture is 640 x 960 on any display.
            if (!m_screen.render(m_screen.scale()).save(QString::fromStdString(step.target), "PNG")) {
                why = "cannot write " + step.target;
                return Outcome::Failed;
            }
            return Outcome::Passed;
        case K::DumpTree: {
            // An existing file is overwritten, and the file is closed when out goes out of scope.
            QFile out(QString::fromStdString(step.target));
            if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                why = "cannot write " + step.target;
                return Outcome::Failed;
            }
            auto json = driver.dumpTree();
            out.write(json.data(), qint64(json.size()));
            return Outcome::Passed;
        }
        case K::CheckLayout: {
            // A screen in the middle of a slide or fade is looked at once it rests.
            if (View::runningAnimationCount() > 0) {
                limit("the screen did not come to rest");
                return Outcome::Waiting;
            }
            auto report = driver.checkLayout();
            // Exceptions that were allowed are reported even when the step passes, so they stay
            // visible in the output.
            for (auto& a : report.allowed)
                m_report("script: step " + std::to_string(m_index + 1) + " allows: " + a.line());
            if (report.usable())
                return Outcome::Passed;
            why = "the screen is not usable:\n" + report.text();
            if (!why.empty() && why.back() == '\n')
                why.pop_back();
            return Outcome::Failed;
        }
        case K::Sleep:
            // Passes once its time is up; the wait is the point.
            return elapsed >= step.seconds ? Outcome::Passed : Outcome::Waiting;
    }
    // Each kind returns inside the switch; only a value outside the enumeration gets here.
    return Outcome::Failed;
}

}  // namespace jc::shell
