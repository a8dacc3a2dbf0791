/*
 * Keeps an on/off state that a tap flips before sending value-changed, so handlers read the new
 * state; setting it from code sends nothing. Any frame given is reduced to its origin.
 */
#include "platform/ui/Switch.h"

namespace jc {

Switch::Switch() { Control::setFrame({0, 0, 94, 27}); }

std::shared_ptr<Switch> Switch::create() { return std::shared_ptr<Switch>(new Switch()); }

std::shared_ptr<Switch> Switch::initWithFrame(Rect frame) {
    auto s = create();
    s->setFrame(frame);
    return s;
}

void Switch::setFrame(Rect frame) { Control::setFrame({frame.x, frame.y, 94, 27}); }

void Switch::setOn(bool on, bool) {
    m_on = on;
    ui::markChanged();
}

void Switch::didTapInside(Point) {
    setOn(!m_on, true);
    sendActionsForControlEvents(ControlEventValueChanged);
}

}  // namespace jc
