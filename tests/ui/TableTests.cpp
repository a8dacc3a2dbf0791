/*
 * Runs a table view against in-memory data sources and checks which cells it asks for, when, and
 * where it puts them. The sources note each request, so a test can tell a cell that was built from
 * one that was reused, and a layout that asked for rows from one that did not. Each test hangs a
 * table in the fixture's window, sets its source, then forces layout directly or by draining the
 * run loop. Only after that are there cells to look up. The later tests add grouped insets,
 * selection by touch, scrolling over uneven rows and the table controller's default source.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "platform/core/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"

using namespace jc;

namespace {

// Serves one list of strings as both data source and delegate. The log takes cell requests and
// selections in the order they arrive, so tests clear it when they care only about what follows.
struct List : TableViewDataSource, TableViewDelegate {
    std::vector<std::string> rows;
    std::vector<std::string> log;
    // Applies to row 0 alone, and only when set; the other rows then show that the table's own row
    // height is still used.
    std::optional<double> tallRowHeight;
    // Counts cells constructed, while the "cell" entries in the log count cells requested. The gap
    // between the two is the number of reuses.
    int made = 0;
    int tableViewNumberOfRowsInSection(const std::shared_ptr<TableView>&, int) override { return int(rows.size()); }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(const std::shared_ptr<TableView>& tv,
                                                                  IndexPath ip) override {
        auto cell = tv->dequeueReusableCellWithIdentifier("Cell");
        if (!cell) {
            made++;
            cell = TableViewCell::initWithStyle(TableViewCellStyle::Subtitle, "Cell");
        }
        // The text is set on reused cells too, since a cell from the pool still carries the label
        // of the row it showed before.
        cell->textLabel()->setText(rows[size_t(ip.row)]);
        log.push_back("cell " + std::to_string(ip.row));
        return cell;
    }
    std::optional<double> tableViewHeightForRowAtIndexPath(const std::shared_ptr<TableView>&, IndexPath ip) override {
        if (ip.row == 0 && tallRowHeight)
            return tallRowHeight;
        // No value means the delegate has no opinion, and the table falls back to its row height,
        // such as the 55 in the grouped test.
        return std::nullopt;
    }
    void tableViewDidSelectRowAtIndexPath(const std::shared_ptr<TableView>&, IndexPath ip) override {
        log.push_back("select " + std::to_string(ip.row));
    }
};

class TableTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The run loop and the application are shared by the whole process, so both are reset
        // before the window is made. With a manual clock, time moves only when a test advances it.
        RunLoop::main().reset(std::make_shared<ManualClock>());
        Application::shared().resetForTests();
        window = Window::create();
        window->makeKeyAndVisible();
        list = std::make_shared<List>();
        for (int i = 0; i < 30; i++)
            list->rows.push_back("row " + std::to_string(i));
    }
    std::shared_ptr<Window> window;
    std::shared_ptr<List> list;
};

// A cell class of its own, made through the constructor rather than initWithStyle.
struct OwnCell : TableViewCell {
    // The reuse identifier is given here, but OwnCells never dequeues, so each request builds a
    // fresh cell.
    OwnCell() : TableViewCell(TableViewCellStyle::Subtitle, std::string("Own")) {}
};
struct OwnCells : List {
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(const std::shared_ptr<TableView>&,
                                                                  IndexPath ip) override {
        auto cell = std::make_shared<OwnCell>();
        cell->textLabel()->setText(rows[size_t(ip.row)]);
        cell->detailTextLabel()->setText("detail " + std::to_string(ip.row));
        return cell;
    }
};

// Covers cells whose labels are set before the cell has ever been laid out. The label must end up
// in the window through the content view and the cell, and with a width above zero, or its text
// would not be seen.
TEST_F(TableTest, EveryCellShowsItsLabelsInItsContentViewHoweverItIsMade) {
    auto own = std::make_shared<OwnCells>();
    own->rows = {"first", "second"};
    auto table = TableView::initWithFrameStyle({0, 0, 320, 460}, TableViewStyle::Plain);
    table->setDataSource(own);
    window->addSubview(table);
    table->reloadData();
    table->layoutIfNeeded();
    for (int r = 0; r < 2; ++r) {
        // An index path is written section first, then row, so this is row r of section 0.
        auto cell = table->cellForRowAtIndexPath({0, r});
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->contentView()->superview(), cell);
        EXPECT_EQ(cell->textLabel()->window(), window);
        EXPECT_GT(cell->textLabel()->frame().width, 0);
    }
    EXPECT_TRUE(driver::isShowing("first"));
    EXPECT_TRUE(driver::isShowing("detail 1"));
    // Laid out on its own, outside a table, it has its content view too.
    auto loose = std::make_shared<OwnCell>();
    loose->layoutIfNeeded();
    EXPECT_EQ(loose->contentView()->superview(), loose);
}

// Reloading only marks the table as out of date. The log stays empty until the drain runs the
// pending layout, which lets a source change its data in between.
TEST_F(TableTest, CellsAreAskedForWhenTheTableIsLaidOutNotAtReload) {
    auto table = TableView::initWithFrameStyle({0, 0, 320, 460}, TableViewStyle::Plain);
    table->setRowHeight(60);
    table->setDataSource(list);
    table->setDelegate(list);
    window->addSubview(table);
    table->reloadData();
    EXPECT_TRUE(list->log.empty());
    // Rows loaded after the reload but before the layout are what the table shows.
    list->rows[0] = "changed";
    RunLoop::main().drain();
    ASSERT_EQ(list->log.size(), 8u);  // 460 / 60: rows 0..7 are in view
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0})->textLabel()->text(), "changed");
    // Row 20 starts at 20 * 60 = 1200, far below the 460 points in view, so it has no cell and the
    // lookup gives null.
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 20}), nullptr);
    // The content height counts all 30 rows, 1800 points, although only 8 cells exist.
    EXPECT_EQ(table->contentSize().height, 30 * 60);
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 2}), (Rect{0, 120, 320, 60}));
    // Another layout asks nothing more.
    table->setNeedsLayout();
    // Rows that already have a cell keep it through a plain layout; only a reload makes the table
    // ask for them again.
    RunLoop::main().drain();
    EXPECT_EQ(list->log.size(), 8u);
}

// Only the data source is set here, so all rows take the height of 60 and the row numbers follow
// from simple division.
TEST_F(TableTest, ScrollingAsksForNewRowsAndReusesCellsThatLeft) {
    auto table = TableView::initWithFrameStyle({0, 0, 320, 460}, TableViewStyle::Plain);
    table->setRowHeight(60);
    table->setDataSource(list);
    window->addSubview(table);
    table->layoutIfNeeded();
    EXPECT_EQ(list->made, 8);
    // The view now spans 600 to 1060, which is rows 10 to 17. The checks follow with no layout or
    // drain between, so the table must fetch the new rows within this call. It must also release
    // the old cells before asking, or none would be free to reuse.
    table->setContentOffset({0, 600});
    EXPECT_EQ(list->log.back(), "cell 17");
    EXPECT_EQ(list->made, 8 + 0) << "rows 10..17 come from the reused cells of rows 0..7";
    EXPECT_NE(table->cellForRowAtIndexPath({0, 10}), nullptr);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0}), nullptr);
    // A reload gives every cell back to the pool and asks again.
    list->log.clear();
    table->reloadData();
    table->layoutIfNeeded();
    EXPECT_EQ(list->log.size(), 8u);
    EXPECT_EQ(list->made, 8);
}

// Row 0 takes 80 from the delegate and row 1 falls back to 55. Row 1 must begin exactly where row
// 0 ends, so a height from the delegate shifts the rows below it.
TEST_F(TableTest, GroupedRowsAreInsetAndHeightsComeFromTheDelegate) {
    list->rows = {"details", "Listen", "Share"};
    list->tallRowHeight = 80;
    auto table = TableView::initWithFrameStyle({0, 20, 320, 400}, TableViewStyle::Grouped);
    table->setRowHeight(55);
    table->setDataSource(list);
    table->setDelegate(list);
    window->addSubview(table);
    table->layoutIfNeeded();
    Rect r0 = table->rectForRowAtIndexPath({0, 0});
    Rect r1 = table->rectForRowAtIndexPath({0, 1});
    EXPECT_EQ(r0.height, 80);
    EXPECT_EQ(r1.height, 55);
    EXPECT_EQ(r1.y, r0.maxY());
    // Grouped rows stand in by 10 points on each side: 320 - 2 * 10 leaves a width of 300.
    EXPECT_EQ(r0.x, 10);
    EXPECT_EQ(r0.width, 300);
}

TEST_F(TableTest, ATapOnACellSelectsItsRowAndDeselectClearsIt) {
    list->rows = {"a", "b"};
    auto table = TableView::initWithFrameStyle({0, 0, 320, 200}, TableViewStyle::Plain);
    table->setDataSource(list);
    table->setDelegate(list);
    window->addSubview(table);
    RunLoop::main().drain();
    // The first layout logged its cell requests, so they are dropped to leave only what the tap
    // causes.
    list->log.clear();
    // A tap on the cell's label reaches the cell through its superviews.
    EXPECT_TRUE(window->tap({100, 60}));
    // The whole log is compared, so this also shows that selecting a row does not make the table
    // ask for its cell again.
    EXPECT_EQ(list->log, std::vector<std::string>{"select 1"});
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 1}));
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 1})->isSelected());
    // Selection is kept in two places, the table's selected path and the cell's own flag, and
    // deselecting has to clear both.
    table->deselectRowAtIndexPath({0, 1}, true);
    EXPECT_FALSE(table->indexPathForSelectedRow());
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 1})->isSelected());
    // With scrolling off a drag does nothing but the tap still selects.
    table->setScrollEnabled(false);
    window->touchDown({100, 20});
    window->touchMoved({100, 80});
    window->touchUp({100, 80});
    EXPECT_EQ(table->contentOffset(), (Point{0, 0}));
}

// Sections with titles and footers, rows of many heights (empty ones, and one
// the delegate gives a negative height, which lies flat like an empty row).
struct Sections : TableViewDataSource, TableViewDelegate {
    int numberOfSectionsInTableView(const std::shared_ptr<TableView>&) override { return 4; }
    // Section 2 has no rows but still has a header title, so the rows of section 3 must be placed
    // correctly after an empty section.
    int tableViewNumberOfRowsInSection(const std::shared_ptr<TableView>&, int s) override { return s == 2 ? 0 : 25; }
    std::optional<std::string> tableViewTitleForHeaderInSection(const std::shared_ptr<TableView>&, int s) override {
        return "Section " + std::to_string(s);
    }
    std::optional<std::string> tableViewTitleForFooterInSection(const std::shared_ptr<TableView>&, int s) override {
        return s == 1 ? std::optional<std::string>("footer") : std::nullopt;
    }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(const std::shared_ptr<TableView>& tv,
                                                                  IndexPath ip) override {
        auto cell = tv->dequeueReusableCellWithIdentifier("Cell");
        if (!cell)
            cell = TableViewCell::initWithStyle(TableViewCellStyle::Default, "Cell");
        cell->textLabel()->setText(std::to_string(ip.section) + "." + std::to_string(ip.row));
        return cell;
    }
    std::optional<double> tableViewHeightForRowAtIndexPath(const std::shared_ptr<TableView>&, IndexPath ip) override {
        // The formula would give (28 + 39) % 5 = 2, so 40 points, for this row; the negative
        // height replaces it.
        if (ip.section == 3 && ip.row == 4)
            return -30.0;
        // Heights repeat every five rows and differ between sections. In section 0 the rows run 0,
        // 40, 80, 20, 60, so flat rows keep turning up between tall ones.
        return double((ip.row * 7 + ip.section * 13) % 5) * 20.0;  // 0, 20, 40, 60 or 80
    }
};

// Compares the rows the table says are visible with a set worked out from each row's rectangle, at
// many offsets and in both styles. Small steps test rows entering and leaving one at a time; leaps
// test replacing the whole screen at once.
TEST_F(TableTest, ScrolledFrameByFrameTheCellsOnScreenAreExactlyTheRowsInView) {
    for (auto style : {TableViewStyle::Plain, TableViewStyle::Grouped}) {
        auto sections = std::make_shared<Sections>();
        auto table = TableView::initWithFrameStyle({0, 20, 320, 300}, style);
        table->setDataSource(sections);
        table->setDelegate(sections);
        window->addSubview(table);
        table->layoutIfNeeded();
        EXPECT_EQ(table->rectForRowAtIndexPath({3, 4}).height, 0);
        // If the -30 were added to the running position, row 5 would start 30 points above the end
        // of row 3. Treated as flat, row 4 takes no room and the two meet.
        EXPECT_EQ(table->rectForRowAtIndexPath({3, 5}).y, table->rectForRowAtIndexPath({3, 3}).maxY());
        EXPECT_TRUE(table->rectForRowAtIndexPath({2, 0}).isEmpty());
        // There are only sections 0 to 3, so a path past the last section gives an empty
        // rectangle, just as a row in the empty section does.
        EXPECT_TRUE(table->rectForRowAtIndexPath({4, 0}).isEmpty());
        const double end = table->contentSize().height - table->frame().height;
        // The leaps below wrap at this value, so it must be large enough for them to land far
        // apart. The rows alone add up to 1000 + 1000 + 960 points, which leaves well over 1000
        // after taking off the 300 in view.
        ASSERT_GT(end, 1000);
        // Frame by frame down the table, then leaps up and down it.
        std::vector<double> offsets;
        for (double y = 0; y <= end; y += 37)
            offsets.push_back(y);
        for (int k = 1; k < 60; ++k)
            offsets.push_back(std::fmod(k * 757.0, end));
        for (double y : offsets) {
            table->setContentOffset({0, y});
            // The bounds move with the content offset, so they can be compared directly with row
            // rectangles, which are in content coordinates.
            const Rect view = table->bounds();
            std::set<IndexPath> expected;
            for (int s = 0; s < 4; ++s)
                for (int r = 0; r < table->numberOfRowsInSection(s); ++r)
                    if (table->rectForRowAtIndexPath({s, r}).intersects(view))
                        expected.insert({s, r});
            auto shown = table->indexPathsForVisibleRows();
            // Sets are compared, so the order in which the table lists its rows does not matter
            // here.
            ASSERT_EQ(std::set<IndexPath>(shown.begin(), shown.end()), expected) << "offset " << y;
            for (const auto& ip : expected) {
                auto cell = table->cellForRowAtIndexPath(ip);
                ASSERT_TRUE(cell && cell->superview() == table) << "offset " << y;
                EXPECT_EQ(cell->frame(), table->rectForRowAtIndexPath(ip));
                EXPECT_TRUE(cell->isVisibleOnScreen());
            }
        }
        // The window lasts through both passes, so this table leaves it before the one in the
        // other style is added.
        table->removeFromSuperview();
    }
}

// The controller starts as the data source of its own table and reports no rows. Setting another
// source replaces it, and the row count follows without an explicit reload.
TEST_F(TableTest, TableViewControllerAnswersForItsOwnTable) {
    auto tvc = TableViewController::initWithStyle(TableViewStyle::Grouped);
    auto table = tvc->tableView();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->style(), TableViewStyle::Grouped);
    EXPECT_EQ(table->dataSource().get(), static_cast<TableViewDataSource*>(tvc.get()));
    EXPECT_EQ(table->numberOfRowsInSection(0), 0);
    table->setDataSource(list);
    EXPECT_EQ(table->numberOfRowsInSection(0), 30);
}

}  // namespace
