// Runs a parsed script against the live program, one step after another on
// Qt's event loop; waiting steps poll the model until their time limit.
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "shell/Script.h"

namespace jc::shell {

class ScreenWidget;

class ScriptRunner : public QObject {
    Q_OBJECT
public:
    // `done` gets 0 when every step passed, else 1 after the failing step was reported.
    ScriptRunner(std::vector<ScriptStep> steps, ScreenWidget& screen, std::function<void(int)> done);

    void start();

    // Where messages go (standard error by default).
    void setReporter(std::function<void(const std::string&)> report) { m_report = std::move(report); }

    // The clock that times the steps, in seconds from any fixed point (a
    // monotonic clock by default). Read once per attempt of a step.
    void setStepClock(std::function<double()> now) { m_now = std::move(now); }

private:
    enum class Outcome { Passed, Waiting, Failed };
    void next();
    void poll();
    Outcome attempt(const ScriptStep& step, double elapsed, std::string& why);
    void fail(const ScriptStep& step, const std::string& why);

    std::vector<ScriptStep> m_steps;
    ScreenWidget& m_screen;
    std::function<void(int)> m_done;
    std::function<void(const std::string&)> m_report;
    size_t m_index = 0;
    QTimer m_poll;
    std::function<double()> m_now;
    double m_stepStart = 0;
};

}  // namespace jc::shell
