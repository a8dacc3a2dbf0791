// Painting of tables and their cells: plain and grouped tables, separators,
// the selection, accessories.
#include <QPainterPath>
#include <map>

#include "platform/ui/TableView.h"
#include "shell/ViewPainter.h"

namespace jc::shell {

namespace {

// Paints a table in two passes around its cells: grouped panels go beneath them, separators,
// corner covers and outlines above. Both passes collect the visible cells by section through the
// same helper and shift the painter by the bounds origin, because cell frames are in content
// coordinates. Cells have two passes too, the selection first and the accessory later. One test of
// whether a cell is lit decides the selection fill, the accessory's colour and whether the
// background view is skipped, so these stay in step.
constexpr double kPad = 10;
constexpr double kAccessoryWidth = 20;

// A selection style of None keeps a cell unlit even while it is selected or highlighted.
bool isLit(const TableViewCell& cell) {
    return (cell.isSelected() || cell.isHighlighted()) && cell.selectionStyle() != TableViewCellSelectionStyle::None;
}

// `rect` is the union of the section's visible cells, so it covers only those and not rows without
// a cell. `cells` runs from top to bottom once groupsOf returns.
struct Group {
    QRectF rect;
    std::vector<QRectF> cells;
};

// The visible cells of each section, in the table's content coordinates.
std::map<int, Group> groupsOf(const TableView& table) {
    std::map<int, Group> groups;
    for (const auto& sub : table.subviews()) {
        auto cell = std::dynamic_pointer_cast<TableViewCell>(sub);
        if (!cell || cell->isHidden())
            continue;
        auto ip = table.indexPathForCell(cell);
        // A cell the table has no index path for belongs to no section and is left out.
        if (!ip)
            continue;
        QRectF r = toQRect(cell->frame());
        auto& g = groups[ip->section];
        // A new group's rect is null, so the first cell sets it and later ones extend it: 0 to 44
        // and 44 to 88 give 0 to 88.
        g.rect = g.rect.isNull() ? r : g.rect.united(r);
        g.cells.push_back(r);
    }
    // Subview order need not be row order, and the separator loop relies on the last entry being
    // the lowest cell.
    for (auto& [section, g] : groups)
        std::sort(g.cells.begin(), g.cells.end(), [](const QRectF& a, const QRectF& b) { return a.top() < b.top(); });
    return groups;
}

}  // namespace

bool ViewPainter::skipsSubview(const View& parent, const View& sub) const {
    // A lit cell shows its selection instead of its background view.
    if (auto* cell = dynamic_cast<const TableViewCell*>(&parent))
        return isLit(*cell) && cell->backgroundView().get() == &sub;
    return false;
}

void ViewPainter::paintTable(QPainter& p, const View& view) {
    const auto& table = static_cast<const TableView&>(view);
    if (table.style() != TableViewStyle::Grouped)
        return;
    // Grouped: each section's rows lie on one white rounded panel.
    Rect b = view.bounds();
    p.save();
    // With the bounds scrolled to y 100, a row at 144 is painted at 44.
    p.translate(-b.x, -b.y);
    p.setRenderHint(QPainter::Antialiasing);
    for (const auto& [section, g] : groupsOf(table)) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(g.rect, 10, 10);
    }
    p.restore();
}

void ViewPainter::paintTableOverlay(QPainter& p, const View& view) {
    const auto& table = static_cast<const TableView&>(view);
    Rect f = view.frame();
    Rect b = view.bounds();
    QColor separator = toQColor(table.separatorColor());
    bool lines = table.separatorStyle() == TableViewCellSeparatorStyle::SingleLine;
    p.save();
    p.translate(-b.x, -b.y);
    auto groups = groupsOf(table);
    if (table.style() == TableViewStyle::Grouped) {
        p.setRenderHint(QPainter::Antialiasing);
        QColor ground = toQColor(view.backgroundColor());
        for (const auto& [section, g] : groups) {
            QPainterPath outside, panel;
            outside.addRect(g.rect);
            // The half unit inset keeps the 1 wide outline, which is centred on its path, inside
            // the group's rect.
            panel.addRoundedRect(g.rect.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
            // Square cells would show at the rounded corners: cover them.
            p.fillPath(outside.subtracted(panel), ground.alpha() ? ground : QColor(Qt::white));
            // Grouped tables use this fixed grey for separators and outline; the table's separator
            // colour applies to plain ones. The outline is drawn even when separators are off.
            p.setPen(QPen(QColor(171, 171, 171), 1));
            // The last cell gets no line, as the panel's outline closes it. Writing `i + 1 < size`
            // also avoids the unsigned wrap that `size - 1` would give on an empty list.
            if (lines)
                for (size_t i = 0; i + 1 < g.cells.size(); ++i)
                    p.drawLine(QPointF(g.cells[i].left(), g.cells[i].bottom() - 0.5),
                               QPointF(g.cells[i].right(), g.cells[i].bottom() - 0.5));
            p.setBrush(Qt::NoBrush);
            p.drawPath(panel);
        }
    } else if (lines) {
        p.setPen(QPen(separator, 1));
        double lastBottom = 0;
        // The fallback also keeps the step of the filler loop above zero when no row height is
        // set; a zero step would never end it.
        double rowHeight = table.rowHeight() > 0 ? table.rowHeight() : TableView::kDefaultRowHeight;
        for (const auto& [section, g] : groups)
            for (const auto& r : g.cells) {
                p.drawLine(QPointF(r.left(), r.bottom() - 0.5), QPointF(r.right(), r.bottom() - 0.5));
                lastBottom = std::max(lastBottom, r.bottom());
            }
        // A plain table shows empty rows below its last one, to its bottom edge.
        if (!table.tableFooterView() && table.contentSize().height <= lastBottom + 1) {
            // This runs only when the content ends at the last visible row, so no filler appears
            // while more rows lie below. Two rows of 44 end at 88, so in a 200 high unscrolled
            // table the lines belong to y 132 and 176. With no rows the first is at one row
            // height.
            double y = lastBottom > 0 ? lastBottom + rowHeight : rowHeight;
            for (; y <= b.y + f.height; y += rowHeight)
                p.drawLine(QPointF(0, y - 0.5), QPointF(f.width, y - 0.5));
        }
    }
    p.restore();
}

void ViewPainter::paintCell(QPainter& p, const View& view) {
    const auto& cell = static_cast<const TableViewCell&>(view);
    if (!isLit(cell))
        return;
    Rect f = view.frame();
    QRectF r(0, 0, f.width, f.height);
    if (auto sel = cell.selectedBackgroundView()) {
        // It is no subview: paint it stretched over the cell.
        Rect sf = sel->frame();
        p.save();
        // An empty frame would divide by zero, so it is left unscaled. The scale comes before the
        // translation so that the offset counts in the selected view's own units: a view at x 5,
        // 100 wide, in a 320 wide cell scales by 3.2 and its left edge still lands on 0.
        if (sf.width > 0 && sf.height > 0)
            p.scale(f.width / sf.width, f.height / sf.height);
        p.translate(-sf.x, -sf.y);
        bool hidden = sel->isHidden();
        if (!hidden)
            paint(p, *sel);
        p.restore();
        return;
    }
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    // Every lit style except Gray gets the blue gradient; None was already turned away by isLit.
    if (cell.selectionStyle() == TableViewCellSelectionStyle::Gray) {
        g.setColorAt(0, QColor(188, 188, 188));
        g.setColorAt(1, QColor(150, 150, 150));
    } else {
        g.setColorAt(0, QColor(5, 140, 245));
        g.setColorAt(1, QColor(1, 93, 230));
    }
    p.fillRect(r, g);
}

void ViewPainter::paintCellOverlay(QPainter& p, const View& view) {
    const auto& cell = static_cast<const TableViewCell&>(view);
    // A custom accessory view replaces the built-in glyph, so nothing is drawn for it here.
    if (cell.accessoryView() || cell.accessoryType() == TableViewCellAccessoryType::None)
        return;
    Rect f = view.frame();
    bool lit = isLit(cell);
    // In a 320 wide cell the box spans 290 to 310, and the glyphs are laid out around its centre
    // at x 300.
    QRectF box(f.width - kPad - kAccessoryWidth, 0, kAccessoryWidth, f.height);
    QPointF c = box.center();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    switch (cell.accessoryType()) {
        case TableViewCellAccessoryType::DisclosureIndicator:
            // A lit cell has a dark fill, so the glyph turns white to stay visible.
            p.setPen(QPen(lit ? QColor(Qt::white) : QColor(128, 128, 128), 3, Qt::SolidLine, Qt::SquareCap,
                          Qt::MiterJoin));
            p.drawPolyline(QPolygonF({c + QPointF(-3, -6), c + QPointF(3, 0), c + QPointF(-3, 6)}));
            break;
        case TableViewCellAccessoryType::Checkmark:
            p.setPen(QPen(lit ? QColor(Qt::white) : QColor(50, 79, 133), 3, Qt::SolidLine, Qt::RoundCap,
                          Qt::RoundJoin));
            p.drawPolyline(QPolygonF({c + QPointF(-7, 0), c + QPointF(-2, 6), c + QPointF(8, -8)}));
            break;
        case TableViewCellAccessoryType::DetailDisclosureButton: {
            // The circle is 22 wide, so it passes the 20 wide box by 1 on each side. Its colours
            // are the same whether the cell is lit or not.
            QRectF circle(c.x() - 11, c.y() - 11, 22, 22);
            p.setPen(QPen(Qt::white, 2));
            p.setBrush(QColor(36, 112, 216));
            p.drawEllipse(circle);
            p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(QPolygonF({c + QPointF(-2, -5), c + QPointF(3, 0), c + QPointF(-2, 5)}));
            break;
        }
        case TableViewCellAccessoryType::None:
            break;
    }
    p.restore();
}

}  // namespace jc::shell
