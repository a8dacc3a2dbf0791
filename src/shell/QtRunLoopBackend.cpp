#include "shell/QtRunLoopBackend.h"

#include <cmath>

namespace jc::shell {

namespace {
int g_nestedDepth = 0;
QtRunLoopBackend* g_current = nullptr;
}  // namespace

QtRunLoopBackend::NestedLoop::NestedLoop() { enterNestedLoop(); }

QtRunLoopBackend::NestedLoop::~NestedLoop() { leaveNestedLoop(); }

void QtRunLoopBackend::enterNestedLoop() { ++g_nestedDepth; }

void QtRunLoopBackend::leaveNestedLoop() {
    if (--g_nestedDepth == 0 && g_current)
        g_current->wake(std::nullopt);
}

bool QtRunLoopBackend::inNestedLoop() { return g_nestedDepth > 0; }

QtRunLoopBackend::QtRunLoopBackend(RunLoop& loop, QObject* parent) : QObject(parent), m_loop(loop) {
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &QtRunLoopBackend::service);
    g_current = this;
    m_loop.setBackend(this);
    // Whatever was posted or scheduled before the back end existed.
    wake(m_loop.nextDeadline());
}

QtRunLoopBackend::~QtRunLoopBackend() {
    if (g_current == this)
        g_current = nullptr;
    m_loop.setBackend(nullptr);
}

void QtRunLoopBackend::wake(std::optional<double>) {
    // One queued call at a time; service() reads the loop's state afresh, so a
    // burst of posts from worker threads costs one wake-up.
    if (m_queued.exchange(true))
        return;
    QMetaObject::invokeMethod(this, &QtRunLoopBackend::service, Qt::QueuedConnection);
}

void QtRunLoopBackend::service() {
    m_queued.store(false);
    if (g_nestedDepth > 0)
        return;  // the end of the nested loop wakes us again
    int ran = m_loop.processPending();
    arm();
    if (m_afterTurn)
        m_afterTurn(ran);
}

void QtRunLoopBackend::arm() {
    auto deadline = m_loop.nextDeadline();
    if (!deadline || m_loop.clock().isManual() || g_nestedDepth > 0) {
        // A manual clock moves only when a test advances it.
        m_timer.stop();
        return;
    }
    double wait = *deadline - m_loop.now();
    // Round up so that the timer never fires before the deadline; an early
    // firing would only re-arm, but costs a wake-up.
    int ms = wait <= 0 ? 0 : static_cast<int>(std::min(std::ceil(wait * 1000.0), 24.0 * 3600 * 1000));
    m_timer.start(ms);
}

}  // namespace jc::shell
