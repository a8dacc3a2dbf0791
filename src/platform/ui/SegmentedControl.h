// A row of segments of equal width, each with a title or an image. A tap on
// a segment selects it and sends value-changed when the selection changed
// (every time for a momentary control, which shows no selection).
#pragma once

#include <optional>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/Image.h"

namespace jc {

enum class SegmentedControlStyle { Plain, Bordered, Bar };

class SegmentedControl : public Control {
public:
    static constexpr int NoSegment = -1;
    static std::shared_ptr<SegmentedControl> create();
    static std::shared_ptr<SegmentedControl> initWithItems(const std::vector<std::string>& titles);
    std::string className() const override { return "SegmentedControl"; }

    int numberOfSegments() const { return int(m_segments.size()); }
    void insertSegmentWithTitle(const std::string& title, int index, bool animated = false);
    void insertSegmentWithImage(std::shared_ptr<Image> image, int index, bool animated = false);
    void removeSegmentAtIndex(int index, bool animated = false);
    void removeAllSegments();
    std::optional<std::string> titleForSegmentAtIndex(int index) const;
    void setTitleForSegmentAtIndex(const std::string& title, int index);
    std::shared_ptr<Image> imageForSegmentAtIndex(int index) const;
    void setImageForSegmentAtIndex(std::shared_ptr<Image> image, int index);
    bool isEnabledForSegmentAtIndex(int index) const;
    void setEnabledForSegmentAtIndex(bool on, int index);

    // -1 when none is selected. Setting it from code sends no event.
    int selectedSegmentIndex() const { return m_selected; }
    void setSelectedSegmentIndex(int index);
    bool isMomentary() const { return m_momentary; }
    void setMomentary(bool on) { m_momentary = on; }
    SegmentedControlStyle segmentedControlStyle() const { return m_style; }
    void setSegmentedControlStyle(SegmentedControlStyle s);
    Color tintColor() const { return m_tint; }
    void setTintColor(Color c);

    // The segment under a point of the control's own coordinates, or -1.
    int segmentAtPoint(Point p) const;
    Rect rectForSegment(int index) const;
    // Selects as a tap on the segment would (value-changed included).
    void tapSegment(int index);

protected:
    SegmentedControl() = default;
    bool beginTracking(Point p) override;
    void didTapInside(Point p) override;

private:
    struct Segment {
        std::optional<std::string> title;
        std::shared_ptr<Image> image;
        bool enabled = true;
    };
    std::vector<Segment> m_segments;
    int m_selected = NoSegment;
    int m_pressed = NoSegment;
    bool m_momentary = false;
    SegmentedControlStyle m_style = SegmentedControlStyle::Plain;
    Color m_tint{0.4, 0.45, 0.55, 1};
};

}  // namespace jc
