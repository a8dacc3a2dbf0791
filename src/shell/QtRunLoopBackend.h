// Drives the program's main run loop from Qt's event loop. A posted task wakes
// Qt with a queued call; the earliest timer deadline arms one single-shot
// QTimer. Between the two Qt sleeps, so an idle program uses no CPU.
#pragma once

#include <QObject>
#include <QTimer>
#include <atomic>
#include <optional>

#include "platform/core/RunLoop.h"

namespace jc::shell {

class QtRunLoopBackend final : public QObject, public RunLoop::Backend {
    Q_OBJECT
public:
    // Installs itself on `loop`; must be made on the main thread.
    explicit QtRunLoopBackend(RunLoop& loop = RunLoop::main(), QObject* parent = nullptr);
    ~QtRunLoopBackend() override;

    // Any thread.
    void wake(std::optional<double> nextDeadline) override;

    // Called after every turn of the run loop (the presenter repaints there).
    void setAfterTurn(std::function<void(int ran)> fn) { m_afterTurn = std::move(fn); }

    // A timer is armed for the next deadline (idle with none: the loop sleeps).
    bool isArmed() const { return m_timer.isActive(); }

    // While one lives, Qt's events are processed in a nested loop (the
    // model waits for a page's script answer): the run loop holds its tasks
    // and timers until it ends, so no handler runs inside another.
    class NestedLoop {
    public:
        NestedLoop();
        ~NestedLoop();
        NestedLoop(const NestedLoop&) = delete;
        NestedLoop& operator=(const NestedLoop&) = delete;
    };
    static bool inNestedLoop();
    static void enterNestedLoop();
    static void leaveNestedLoop();

private:
    void service();
    void arm();

    RunLoop& m_loop;
    QTimer m_timer;
    std::atomic<bool> m_queued{false};
    std::function<void(int)> m_afterTurn;
};

}  // namespace jc::shell
