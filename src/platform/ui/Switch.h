// An on/off switch. A tap flips it and sends value-changed.
#pragma once

#include "platform/ui/Control.h"

namespace jc {

class Switch : public Control {
public:
    static std::shared_ptr<Switch> create();
    // The switch keeps its own size (94 x 27); the frame gives the origin.
    static std::shared_ptr<Switch> initWithFrame(Rect frame);
    std::string className() const override { return "Switch"; }

    bool isOn() const { return m_on; }
    void setOn(bool on, bool animated = false);
    void setFrame(Rect frame) override;

protected:
    Switch();
    void didTapInside(Point) override;

private:
    bool m_on = false;
};

}  // namespace jc
