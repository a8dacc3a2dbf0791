// Tables: sections of rows in a scroll view, asked of a data source and a
// delegate. The table asks for the cells of the rows it shows when it is
// laid out (the turn of the run loop after a reload, or layoutIfNeeded), not
// during reloadData; rows scrolled into view are asked for then. Cells that
// leave the screen, and every cell at a reload, go to a reuse pool by their
// identifier, from which dequeueReusableCellWithIdentifier takes them.
#pragma once

#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

namespace jc {

struct IndexPath {
    int section = 0;
    int row = 0;
    static IndexPath indexPathForRowInSection(int row, int section) { return {section, row}; }
    auto operator<=>(const IndexPath&) const = default;
};

enum class TableViewStyle { Plain, Grouped };
enum class TableViewCellStyle { Default, Value1, Value2, Subtitle };
enum class TableViewCellAccessoryType { None, DisclosureIndicator, DetailDisclosureButton, Checkmark };
enum class TableViewCellSelectionStyle { None, Blue, Gray };
enum class TableViewCellSeparatorStyle { None, SingleLine };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };

class TableView;

class TableViewCell : public View {
public:
    static std::shared_ptr<TableViewCell> initWithStyle(TableViewCellStyle style,
                                                        std::optional<std::string> reuseIdentifier);
    std::string className() const override { return "TableViewCell"; }

    TableViewCellStyle style() const { return m_style; }
    const std::optional<std::string>& reuseIdentifier() const { return m_reuseIdentifier; }
    std::shared_ptr<View> contentView() const { return m_contentView; }
    std::shared_ptr<Label> textLabel() const { return m_textLabel; }
    // None for the default style.
    std::shared_ptr<Label> detailTextLabel() const { return m_detailTextLabel; }
    std::shared_ptr<ImageView> imageView() const { return m_imageView; }

    TableViewCellAccessoryType accessoryType() const { return m_accessory; }
    void setAccessoryType(TableViewCellAccessoryType t);
    std::shared_ptr<View> accessoryView() const { return m_accessoryView; }
    void setAccessoryView(std::shared_ptr<View> v);
    TableViewCellSelectionStyle selectionStyle() const { return m_selectionStyle; }
    void setSelectionStyle(TableViewCellSelectionStyle s);
    bool isSelected() const { return m_selected; }
    void setSelected(bool on, bool animated = false);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool on, bool animated = false);
    std::shared_ptr<View> backgroundView() const { return m_backgroundView; }
    void setBackgroundView(std::shared_ptr<View> v);
    std::shared_ptr<View> selectedBackgroundView() const { return m_selectedBackgroundView; }
    void setSelectedBackgroundView(std::shared_ptr<View> v) { m_selectedBackgroundView = std::move(v); }
    int indentationLevel() const { return m_indentation; }
    void setIndentationLevel(int l) { m_indentation = l; }

    // Called when the cell is taken from the reuse pool.
    virtual void prepareForReuse();

    bool beginTracking(Point) override;
    void endTracking(Point, bool inside) override;
    void cancelTracking() override;

protected:
    // A cell made this way (a subclass) gets its content view in the cell as
    // soon as it is laid out or placed in a table, as initWithStyle gives it.
    TableViewCell(TableViewCellStyle style, std::optional<std::string> reuseIdentifier);
    void layoutSubviews() override;
    void installContentView();

private:
    friend class TableView;
    TableViewCellStyle m_style;
    std::optional<std::string> m_reuseIdentifier;
    std::shared_ptr<View> m_contentView;
    std::shared_ptr<Label> m_textLabel, m_detailTextLabel;
    std::shared_ptr<ImageView> m_imageView;
    TableViewCellAccessoryType m_accessory = TableViewCellAccessoryType::None;
    std::shared_ptr<View> m_accessoryView;
    std::shared_ptr<View> m_backgroundView, m_selectedBackgroundView;
    TableViewCellSelectionStyle m_selectionStyle = TableViewCellSelectionStyle::Blue;
    bool m_selected = false, m_highlighted = false;
    int m_indentation = 0;
    std::weak_ptr<TableView> m_table;
};

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSectionsInTableView(const std::shared_ptr<TableView>&) { return 1; }
    virtual int tableViewNumberOfRowsInSection(const std::shared_ptr<TableView>&, int section) = 0;
    virtual std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(const std::shared_ptr<TableView>&,
                                                                          IndexPath) = 0;
    virtual std::optional<std::string> tableViewTitleForHeaderInSection(const std::shared_ptr<TableView>&, int) {
        return std::nullopt;
    }
    virtual std::optional<std::string> tableViewTitleForFooterInSection(const std::shared_ptr<TableView>&, int) {
        return std::nullopt;
    }
};

class TableViewDelegate : public ScrollViewDelegate {
public:
    // None: the table's row height.
    virtual std::optional<double> tableViewHeightForRowAtIndexPath(const std::shared_ptr<TableView>&, IndexPath) {
        return std::nullopt;
    }
    // None refuses the selection; another path selects that row instead.
    virtual std::optional<IndexPath> tableViewWillSelectRowAtIndexPath(const std::shared_ptr<TableView>&,
                                                                       IndexPath ip) {
        return ip;
    }
    virtual void tableViewDidSelectRowAtIndexPath(const std::shared_ptr<TableView>&, IndexPath) {}
    virtual void tableViewDidDeselectRowAtIndexPath(const std::shared_ptr<TableView>&, IndexPath) {}
    virtual void tableViewWillDisplayCellForRowAtIndexPath(const std::shared_ptr<TableView>&,
                                                           const std::shared_ptr<TableViewCell>&, IndexPath) {}
    virtual void tableViewAccessoryButtonTappedForRowWithIndexPath(const std::shared_ptr<TableView>&, IndexPath) {}
};

class TableView : public ScrollView {
public:
    static constexpr double kDefaultRowHeight = 44;
    static std::shared_ptr<TableView> initWithFrameStyle(Rect frame, TableViewStyle style);
    static std::shared_ptr<TableView> create() { return initWithFrameStyle({}, TableViewStyle::Plain); }
    std::string className() const override { return "TableView"; }

    TableViewStyle style() const { return m_style; }
    std::shared_ptr<TableViewDataSource> dataSource() const { return m_dataSource.lock(); }
    void setDataSource(std::weak_ptr<TableViewDataSource> d);
    std::shared_ptr<TableViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<TableViewDelegate> d);

    double rowHeight() const { return m_rowHeight; }
    void setRowHeight(double h);
    bool allowsSelection() const { return m_allowsSelection; }
    void setAllowsSelection(bool on) { m_allowsSelection = on; }
    TableViewCellSeparatorStyle separatorStyle() const { return m_separatorStyle; }
    void setSeparatorStyle(TableViewCellSeparatorStyle s);
    Color separatorColor() const { return m_separatorColor; }
    void setSeparatorColor(Color c);
    std::shared_ptr<View> tableHeaderView() const { return m_headerView; }
    void setTableHeaderView(std::shared_ptr<View> v);
    std::shared_ptr<View> tableFooterView() const { return m_footerView; }
    void setTableFooterView(std::shared_ptr<View> v);

    // Forgets the rows; they are asked for again at the next layout.
    void reloadData();
    void reloadRowsAtIndexPaths(const std::vector<IndexPath>&) { reloadData(); }
    void insertRowsAtIndexPaths(const std::vector<IndexPath>&) { reloadData(); }
    void deleteRowsAtIndexPaths(const std::vector<IndexPath>&) { reloadData(); }
    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);

    int numberOfSections();
    int numberOfRowsInSection(int section);
    Rect rectForRowAtIndexPath(IndexPath ip);
    std::optional<IndexPath> indexPathForRowAtPoint(Point p);
    std::optional<IndexPath> indexPathForCell(const std::shared_ptr<TableViewCell>& cell) const;
    // The cell on screen for a row; none for rows out of view. Lays the table
    // out first when it waits for it.
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(IndexPath ip);
    std::vector<std::shared_ptr<TableViewCell>> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleRows();
    // How many times the data source was asked for a cell (tests).
    int cellRequestCount() const { return m_cellRequests; }

    std::optional<IndexPath> indexPathForSelectedRow() const { return m_selected; }
    // From code: no delegate call.
    void selectRowAtIndexPath(std::optional<IndexPath> ip, bool animated, TableViewScrollPosition pos);
    void deselectRowAtIndexPath(IndexPath ip, bool animated);
    void scrollToRowAtIndexPath(IndexPath ip, TableViewScrollPosition pos, bool animated);
    // As a tap on the row: the delegate's will-select, the selection, did-select.
    bool tapRowAtIndexPath(IndexPath ip);

protected:
    TableView(TableViewStyle style);
    void layoutSubviews() override;
    void didChangeContentOffset() override;
    void didMoveToWindow() override;

private:
    friend class TableViewCell;
    struct Row {
        IndexPath ip;
        Rect rect;
    };
    void load();
    void tile();
    // The rows [first, last) of m_rows that may reach into the band from top to
    // bottom (content coordinates); the rows outside it do not.
    std::pair<size_t, size_t> rowsAcross(double top, double bottom) const;
    void enqueue(const std::shared_ptr<TableViewCell>& cell);
    std::shared_ptr<TableView> self() { return std::static_pointer_cast<TableView>(shared_from_this()); }

    TableViewStyle m_style;
    std::weak_ptr<TableViewDataSource> m_dataSource;
    std::weak_ptr<TableViewDelegate> m_delegate;
    double m_rowHeight = kDefaultRowHeight;
    bool m_allowsSelection = true;
    TableViewCellSeparatorStyle m_separatorStyle = TableViewCellSeparatorStyle::SingleLine;
    Color m_separatorColor{0.88, 0.88, 0.88, 1};
    std::shared_ptr<View> m_headerView, m_footerView;
    bool m_needsReload = true;
    bool m_tiling = false;
    std::vector<int> m_rowsPerSection;
    std::vector<Row> m_rows;  // in order down the table, laid out once per reload
    std::vector<size_t> m_sectionFirstRow;  // where each section's rows start in m_rows
    std::vector<std::shared_ptr<Label>> m_sectionLabels;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> m_visible;
    std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> m_pool;
    std::optional<IndexPath> m_selected;
    int m_cellRequests = 0;
};

// A controller whose view is a table. By default it is the table's data
// source and delegate (with no rows); subclasses answer the questions.
class TableViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
public:
    static std::shared_ptr<TableViewController> initWithStyle(TableViewStyle style);
    std::string className() const override { return "TableViewController"; }
    std::shared_ptr<TableView> tableView();
    void setTableView(std::shared_ptr<TableView> table);
    TableViewStyle tableStyle() const { return m_tableStyle; }
    void loadView() override;

    int tableViewNumberOfRowsInSection(const std::shared_ptr<TableView>&, int) override { return 0; }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(const std::shared_ptr<TableView>&,
                                                                  IndexPath) override;

    template <class T>
    static std::shared_ptr<T> makeWithStyle(TableViewStyle style, std::optional<std::string> nibName = std::nullopt) {
        auto vc = ViewController::make<T>(std::move(nibName));
        vc->m_tableStyle = style;
        return vc;
    }

protected:
    TableViewController() = default;
    friend class ViewController;

private:
    TableViewStyle m_tableStyle = TableViewStyle::Plain;
};

}  // namespace jc
