/*
 * Implements a scrolling list that keeps cells just for the rows in view. A reload request sets a
 * flag; the next layout or count query runs load(), which asks the data source for counts and
 * titles and the delegate for heights, and stores a rectangle per row. tile() compares those
 * rectangles with the bounds, pools cells that left and requests cells for rows that came in. A
 * touch on a cell travels back through its weak table pointer to tapRowAtIndexPath, which consults
 * the delegate. The controller at the end serves as data source and delegate of the table it
 * builds.
 */
#include "platform/ui/TableView.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Window.h"

namespace jc {

namespace {
constexpr double kGroupedInset = 10;
constexpr double kGroupedGap = 10;
constexpr double kGroupedTitle = 36;
constexpr double kPlainTitle = 22;
constexpr double kAccessoryWidth = 20;
constexpr double kPad = 10;
}  // namespace

// ---------------------------------------------------------------- cells

TableViewCell::TableViewCell(TableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : m_style(style), m_reuseIdentifier(std::move(reuseIdentifier)) {
    setBackgroundColor(Color::white());
    setFrame({0, 0, 320, TableView::kDefaultRowHeight});
    m_contentView = View::initWithFrame(bounds());
    m_contentView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    m_imageView = ImageView::create();
    m_textLabel = Label::create();
    m_textLabel->setBackgroundColor(Color::clear());
    m_textLabel->setHighlightedTextColor(Color::white());
    // A row's title beside an image or an accessory is narrow: a long one
    // shrinks to fit before it is cut.
    m_textLabel->setAdjustsFontSizeToFitWidth(true);
    m_textLabel->setMinimumFontSize(12);
    switch (style) {
        case TableViewCellStyle::Default:
            m_textLabel->setFont(Font::boldSystemFontOfSize(20));
            break;
        case TableViewCellStyle::Subtitle:
            m_textLabel->setFont(Font::boldSystemFontOfSize(18));
            break;
        case TableViewCellStyle::Value1:
        case TableViewCellStyle::Value2:
            m_textLabel->setFont(Font::boldSystemFontOfSize(17));
            break;
    }
    // The Default style leaves m_detailTextLabel null, so code shared by the styles has to test it
    // before use.
    if (style != TableViewCellStyle::Default) {
        m_detailTextLabel = Label::create();
        m_detailTextLabel->setBackgroundColor(Color::clear());
        m_detailTextLabel->setHighlightedTextColor(Color::white());
        if (style == TableViewCellStyle::Subtitle) {
            m_detailTextLabel->setFont(Font::systemFontOfSize(14));
            m_detailTextLabel->setTextColor(Color::gray());
        } else {
            m_detailTextLabel->setFont(Font::systemFontOfSize(17));
            m_detailTextLabel->setTextColor({0.22, 0.33, 0.53, 1});
            m_detailTextLabel->setTextAlignment(style == TableViewCellStyle::Value1 ? TextAlignment::Right
                                                                                    : TextAlignment::Left);
        }
    }
    m_contentView->addSubview(m_imageView);
    m_contentView->addSubview(m_textLabel);
    if (m_detailTextLabel)
        m_contentView->addSubview(m_detailTextLabel);
}

std::shared_ptr<TableViewCell> TableViewCell::initWithStyle(TableViewCellStyle style,
                                                            std::optional<std::string> reuseIdentifier) {
    // The constructor leaves the content view unattached. Attaching it and laying out here gives
    // the caller a cell whose labels already have frames, based on the initial width of 320.
    auto c = std::shared_ptr<TableViewCell>(new TableViewCell(style, std::move(reuseIdentifier)));
    c->installContentView();
    c->setNeedsLayout();
    c->layoutIfNeeded();
    return c;
}

void TableViewCell::setAccessoryType(TableViewCellAccessoryType t) {
    m_accessory = t;
    setNeedsLayout();
    ui::markChanged();
}

// Null removes the current accessory view. A custom view takes precedence over the accessory type
// in layoutSubviews, whatever the order in which the two were set.
void TableViewCell::setAccessoryView(std::shared_ptr<View> v) {
    if (m_accessoryView)
        m_accessoryView->removeFromSuperview();
    m_accessoryView = std::move(v);
    if (m_accessoryView)
        addSubview(m_accessoryView);
    setNeedsLayout();
}

void TableViewCell::setSelectionStyle(TableViewCellSelectionStyle s) {
    m_selectionStyle = s;
    ui::markChanged();
}

void TableViewCell::setBackgroundView(std::shared_ptr<View> v) {
    if (m_backgroundView)
        m_backgroundView->removeFromSuperview();
    m_backgroundView = std::move(v);
    if (m_backgroundView) {
        m_backgroundView->setFrame(bounds());
        m_backgroundView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
        // Index 0 keeps the background beneath the content view, and installContentView relies on
        // that position. The resizing mask makes it follow the cell when tile() assigns the row's
        // rectangle.
        insertSubviewAtIndex(m_backgroundView, 0);
    }
}

// Selected and highlighted are separate flags with one shared look: the labels and image are lit
// when either is set. With selection style None the flag is still stored, but nothing lights up.
void TableViewCell::setSelected(bool on, bool) {
    m_selected = on;
    bool lit = (m_selected || m_highlighted) && m_selectionStyle != TableViewCellSelectionStyle::None;
    m_textLabel->setHighlighted(lit);
    if (m_detailTextLabel)
        m_detailTextLabel->setHighlighted(lit);
    m_imageView->setHighlighted(lit);
    ui::markChanged();
}

void TableViewCell::setHighlighted(bool on, bool animated) {
    m_highlighted = on;
    // Passes the selected flag back unchanged so that the lit state is worked out in one place.
    // Ending a highlight on a selected row therefore leaves it lit.
    setSelected(m_selected, animated);
}

// Resets just the selected state. Text, image and accessory keep the values of the row the cell
// last showed, so a data source has to set each of them again, including clearing those the new
// row does not use.
void TableViewCell::prepareForReuse() { setSelected(false); }

// Returns false, without highlighting, when the cell has no live table or the table does not allow
// selection.
bool TableViewCell::beginTracking(Point) {
    auto t = m_table.lock();
    if (!t || !t->allowsSelection())
        return false;
    setHighlighted(true);
    return true;
}

void TableViewCell::endTracking(Point, bool inside) {
    // The highlight ends even when the touch is released outside. After an accepted tap, the lit
    // look comes from the selection that tapRowAtIndexPath makes.
    setHighlighted(false);
    auto t = m_table.lock();
    if (!t || !inside)
        return;
    auto self = std::static_pointer_cast<TableViewCell>(shared_from_this());
    // The table looks among its visible cells, so a cell that was recycled during the touch has no
    // index path and its tap is dropped.
    if (auto ip = t->indexPathForCell(self))
        t->tapRowAtIndexPath(*ip);
}

void TableViewCell::cancelTracking() { setHighlighted(false); }

// Safe to repeat: it returns at once if the content view already sits in this cell, which lets the
// factory, tile() and layoutSubviews each call it.
void TableViewCell::installContentView() {
    if (m_contentView->superview().get() == this)
        return;
    // Above the background view, below the accessory view.
    const bool background = m_backgroundView && m_backgroundView->superview().get() == this;
    insertSubviewAtIndex(m_contentView, background ? 1 : 0);
}

void TableViewCell::layoutSubviews() {
    installContentView();
    Rect b = bounds();
    // Width kept free at the right edge. A custom view 40 wide reserves 50, its width plus the
    // padding; a built-in accessory reserves 30, so a 320 wide cell leaves 290 for the content
    // view.
    double accessory = 0;
    if (m_accessoryView) {
        Rect f = m_accessoryView->frame();
        m_accessoryView->setFrameDirect({b.width - f.width - kPad, (b.height - f.height) / 2, f.width, f.height});
        accessory = f.width + kPad;
    } else if (m_accessory != TableViewCellAccessoryType::None) {
        accessory = kAccessoryWidth + kPad;
    }
    m_contentView->setFrameDirect({0, 0, std::max(0.0, b.width - accessory), b.height});
    Rect c = m_contentView->bounds();
    double x = kPad + m_indentation * 10.0;
    if (auto img = m_imageView->image()) {
        Size s = img->size();
        // A tall image shrinks to the row's height with its proportions kept, while a small one is
        // not enlarged: 60 by 80 in a row 40 high becomes 30 by 40. The test on s.height avoids
        // dividing by zero.
        double h = std::min(s.height, c.height);
        double w = s.height > 0 ? s.width * h / s.height : s.width;
        // Subtracting kPad puts an unindented image flush with the left edge. Text then starts one
        // pad after it: an image 30 wide moves x from 10 to 40.
        m_imageView->setFrameDirect({x - kPad, (c.height - h) / 2, w, h});
        x = m_imageView->frame().maxX() + kPad;
    } else {
        m_imageView->setFrameDirect({0, 0, 0, 0});
    }
    // Room for text after the left start and a right margin: content 290 wide with x at 10 leaves
    // 270. The floor of 0 covers a wide image or deep indentation that uses up the row.
    double w = std::max(0.0, c.width - x - kPad);
    switch (m_style) {
        case TableViewCellStyle::Default:
            m_textLabel->setFrameDirect({x, 0, w, c.height});
            break;
        case TableViewCellStyle::Subtitle: {
            bool hasDetail = !m_detailTextLabel->text().empty();
            // With no detail text the title takes the full height, so it is centred as in the
            // Default style, and the detail label collapses to zero height at the bottom.
            if (!hasDetail) {
                m_textLabel->setFrameDirect({x, 0, w, c.height});
                m_detailTextLabel->setFrameDirect({x, c.height, w, 0});
                break;
            }
            double th = std::ceil(m_textLabel->font().lineHeight());
            // A single line uses the font's line height without measuring. Otherwise the text is
            // measured within w, under a limit of 1e9 when the count is 0 (no line limit) or of
            // that many line heights, and the result is capped at the room left below the title.
            int lines = m_detailTextLabel->numberOfLines();
            double lh = m_detailTextLabel->font().lineHeight();
            // Whole points, so that the label's last line is not lost to rounding.
            double dh = lines == 1 ? std::ceil(lh)
                                   : std::min(c.height - th,
                                              std::ceil(text::sizeWithFontConstrainedToSize(
                                                            m_detailTextLabel->text(), m_detailTextLabel->font(),
                                                            {w, lines == 0 ? 1e9 : lh * lines})
                                                            .height));
            // Centres title and detail as one block: in a cell 60 high, 22 for the title and 18
            // for the detail give a top of 10. When the title alone is taller than the cell, dh
            // can come out negative, hence the floor on the detail's height below.
            double top = std::max(0.0, (c.height - th - dh) / 2);
            m_textLabel->setFrameDirect({x, top, w, th});
            m_detailTextLabel->setFrameDirect({x, top + th, w, std::max(0.0, dh)});
            break;
        }
        case TableViewCellStyle::Value1:
            m_textLabel->setFrameDirect({x, 0, w / 2, c.height});
            m_detailTextLabel->setFrameDirect({x + w / 2, 0, w / 2, c.height});
            break;
        // The title gets a fixed column of 70, then a gap of 10, and the detail takes the rest:
        // with w at 270 it is 190 wide.
        case TableViewCellStyle::Value2:
            m_textLabel->setFrameDirect({x, 0, 70, c.height});
            m_detailTextLabel->setFrameDirect({x + 80, 0, std::max(0.0, w - 80), c.height});
            break;
    }
}

// ---------------------------------------------------------------- the table

TableView::TableView(TableViewStyle style) : m_style(style) {
    setBackgroundColor(style == TableViewStyle::Grouped ? Color::groupTableViewBackground() : Color::white());
}

std::shared_ptr<TableView> TableView::initWithFrameStyle(Rect frame, TableViewStyle style) {
    auto t = std::shared_ptr<TableView>(new TableView(style));
    t->setFrame(frame);
    return t;
}

void TableView::setDataSource(std::weak_ptr<TableViewDataSource> d) {
    m_dataSource = std::move(d);
    reloadData();
}

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> d) {
    // The base class needs the delegate as well, and it must get it before the move on the next
    // line empties d.
    ScrollView::setDelegate(d);
    m_delegate = std::move(d);
    reloadData();
}

void TableView::setRowHeight(double h) {
    m_rowHeight = h;
    // Row rectangles are stored with their heights already applied, so a new default height has no
    // effect until load() rebuilds them.
    reloadData();
}

void TableView::setSeparatorStyle(TableViewCellSeparatorStyle s) {
    m_separatorStyle = s;
    ui::markChanged();
}

void TableView::setSeparatorColor(Color c) {
    m_separatorColor = c;
    ui::markChanged();
}

void TableView::setTableHeaderView(std::shared_ptr<View> v) {
    if (m_headerView)
        m_headerView->removeFromSuperview();
    m_headerView = std::move(v);
    if (m_headerView)
        addSubview(m_headerView);
    // The header pushes the rows down, so their offsets must be computed again. load() takes the
    // header's height from its frame but replaces its position and width.
    reloadData();
}

void TableView::setTableFooterView(std::shared_ptr<View> v) {
    if (m_footerView)
        m_footerView->removeFromSuperview();
    m_footerView = std::move(v);
    if (m_footerView)
        addSubview(m_footerView);
    reloadData();
}

// Marks the table without asking the data source anything, so several calls before the next layout
// cost a single load(). Until that runs, m_rows and m_visible still describe the old data, which
// is why the count queries check the flag first.
void TableView::reloadData() {
    m_needsReload = true;
    setNeedsLayout();
}

void TableView::didMoveToWindow() {
    if (window())
        setNeedsLayout();
}

// A cell without a reuse identifier is not pooled: the table lets go of it, and it is destroyed
// unless someone else holds it.
void TableView::enqueue(const std::shared_ptr<TableViewCell>& cell) {
    cell->removeFromSuperview();
    if (cell->reuseIdentifier())
        m_pool[*cell->reuseIdentifier()].push_back(cell);
}

// Takes the cell that was pooled last. It leaves the pool as it is handed out, so two rows cannot
// receive the same one. Null means that none is waiting and the data source has to make a new
// cell.
std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
    auto it = m_pool.find(identifier);
    if (it == m_pool.end() || it->second.empty())
        return nullptr;
    auto cell = it->second.back();
    it->second.pop_back();
    cell->prepareForReuse();
    return cell;
}

// Rebuilds the geometry in one pass down the table, with y as the running offset, and creates no
// cells. m_rows is one flat list across the sections, and m_sectionFirstRow tells where each
// begins: sections of 3 and 2 rows start at 0 and 3, so row 1 of section 1 is m_rows[4]. The
// selection does not survive a reload.
void TableView::load() {
    // Cleared before the callbacks below, so a data source that asks the table for a count
    // meanwhile does not start load() again. A reloadData() made during a callback sets it anew
    // and is honoured later.
    m_needsReload = false;
    auto me = self();
    auto ds = dataSource();
    auto d = delegate();
    // The old cells go to the pool before the map is emptied, which lets the next tile() reuse
    // them for the new data.
    for (auto& [ip, cell] : m_visible)
        enqueue(cell);
    m_visible.clear();
    for (auto& l : m_sectionLabels)
        l->removeFromSuperview();
    m_sectionLabels.clear();
    m_rows.clear();
    m_rowsPerSection.clear();
    m_sectionFirstRow.clear();
    m_selected.reset();
    bool grouped = m_style == TableViewStyle::Grouped;
    double width = frame().width;
    double y = 0;
    if (m_headerView) {
        Rect f = m_headerView->frame();
        m_headerView->setFrameDirect({0, 0, width, f.height});
        y = f.height;
    }
    // Without a data source there are no sections, yet the header and footer views are still
    // placed. Negative counts are treated as 0.
    int sections = ds ? std::max(0, ds->numberOfSectionsInTableView(me)) : 0;
    // Captures y by reference and puts the label at its current value without advancing it, so the
    // caller adds h afterwards. The title must hold a value, as it is dereferenced unchecked.
    auto addTitle = [&](const std::optional<std::string>& title, double h) {
        auto l = Label::initWithFrame({grouped ? kGroupedInset + kPad : kPad, y, width - 2 * kPad, h});
        l->setText(*title);
        l->setBackgroundColor(grouped ? Color::clear() : Color{0.6, 0.65, 0.7, 1});
        l->setFont(Font::boldSystemFontOfSize(grouped ? 17 : 18));
        l->setTextColor(grouped ? Color{0.3, 0.34, 0.42, 1} : Color::white());
        addSubview(l);
        m_sectionLabels.push_back(l);
    };
    for (int s = 0; s < sections; s++) {
        int rows = std::max(0, ds->tableViewNumberOfRowsInSection(me, s));
        m_rowsPerSection.push_back(rows);
        m_sectionFirstRow.push_back(m_rows.size());
        auto title = ds->tableViewTitleForHeaderInSection(me, s);
        if (grouped) {
            // A grouped section starting at 0 with a title and two rows of 40 has its title at 10
            // and its rows at 46 and 86; with no footer title it ends at 136, after the closing
            // gap.
            y += kGroupedGap;
            if (title) {
                addTitle(title, kGroupedTitle);
                y += kGroupedTitle;
            }
        } else if (title) {
            addTitle(title, kPlainTitle);
            y += kPlainTitle;
        }
        for (int r = 0; r < rows; r++) {
            IndexPath ip{s, r};
            double h = m_rowHeight;
            if (d)
                if (auto custom = d->tableViewHeightForRowAtIndexPath(me, ip))
                    h = *custom;
            // Rows go down the table, none upwards: tiling finds the rows in
            // view by a search over their offsets.
            h = std::max(0.0, h);
            Rect rect = grouped ? Rect{kGroupedInset, y, width - 2 * kGroupedInset, h} : Rect{0, y, width, h};
            m_rows.push_back({ip, rect});
            y += h;
        }
        auto footer = ds->tableViewTitleForFooterInSection(me, s);
        if (footer) {
            addTitle(footer, kPlainTitle);
            y += kPlainTitle;
        }
        if (grouped)
            y += kGroupedGap;
    }
    if (m_footerView) {
        Rect f = m_footerView->frame();
        m_footerView->setFrameDirect({0, y, width, f.height});
        y += f.height;
    }
    setContentSize({width, y});
    // Content that became shorter can leave the old offset past its end, so the offset is pulled
    // back. If it is still in range, the origin is left alone.
    Point o = contentOffset();
    Point c = clampedOffset(o);
    if (c != o)
        setBoundsOrigin(c);
}

void TableView::tile() {
    // The callbacks below can lead back here, for example a data source that calls
    // cellForRowAtIndexPath, which forces layout. The nested call must do nothing, or it would
    // change m_visible and request cells while the outer pass is still at work.
    if (m_tiling)
        return;
    m_tiling = true;
    auto me = self();
    auto ds = dataSource();
    auto d = delegate();
    Rect visible = bounds();
    const auto [first, last] = rowsAcross(visible.y, visible.maxY());
    // Cells that went out of view go back to the pool.
    for (auto it = m_visible.begin(); it != m_visible.end();) {
        Rect r = rectForRowAtIndexPath(it->first);
        if (!r.intersects(visible)) {
            enqueue(it->second);
            // erase returns the next iterator, so this branch must not advance again.
            it = m_visible.erase(it);
        } else {
            it->second->setFrame(r);
            ++it;
        }
    }
    if (ds) {
        for (size_t i = first; i < last; ++i) {
            const Row& row = m_rows[i];
            // The range from rowsAcross looks at vertical position alone, so the full intersection
            // is tested too. A row that already has a cell keeps it and causes no new request.
            if (!row.rect.intersects(visible) || m_visible.count(row.ip))
                continue;
            m_cellRequests++;
            auto cell = ds->tableViewCellForRowAtIndexPath(me, row.ip);
            // A null from the data source is replaced by a blank cell, so the steps below can rely
            // on having one.
            if (!cell)
                cell = TableViewCell::initWithStyle(TableViewCellStyle::Default, std::nullopt);
            // A cell class made through its own constructor gets its content view here.
            cell->installContentView();
            // The cell's way back to the table: without it beginTracking refuses the touch.
            cell->m_table = me;
            cell->setFrame(row.rect);
            // Selection belongs to the index path, not the cell. A recycled cell takes its state
            // from m_selected here, which also lights a row that was selected while out of view.
            cell->setSelected(m_selected == row.ip);
            // Comes after the frame and selected state are set and before the cell enters the
            // table, so the delegate can still adjust both before the cell is shown.
            if (d)
                d->tableViewWillDisplayCellForRowAtIndexPath(me, cell, row.ip);
            // Index 0 places the cell beneath the subviews already there, so section titles stay
            // on top of the rows.
            insertSubviewAtIndex(cell, 0);
            m_visible[row.ip] = cell;
            cell->layoutIfNeeded();
        }
    }
    m_tiling = false;
}

void TableView::layoutSubviews() {
    if (m_needsReload)
        load();
    tile();
}

void TableView::didChangeContentOffset() {
    // Scrolling tiles at once rather than waiting for layout. With a reload pending the stored
    // rectangles are out of date, so the work is left to layoutSubviews, which loads first.
    if (!m_needsReload)
        tile();
}

int TableView::numberOfSections() {
    if (m_needsReload)
        load();
    return int(m_rowsPerSection.size());
}

int TableView::numberOfRowsInSection(int section) {
    if (m_needsReload)
        load();
    if (section < 0 || size_t(section) >= m_rowsPerSection.size())
        return 0;
    return m_rowsPerSection[size_t(section)];
}

// An index path outside the loaded data gives an empty rectangle, which scrollToRowAtIndexPath
// takes as nothing to do. This reads the stored geometry without running a pending load(), so a
// caller has to see to that first.
Rect TableView::rectForRowAtIndexPath(IndexPath ip) {
    if (ip.section < 0 || size_t(ip.section) >= m_sectionFirstRow.size() || ip.row < 0 ||
        ip.row >= m_rowsPerSection[size_t(ip.section)])
        return {};
    return m_rows[m_sectionFirstRow[size_t(ip.section)] + size_t(ip.row)].rect;
}

// Two binary searches give a half-open range of indexes into m_rows. With three rows of 40 from 0
// and a view from 40 to 100, row 0 ends exactly at 40 and is left out, while row 2 starts at 80
// and is kept, giving {1, 3}. With no rows both ends are 0.
std::pair<size_t, size_t> TableView::rowsAcross(double top, double bottom) const {
    // Both the tops and the bottoms of the rows only grow down the list.
    auto begin = std::partition_point(m_rows.begin(), m_rows.end(), [&](const Row& r) { return r.rect.maxY() <= top; });
    auto end = std::partition_point(begin, m_rows.end(), [&](const Row& r) { return r.rect.y < bottom; });
    return {size_t(begin - m_rows.begin()), size_t(end - m_rows.begin())};
}

// The point is in content coordinates, like the stored rectangles. Gaps, titles, the header and
// the footer belong to no row and give no result.
std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point p) {
    if (m_needsReload)
        load();
    for (auto& r : m_rows)
        if (r.rect.contains(p))
            return r.ip;
    return std::nullopt;
}

std::optional<IndexPath> TableView::indexPathForCell(const std::shared_ptr<TableViewCell>& cell) const {
    for (auto& [ip, c] : m_visible)
        if (c == cell)
            return ip;
    return std::nullopt;
}

// Layout runs first so that m_visible matches the current offset and data. A row out of view gives
// null; no cell is made for it.
std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(IndexPath ip) {
    layoutIfNeeded();
    auto it = m_visible.find(ip);
    return it == m_visible.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() {
    layoutIfNeeded();
    std::vector<std::shared_ptr<TableViewCell>> out;
    for (auto& [ip, c] : m_visible)
        out.push_back(c);
    return out;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() {
    layoutIfNeeded();
    std::vector<IndexPath> out;
    for (auto& [ip, c] : m_visible)
        out.push_back(ip);
    return out;
}

// Selects from code without asking or telling the delegate; tapRowAtIndexPath adds those calls. No
// index path just clears the selection. A row out of view is recorded in m_selected, and tile()
// lights its cell when it appears.
void TableView::selectRowAtIndexPath(std::optional<IndexPath> ip, bool animated, TableViewScrollPosition pos) {
    if (m_selected)
        if (auto it = m_visible.find(*m_selected); it != m_visible.end())
            it->second->setSelected(false, animated);
    m_selected = ip;
    if (!ip)
        return;
    if (auto it = m_visible.find(*ip); it != m_visible.end())
        it->second->setSelected(true, animated);
    if (pos != TableViewScrollPosition::None)
        scrollToRowAtIndexPath(*ip, pos, animated);
}

void TableView::deselectRowAtIndexPath(IndexPath ip, bool animated) {
    if (auto it = m_visible.find(ip); it != m_visible.end())
        it->second->setSelected(false, animated);
    // The stored selection is dropped only if it is this row, so deselecting some other row leaves
    // it in place.
    if (m_selected == ip)
        m_selected.reset();
}

void TableView::scrollToRowAtIndexPath(IndexPath ip, TableViewScrollPosition pos, bool animated) {
    if (m_needsReload)
        load();
    Rect r = rectForRowAtIndexPath(ip);
    if (r.isEmpty())
        return;
    Rect b = bounds();
    Point target = contentOffset();
    // For a row from 400 to 440 in a table 300 high, Top aims at 400, Middle at 270 and Bottom at
    // 140. The target is clamped before use, so rows near either end may stop short of the
    // requested position.
    switch (pos) {
        case TableViewScrollPosition::None:
            scrollRectToVisible(r, animated);
            return;
        case TableViewScrollPosition::Top:
            target.y = r.y;
            break;
        case TableViewScrollPosition::Middle:
            target.y = r.midY() - b.height / 2;
            break;
        case TableViewScrollPosition::Bottom:
            target.y = r.maxY() - b.height;
            break;
    }
    setContentOffset(clampedOffset(target), animated);
}

// Runs the full sequence of a tap and returns true if a row was selected. The delegate may refuse
// by returning nothing, or redirect to another row. The old row is then deselected and reported
// before the new one is selected, and the final call comes when m_selected is already up to date.
// Tapping the selected row again skips the deselection but still reports the selection.
bool TableView::tapRowAtIndexPath(IndexPath ip) {
    if (!m_allowsSelection)
        return false;
    // Carries out a pending reload, so that the range check below uses current counts.
    layoutIfNeeded();
    if (ip.section < 0 || size_t(ip.section) >= m_rowsPerSection.size() || ip.row < 0 ||
        ip.row >= m_rowsPerSection[size_t(ip.section)])
        return false;
    auto me = self();
    auto d = delegate();
    std::optional<IndexPath> target = ip;
    if (d)
        target = d->tableViewWillSelectRowAtIndexPath(me, ip);
    if (!target)
        return false;
    if (m_selected && *m_selected != *target) {
        // A copy, because deselectRowAtIndexPath resets m_selected and the delegate still needs
        // the old path afterwards.
        auto old = *m_selected;
        deselectRowAtIndexPath(old, false);
        if (d)
            d->tableViewDidDeselectRowAtIndexPath(me, old);
    }
    selectRowAtIndexPath(target, false, TableViewScrollPosition::None);
    if (d)
        d->tableViewDidSelectRowAtIndexPath(me, *target);
    return true;
}

// ---------------------------------------------------------------- controller

std::shared_ptr<TableViewController> TableViewController::initWithStyle(TableViewStyle style) {
    return makeWithStyle<TableViewController>(style);
}

// Null when the controller's view is not a table, so a subclass that installs some other view has
// to check.
std::shared_ptr<TableView> TableViewController::tableView() { return std::dynamic_pointer_cast<TableView>(view()); }

void TableViewController::setTableView(std::shared_ptr<TableView> table) { setView(std::move(table)); }

void TableViewController::loadView() {
    // A view from the nib is kept if it is a table, and its data source and delegate are not
    // touched here. Otherwise control falls through and a table built in code takes its place.
    if (nibName()) {
        ViewController::loadView();
        if (std::dynamic_pointer_cast<TableView>(view()))
            return;
    }
    auto table = TableView::initWithFrameStyle(Screen::applicationFrame(), m_tableStyle);
    table->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    auto self = std::static_pointer_cast<TableViewController>(shared_from_this());
    // One controller fills both roles. The setters take weak pointers, so the table does not keep
    // its controller alive.
    table->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
    setView(table);
}

std::shared_ptr<TableViewCell> TableViewController::tableViewCellForRowAtIndexPath(const std::shared_ptr<TableView>&,
                                                                                   IndexPath) {
    // Fallback for a subclass that does not supply cells: a blank one, with no reuse identifier
    // and so not pooled when it scrolls away.
    return TableViewCell::initWithStyle(TableViewCellStyle::Default, std::nullopt);
}

}  // namespace jc
