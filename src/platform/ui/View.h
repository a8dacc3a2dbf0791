// The base of the UI model's view tree: a rectangle in its superview's
// coordinates with a background colour, an alpha and subviews. Plain data:
// the presenter paints it. Any thread may make a view; only the main thread
// changes one that is in a window.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"

namespace jc {

class View : public std::enable_shared_from_this<View> {
public:
    static std::shared_ptr<View> create();
    static std::shared_ptr<View> initWithFrame(Rect frame);
    virtual ~View() = default;
    // The class name the view tree dump and tests report.
    virtual std::string className() const { return "View"; }

    Rect frame() const { return m_frame; }
    virtual void setFrame(Rect frame) { m_frame = frame; }
    Color backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(Color c) { m_backgroundColor = c; }
    double alpha() const { return m_alpha; }
    void setAlpha(double a) { m_alpha = a; }
    bool isHidden() const { return m_hidden; }
    void setHidden(bool h) { m_hidden = h; }
    int tag() const { return m_tag; }
    void setTag(int t) { m_tag = t; }

    const std::vector<std::shared_ptr<View>>& subviews() const { return m_subviews; }
    std::shared_ptr<View> superview() const { return m_superview.lock(); }
    // Adds on top; a view that has a superview leaves it first.
    void addSubview(const std::shared_ptr<View>& view);
    void removeFromSuperview();

protected:
    View() = default;

private:
    Rect m_frame;
    Color m_backgroundColor = Color::clear();
    double m_alpha = 1.0;
    bool m_hidden = false;
    int m_tag = 0;
    std::vector<std::shared_ptr<View>> m_subviews;
    std::weak_ptr<View> m_superview;
};

}  // namespace jc
