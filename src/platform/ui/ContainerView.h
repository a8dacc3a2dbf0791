// The view of a container controller: tells its controller at once when its
// size changes, so the child's view follows.
#pragma once

#include <functional>

#include "platform/ui/View.h"

namespace jc {

class ContainerView : public View {
public:
    static std::shared_ptr<ContainerView> make(Rect frame, std::function<void()> resized) {
        auto v = std::shared_ptr<ContainerView>(new ContainerView());
        v->setFrame(frame);
        v->m_resized = std::move(resized);
        return v;
    }
    void setFrame(Rect frame) override {
        Size old = this->frame().size();
        View::setFrame(frame);
        if (old != this->frame().size() && m_resized)
            m_resized();
    }

protected:
    // A size that arrived another way (the end of an animation) is seen at
    // the next layout.
    void layoutSubviews() override {
        if (m_resized)
            m_resized();
    }

private:
    ContainerView() = default;
    std::function<void()> m_resized;
};

}  // namespace jc
