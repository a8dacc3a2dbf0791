// The base of the controls: enabled, selected and highlighted states, and
// target-actions per control event. A touch that starts on a control is
// tracked by it; released over it, it becomes the touch-up-inside event.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/TargetAction.h"
#include "platform/ui/View.h"

namespace jc {

enum ControlEvent : unsigned {
    ControlEventTouchDown = 1u << 0,
    ControlEventTouchDownRepeat = 1u << 1,
    ControlEventTouchDragInside = 1u << 2,
    ControlEventTouchDragOutside = 1u << 3,
    ControlEventTouchDragEnter = 1u << 4,
    ControlEventTouchDragExit = 1u << 5,
    ControlEventTouchUpInside = 1u << 6,
    ControlEventTouchUpOutside = 1u << 7,
    ControlEventTouchCancel = 1u << 8,
    ControlEventValueChanged = 1u << 12,
    ControlEventEditingDidBegin = 1u << 16,
    ControlEventEditingChanged = 1u << 17,
    ControlEventEditingDidEnd = 1u << 18,
    ControlEventEditingDidEndOnExit = 1u << 19,
    ControlEventAllTouchEvents = 0x00000FFFu,
    ControlEventAllEditingEvents = 0x000F0000u,
    ControlEventAllEvents = 0xFFFFFFFFu,
};

enum ControlState : unsigned {
    ControlStateNormal = 0,
    ControlStateHighlighted = 1u << 0,
    ControlStateDisabled = 1u << 1,
    ControlStateSelected = 1u << 2,
};

class Control : public View {
public:
    using Handler = TargetAction<View>;
    std::string className() const override { return "Control"; }

    template <class T, class B>
    void addTarget(const std::shared_ptr<T>& target, void (B::*action)(), unsigned events, std::string name = {}) {
        addHandler(Handler::make(std::weak_ptr<T>(target), action, std::move(name)), events);
    }
    template <class T, class B, class S>
    void addTarget(const std::shared_ptr<T>& target, void (B::*action)(const std::shared_ptr<S>&), unsigned events,
                   std::string name = {}) {
        addHandler(Handler::make(std::weak_ptr<T>(target), action, std::move(name)), events);
    }
    template <class T, class B>
    void addTarget(const std::weak_ptr<T>& target, void (B::*action)(), unsigned events, std::string name = {}) {
        addHandler(Handler::make(target, action, std::move(name)), events);
    }
    template <class T, class B, class S>
    void addTarget(const std::weak_ptr<T>& target, void (B::*action)(const std::shared_ptr<S>&), unsigned events,
                   std::string name = {}) {
        addHandler(Handler::make(target, action, std::move(name)), events);
    }
    // A plain function (held strongly); for glue code and tests.
    void addAction(std::function<void(const std::shared_ptr<View>&)> fn, unsigned events, std::string name = {});
    void addHandler(Handler handler, unsigned events);
    // Removes the target's actions for the events (every target when null).
    void removeTarget(const void* target, unsigned events);
    bool hasActionsForControlEvents(unsigned events) const;
    // The names of the actions wired to the events, in order.
    std::vector<std::string> actionNamesForControlEvents(unsigned events) const;
    // Calls every action wired to any of the events, in the order added.
    void sendActionsForControlEvents(unsigned events);

    bool isEnabled() const { return m_enabled; }
    virtual void setEnabled(bool on);
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool on);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool on);
    unsigned state() const;

    bool beginTracking(Point p) override;
    void continueTracking(Point p) override;
    void endTracking(Point p, bool inside) override;
    void cancelTracking() override;

protected:
    Control() = default;
    // A finished tap on the control (after touch-up-inside is decided, before
    // its actions run). Switches flip here, fields start editing.
    virtual void didTapInside(Point) {}

private:
    struct Entry {
        Handler handler;
        unsigned events;
    };
    std::vector<Entry> m_entries;
    bool m_enabled = true;
    bool m_selected = false;
    bool m_highlighted = false;
};

}  // namespace jc
