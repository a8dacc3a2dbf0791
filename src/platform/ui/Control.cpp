/*
 * Turns touches into state changes and control events, and calls the handlers wired to those
 * events. A touch runs from beginTracking through continueTracking to either endTracking or
 * cancelTracking, with the highlight following the finger. Handlers live in one list, each with a
 * mask of event bits, so one entry can serve several events.
 */
#include "platform/ui/Control.h"

#include <algorithm>

namespace jc {

void Control::addAction(std::function<void(const std::shared_ptr<View>&)> fn, unsigned events, std::string name) {
    addHandler(Handler::fromFunction(std::move(fn), std::move(name)), events);
}

void Control::addHandler(Handler handler, unsigned events) {
    if (!handler || events == 0)
        return;
    m_entries.push_back({std::move(handler), events});
}

void Control::removeTarget(const void* target, unsigned events) {
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        // A null target matches every entry. Entries whose target is gone match whatever target is
        // named, so dead ones are dropped along the way.
        if (!target || it->handler.targetPointer() == target || !it->handler.targetAlive()) {
            // Only the given bits go: an entry for touch-down and touch-up-inside (0x41) that
            // loses touch-down (0x01) stays with 0x40.
            it->events &= ~events;
            if (it->events == 0) {
                it = m_entries.erase(it);
                continue;
            }
        }
        ++it;
    }
}

bool Control::hasActionsForControlEvents(unsigned events) const {
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [&](const Entry& e) { return (e.events & events) && e.handler.targetAlive(); });
}

std::vector<std::string> Control::actionNamesForControlEvents(unsigned events) const {
    std::vector<std::string> out;
    for (auto& e : m_entries)
        if (e.events & events)
            out.push_back(e.handler.name());
    return out;
}

void Control::sendActionsForControlEvents(unsigned events) {
    // Copy: an action may add or remove actions, or free this control's owner.
    auto entries = m_entries;
    // Keeps this control alive until the last handler returns, and is the sender they receive. The
    // control must already be owned by a shared_ptr.
    auto self = shared_from_this();
    for (auto& e : entries)
        if (e.events & events)
            e.handler(self);
}

void Control::setEnabled(bool on) {
    m_enabled = on;
    // Written directly, so an override of setHighlighted is not called when disabling ends the
    // highlight.
    if (!on)
        m_highlighted = false;
    ui::markChanged();
}

void Control::setSelected(bool on) {
    m_selected = on;
    ui::markChanged();
}

void Control::setHighlighted(bool on) {
    m_highlighted = on;
    ui::markChanged();
}

unsigned Control::state() const {
    unsigned s = ControlStateNormal;
    if (m_highlighted)
        s |= ControlStateHighlighted;
    if (!m_enabled)
        s |= ControlStateDisabled;
    if (m_selected)
        s |= ControlStateSelected;
    // The bits combine: disabled and selected together give 2 | 4 = 6.
    return s;
}

bool Control::beginTracking(Point) {
    if (!m_enabled)
        return false;
    setHighlighted(true);
    sendActionsForControlEvents(ControlEventTouchDown);
    return true;
}

void Control::continueTracking(Point p) {
    bool inside = pointInside(convertPointFromView(p, nullptr));
    // Acts only when the finger crosses the edge, so moves within the control don't mark the UI as
    // changed.
    if (inside != m_highlighted)
        setHighlighted(inside);
}

void Control::endTracking(Point p, bool inside) {
    // didTapInside or an action may release the last outside reference, and members are still used
    // after the first of them.
    auto keep = shared_from_this();
    setHighlighted(false);
    // Enabled is tested again because the control may have been disabled during the touch; the
    // release then counts as outside.
    if (!inside || !m_enabled) {
        sendActionsForControlEvents(ControlEventTouchUpOutside);
        return;
    }
    // Runs before the actions so that they see the state the tap produced, such as a flipped
    // switch.
    didTapInside(p);
    sendActionsForControlEvents(ControlEventTouchUpInside);
}

void Control::cancelTracking() {
    setHighlighted(false);
    sendActionsForControlEvents(ControlEventTouchCancel);
}

}  // namespace jc
