#include "platform/ui/View.h"

#include <algorithm>

namespace jc {

std::shared_ptr<View> View::create() { return std::shared_ptr<View>(new View()); }

std::shared_ptr<View> View::initWithFrame(Rect frame) {
    auto v = create();
    v->setFrame(frame);
    return v;
}

void View::addSubview(const std::shared_ptr<View>& view) {
    if (!view || view.get() == this)
        return;
    auto keep = view;
    keep->removeFromSuperview();
    m_subviews.push_back(keep);
    keep->m_superview = weak_from_this();
}

void View::removeFromSuperview() {
    auto parent = m_superview.lock();
    m_superview.reset();
    if (!parent)
        return;
    auto& subs = parent->m_subviews;
    subs.erase(std::remove_if(subs.begin(), subs.end(), [this](const auto& v) { return v.get() == this; }),
               subs.end());
}

}  // namespace jc
