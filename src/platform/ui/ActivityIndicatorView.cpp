/*
 * Keeps the state of a busy indicator (style, spinning or not, hidden when stopped or not). A
 * setter here stores the new value and calls ui::markChanged, even when the value is the same as
 * before.
 */
#include "platform/ui/ActivityIndicatorView.h"

namespace jc {

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorStyle style) : m_style(style) {
    // WhiteLarge starts as a 37 by 37 square, the other two styles as 20 by 20. A later change of
    // style leaves the frame alone.
    double side = style == ActivityIndicatorStyle::WhiteLarge ? 37 : 20;
    setFrame({0, 0, side, side});
    setUserInteractionEnabled(false);
}

std::shared_ptr<ActivityIndicatorView> ActivityIndicatorView::initWithActivityIndicatorStyle(
    ActivityIndicatorStyle style) {
    return std::shared_ptr<ActivityIndicatorView>(new ActivityIndicatorView(style));
}

std::shared_ptr<ActivityIndicatorView> ActivityIndicatorView::initWithFrame(Rect frame) {
    auto v = initWithActivityIndicatorStyle(ActivityIndicatorStyle::White);
    // Replaces the 20 by 20 frame the constructor set.
    v->setFrame(frame);
    return v;
}

void ActivityIndicatorView::setActivityIndicatorViewStyle(ActivityIndicatorStyle s) {
    m_style = s;
    ui::markChanged();
}

void ActivityIndicatorView::startAnimating() {
    m_animating = true;
    ui::markChanged();
}

void ActivityIndicatorView::stopAnimating() {
    m_animating = false;
    ui::markChanged();
}

void ActivityIndicatorView::setHidesWhenStopped(bool on) {
    m_hidesWhenStopped = on;
    ui::markChanged();
}

}  // namespace jc
