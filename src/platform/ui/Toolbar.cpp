/*
 * Shows bar items as a row of views and shares the spare width among the flexible spaces. setItems
 * makes one entry in m_itemViews for each entry in m_items, at the same index, and layoutSubviews
 * and viewForItem rely on that pairing. Each item gets a change handler that calls setItems again
 * with the current list.
 */
#include "platform/ui/Toolbar.h"

#include <algorithm>

namespace jc {

namespace {
constexpr double kGap = 10;
}

Toolbar::Toolbar() { setBackgroundColor({0.43, 0.52, 0.64, 1}); }

std::shared_ptr<Toolbar> Toolbar::create() {
    auto t = std::shared_ptr<Toolbar>(new Toolbar());
    t->setFrame({0, 0, 320, 44});
    return t;
}

std::shared_ptr<Toolbar> Toolbar::initWithFrame(Rect frame) {
    auto t = create();
    t->setFrame(frame);
    return t;
}

std::shared_ptr<Button> Toolbar::makeItemButton(const std::shared_ptr<BarButtonItem>& item, bool backStyle) {
    auto b = Button::buttonWithType(ButtonType::Custom);
    b->setTitleForState(item->displayTitle(), ControlStateNormal);
    b->setImageForState(item->image(), ControlStateNormal);
    b->setFont(Font::boldSystemFontOfSize(12));
    b->setEnabled(item->isEnabled());
    b->setOutletName(backStyle ? "backButton" : "");
    // The action holds the item weakly, so a button that outlives its item does nothing when
    // tapped.
    std::weak_ptr<BarButtonItem> weak = item;
    b->addAction(
        [weak](const std::shared_ptr<View>&) {
            if (auto i = weak.lock())
                i->press();
        },
        ControlEventTouchUpInside, item->handler().name());
    Size s = b->sizeThatFits({});
    // An item's own width wins; otherwise the button fits its content but is at least 44 wide.
    // Content of 30 gives 44, and content of 70 gives 70.
    double w = item->width() > 0 ? item->width() : std::max(s.width, 44.0);
    b->setFrame({0, 0, w, 30});
    return b;
}

void Toolbar::setItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool) {
    for (auto& v : m_itemViews)
        v->removeFromSuperview();
    m_itemViews.clear();
    m_items = std::move(items);
    // The toolbar owns the items and the items keep the handler, so a strong pointer here would
    // form a cycle.
    std::weak_ptr<View> weak = weak_from_this();
    for (auto& item : m_items) {
        item->setChangeHandler([weak] {
            if (auto t = std::static_pointer_cast<Toolbar>(weak.lock()))
                t->setItems(t->m_items);
        });
        std::shared_ptr<View> v;
        if (item->customView())
            v = item->customView();
        else if (item->systemItem() == BarButtonSystemItem::FlexibleSpace ||
                 item->systemItem() == BarButtonSystemItem::FixedSpace)
            v = nullptr;
        else
            v = makeItemButton(item);
        // A space is stored as null to keep both lists at the same indexes.
        m_itemViews.push_back(v);
        if (v)
            addSubview(v);
    }
    setNeedsLayout();
    layoutIfNeeded();
    ui::markChanged();
}

void Toolbar::setBarStyle(BarStyle s) {
    m_style = s;
    ui::markChanged();
}

void Toolbar::setTintColor(Color c) {
    m_tint = c;
    ui::markChanged();
}

std::shared_ptr<View> Toolbar::viewForItem(const std::shared_ptr<BarButtonItem>& item) const {
    for (size_t i = 0; i < m_items.size(); i++)
        if (m_items[i] == item)
            return m_itemViews[i];
    return nullptr;
}

// The first pass adds up the fixed widths, the second places the views. At width 320 with two 44
// wide buttons around one flexible space, used is 10 + 54 + 54 = 118 and flex is 202, so the
// buttons start at 10 and 266 and the last gap ends at 320.
void Toolbar::layoutSubviews() {
    double h = frame().height;
    double used = kGap;
    int flexible = 0;
    for (size_t i = 0; i < m_items.size(); i++) {
        auto& item = m_items[i];
        if (item->systemItem() == BarButtonSystemItem::FlexibleSpace)
            flexible++;
        else if (item->systemItem() == BarButtonSystemItem::FixedSpace)
            used += item->width();
        else if (m_itemViews[i])
            used += m_itemViews[i]->frame().width + kGap;
    }
    // When the items are already too wide, flexible spaces shrink to 0 and the row runs past the
    // right edge.
    double flex = flexible ? std::max(0.0, (frame().width - used) / flexible) : 0;
    double x = kGap;
    for (size_t i = 0; i < m_items.size(); i++) {
        auto& item = m_items[i];
        if (item->systemItem() == BarButtonSystemItem::FlexibleSpace) {
            x += flex;
            continue;
        }
        if (item->systemItem() == BarButtonSystemItem::FixedSpace) {
            x += item->width();
            continue;
        }
        auto& v = m_itemViews[i];
        if (!v)
            continue;
        Rect f = v->frame();
        v->setFrameDirect({x, (h - f.height) / 2, f.width, f.height});
        x += f.width + kGap;
    }
}

}  // namespace jc
