/*
 * Draws the picker by rebuilding it whole: rebuild() asks the data source for counts, pulls each
 * column's selection into range, makes views for the rows around it and remembers them in m_shown.
 * Layout, reloads and selection changes all take that path, so counts, selections and shown views
 * agree once it returns. A new data source or delegate only marks the cached counts stale until
 * the next layout, selection or tap. A tap is matched to a shown row, selected as from code, and
 * then reported to the delegate.
 */
#include "platform/ui/PickerView.h"

#include <algorithm>

namespace jc {

namespace {
constexpr double kMargin = 10;
constexpr int kRowsAround = 2;
}  // namespace

PickerView::PickerView() {
    setBackgroundColor(Color::white());
    // Five rows of 44 need 220 of the 216 points, so the outer rows stick out by 2 at the top and
    // bottom and are cut off.
    setClipsToBounds(true);
}

std::shared_ptr<PickerView> PickerView::create() {
    auto p = std::shared_ptr<PickerView>(new PickerView());
    p->setFrame({0, 0, 320, 216});
    return p;
}

std::shared_ptr<PickerView> PickerView::initWithFrame(Rect frame) {
    auto p = create();
    p->setFrame({frame.x, frame.y, frame.width, 216});
    return p;
}

void PickerView::setDataSource(std::weak_ptr<PickerViewDataSource> d) {
    m_dataSource = std::move(d);
    m_loaded = false;
    setNeedsLayout();
}

void PickerView::setDelegate(std::weak_ptr<PickerViewDelegate> d) {
    m_delegate = std::move(d);
    m_loaded = false;
    setNeedsLayout();
}

void PickerView::didMoveToWindow() {
    if (window())
        setNeedsLayout();
}

int PickerView::numberOfComponents() const {
    auto ds = dataSource();
    return ds ? std::max(0, ds->numberOfComponentsInPickerView(
                                std::const_pointer_cast<PickerView>(
                                    std::static_pointer_cast<const PickerView>(shared_from_this()))))
              : 0;
}

int PickerView::numberOfRowsInComponent(int component) const {
    if (component < 0 || size_t(component) >= m_rowCounts.size())
        return 0;
    return m_rowCounts[size_t(component)];
}

int PickerView::selectedRowInComponent(int component) const {
    if (component < 0 || size_t(component) >= m_selected.size())
        return -1;
    return m_selected[size_t(component)];
}

void PickerView::selectRow(int row, int component, bool) {
    // The counts must be loaded before the range check, or a selection made before the first
    // layout would be dropped.
    if (!m_loaded)
        rebuild();
    if (component < 0 || size_t(component) >= m_selected.size())
        return;
    int rows = m_rowCounts[size_t(component)];
    if (rows == 0)
        return;
    // A row out of range is moved to the nearest one rather than refused: row 9 of 5 selects row
    // 4.
    m_selected[size_t(component)] = std::clamp(row, 0, rows - 1);
    rebuild();
}

void PickerView::reloadAllComponents() { rebuild(); }

void PickerView::reloadComponent(int) { rebuild(); }

void PickerView::layoutSubviews() { rebuild(); }

// Fixed widths come off first and columns of width 0 or less share the rest. In a frame 320 wide
// with columns of 100 and 0, the second starts at 110 and gets 320 - 20 - 100 = 200. The column
// count is the size of m_rowCounts, so that must be filled before the call.
double PickerView::componentX(int c, double* width) const {
    auto d = delegate();
    int n = int(m_rowCounts.size());
    auto me = std::const_pointer_cast<PickerView>(std::static_pointer_cast<const PickerView>(shared_from_this()));
    std::vector<double> widths(size_t(n), 0);
    double fixed = 0;
    int flexible = 0;
    for (int i = 0; i < n; i++) {
        widths[size_t(i)] = d ? d->pickerViewWidthForComponent(me, i) : 0;
        if (widths[size_t(i)] > 0)
            fixed += widths[size_t(i)];
        else
            flexible++;
    }
    double avail = frame().width - 2 * kMargin - fixed;
    double x = kMargin;
    for (int i = 0; i < n; i++) {
        double w = widths[size_t(i)] > 0 ? widths[size_t(i)] : (flexible ? std::max(0.0, avail / flexible) : 0);
        if (i == c) {
            *width = w;
            return x;
        }
        x += w;
    }
    *width = 0;
    return x;
}

void PickerView::rebuild() {
    auto me = self();
    auto ds = dataSource();
    auto d = delegate();
    int n = ds ? std::max(0, ds->numberOfComponentsInPickerView(me)) : 0;
    m_rowCounts.assign(size_t(n), 0);
    // Resizing keeps the selections of columns that stay; new columns start at row 0.
    m_selected.resize(size_t(n), 0);
    for (int c = 0; c < n; c++) {
        m_rowCounts[size_t(c)] = std::max(0, ds->pickerViewNumberOfRowsInComponent(me, c));
        int rows = m_rowCounts[size_t(c)];
        int& sel = m_selected[size_t(c)];
        // An empty column holds -1 and returns to row 0 once it has rows. A selection of 7 in a
        // column cut to 5 rows becomes 4.
        sel = rows == 0 ? -1 : std::clamp(sel < 0 ? 0 : sel, 0, rows - 1);
    }
    m_loaded = true;
    // The old views stay alive in this list until the end, so that the delegate can be handed the
    // one that showed the same row and column.
    auto old = std::move(m_shown);
    m_shown.clear();
    for (auto& s : old)
        s.view->removeFromSuperview();
    for (int c = 0; c < n; c++) {
        int sel = m_selected[size_t(c)];
        if (sel < 0)
            continue;
        double rowH = d ? d->pickerViewRowHeightForComponent(me, c) : 44;
        double w = 0;
        double x = componentX(c, &w);
        double mid = (frame().height - rowH) / 2;
        for (int r = std::max(0, sel - kRowsAround); r <= std::min(m_rowCounts[size_t(c)] - 1, sel + kRowsAround);
             r++) {
            std::shared_ptr<View> reuse;
            for (auto& s : old)
                if (s.row == r && s.component == c)
                    reuse = s.view;
            std::shared_ptr<View> v = d ? d->pickerViewViewForRowForComponentReusingView(me, r, c, reuse) : nullptr;
            if (!v) {
                auto l = Label::create();
                l->setBackgroundColor(Color::clear());
                l->setFont(Font::boldSystemFontOfSize(20));
                l->setText(d ? d->pickerViewTitleForRowForComponent(me, r, c).value_or("") : "");
                v = l;
            }
            Rect f = v->frame();
            // A view smaller than its slot keeps its size and is centred; otherwise it fills the
            // slot. A 100 x 20 view in a 300 x 44 slot is moved in by 100 and down by 12.
            double vw = f.width > 0 && f.width < w ? f.width : w;
            double vh = f.height > 0 && f.height < rowH ? f.height : rowH;
            v->setFrameDirect({x + (w - vw) / 2, mid + (r - sel) * rowH + (rowH - vh) / 2, vw, vh});
            v->setUserInteractionEnabled(false);
            if (auto l = std::dynamic_pointer_cast<Label>(v))
                l->setTextColor(r == sel ? Color::black() : Color::gray());
            addSubview(v);
            m_shown.push_back({r, c, v});
        }
    }
    ui::markChanged();
}

std::shared_ptr<View> PickerView::viewForRowForComponent(int row, int component) const {
    for (auto& s : m_shown)
        if (s.row == row && s.component == component)
            return s.view;
    return nullptr;
}

void PickerView::tapRow(int row, int component) {
    if (!m_loaded)
        rebuild();
    // Unlike selectRow(), a tap outside the rows is ignored, not clamped, so the delegate hears
    // only of rows that exist.
    if (component < 0 || size_t(component) >= m_rowCounts.size() || row < 0 ||
        row >= m_rowCounts[size_t(component)])
        return;
    selectRow(row, component, true);
    if (auto d = delegate())
        d->pickerViewDidSelectRowInComponent(self(), row, component);
}

void PickerView::endTracking(Point p, bool inside) {
    if (!inside)
        return;
    Point local = convertPointFromView(p, nullptr);
    for (auto& s : m_shown) {
        // The second test accepts the whole height band of the row, since a narrow row view would
        // miss taps beside it. The column is then settled by the x range below.
        if (s.view->frame().contains(local) || (local.y >= s.view->frame().y && local.y < s.view->frame().maxY() &&
                                                  std::abs(local.x - s.view->frame().midX()) < frame().width)) {
            double w = 0;
            double x = componentX(s.component, &w);
            if (local.x >= x && local.x < x + w) {
                // Selecting rebuilds m_shown, the list being walked here, so the loop must end
                // right after this call.
                tapRow(s.row, s.component);
                return;
            }
        }
    }
}

}  // namespace jc
