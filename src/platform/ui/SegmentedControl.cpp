/*
 * Keeps a list of segments and the index of the selected one, which insertions and removals shift
 * so that it stays on the same segment. A touch records the segment it began on, and the tap
 * counts only if it ends on that one. It then goes through tapSegment(), which checks that it is
 * enabled, updates the selection and sends value-changed.
 */
#include "platform/ui/SegmentedControl.h"

#include <algorithm>

namespace jc {

std::shared_ptr<SegmentedControl> SegmentedControl::create() {
    auto s = std::shared_ptr<SegmentedControl>(new SegmentedControl());
    s->setFrame({0, 0, 0, 44});
    return s;
}

std::shared_ptr<SegmentedControl> SegmentedControl::initWithItems(const std::vector<std::string>& titles) {
    auto s = create();
    for (auto& t : titles)
        s->m_segments.push_back({t, nullptr, true});
    // Each title gets 80 points, so three titles make a control 240 wide.
    s->setFrame({0, 0, 80.0 * double(titles.size()), 44});
    return s;
}

void SegmentedControl::insertSegmentWithTitle(const std::string& title, int index, bool) {
    // An index out of range inserts at the nearer end, whereas the other index methods ignore it
    // or report nothing.
    index = std::clamp(index, 0, numberOfSegments());
    m_segments.insert(m_segments.begin() + index, Segment{title, nullptr, true});
    // Segments from the index on move up, and the selection with them: with 1 selected, inserting
    // at 1 makes it 2. No selection is -1 and stays so, as the index is at least 0.
    if (m_selected >= index)
        m_selected++;
    ui::markChanged();
}

void SegmentedControl::insertSegmentWithImage(std::shared_ptr<Image> image, int index, bool) {
    index = std::clamp(index, 0, numberOfSegments());
    m_segments.insert(m_segments.begin() + index, Segment{std::nullopt, std::move(image), true});
    if (m_selected >= index)
        m_selected++;
    ui::markChanged();
}

void SegmentedControl::removeSegmentAtIndex(int index, bool) {
    if (index < 0 || index >= numberOfSegments())
        return;
    m_segments.erase(m_segments.begin() + index);
    // Removing the selected segment leaves none selected; no neighbour takes over and no event is
    // sent.
    if (m_selected == index)
        m_selected = NoSegment;
    else if (m_selected > index)
        m_selected--;
    ui::markChanged();
}

void SegmentedControl::removeAllSegments() {
    m_segments.clear();
    m_selected = NoSegment;
    ui::markChanged();
}

std::optional<std::string> SegmentedControl::titleForSegmentAtIndex(int index) const {
    if (index < 0 || index >= numberOfSegments())
        return std::nullopt;
    return m_segments[size_t(index)].title;
}

void SegmentedControl::setTitleForSegmentAtIndex(const std::string& title, int index) {
    if (index < 0 || index >= numberOfSegments())
        return;
    m_segments[size_t(index)].title = title;
    // A segment shows either a title or an image, so setting one drops the other.
    m_segments[size_t(index)].image.reset();
    ui::markChanged();
}

std::shared_ptr<Image> SegmentedControl::imageForSegmentAtIndex(int index) const {
    if (index < 0 || index >= numberOfSegments())
        return nullptr;
    return m_segments[size_t(index)].image;
}

void SegmentedControl::setImageForSegmentAtIndex(std::shared_ptr<Image> image, int index) {
    if (index < 0 || index >= numberOfSegments())
        return;
    m_segments[size_t(index)].image = std::move(image);
    m_segments[size_t(index)].title.reset();
    ui::markChanged();
}

bool SegmentedControl::isEnabledForSegmentAtIndex(int index) const {
    return index >= 0 && index < numberOfSegments() && m_segments[size_t(index)].enabled;
}

void SegmentedControl::setEnabledForSegmentAtIndex(bool on, int index) {
    if (index < 0 || index >= numberOfSegments())
        return;
    m_segments[size_t(index)].enabled = on;
    ui::markChanged();
}

void SegmentedControl::setSelectedSegmentIndex(int index) {
    // An index out of range clears the selection. Whether the segment is enabled is not checked
    // here, only for taps.
    m_selected = (index >= 0 && index < numberOfSegments()) ? index : NoSegment;
    ui::markChanged();
}

void SegmentedControl::setSegmentedControlStyle(SegmentedControlStyle s) {
    m_style = s;
    ui::markChanged();
}

void SegmentedControl::setTintColor(Color c) {
    m_tint = c;
    ui::markChanged();
}

Rect SegmentedControl::rectForSegment(int index) const {
    // This check also keeps a control without segments from dividing by zero.
    if (index < 0 || index >= numberOfSegments())
        return {};
    double w = frame().width / numberOfSegments();
    return {w * index, 0, w, frame().height};
}

int SegmentedControl::segmentAtPoint(Point p) const {
    if (m_segments.empty() || !pointInside(p))
        return NoSegment;
    // With three segments in 240 points, x = 170 gives 170 / 80, cut to 2. The clamp keeps a point
    // on the right edge, which would give 3, in the last segment.
    int i = int(p.x / (frame().width / numberOfSegments()));
    return std::clamp(i, 0, numberOfSegments() - 1);
}

bool SegmentedControl::beginTracking(Point p) {
    m_pressed = segmentAtPoint(convertPointFromView(p, nullptr));
    return Control::beginTracking(p);
}

void SegmentedControl::didTapInside(Point p) {
    int seg = segmentAtPoint(convertPointFromView(p, nullptr));
    // Sliding to another segment before letting go selects nothing. If both points miss the
    // segments the two are equal at -1, and tapSegment() turns that down as not enabled.
    if (seg != m_pressed)
        return;
    tapSegment(seg);
}

void SegmentedControl::tapSegment(int index) {
    if (!isEnabled() || !isEnabledForSegmentAtIndex(index))
        return;
    if (m_momentary) {
        // Set before the event so that handlers can read which segment was tapped; the same
        // segment sends again on the next tap.
        m_selected = index;
        sendActionsForControlEvents(ControlEventValueChanged);
        return;
    }
    if (index == m_selected)
        return;
    setSelectedSegmentIndex(index);
    sendActionsForControlEvents(ControlEventValueChanged);
}

}  // namespace jc
