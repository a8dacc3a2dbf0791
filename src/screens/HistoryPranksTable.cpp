/*
 * Lists the titles in the application delegate's history array and opens one shared panel for a
 * chosen row. The array is not copied: row count, cells and selection each read it afresh through
 * a weak reference, so each checks the row against its present size. Selecting a row puts the
 * title into the panel made by viewDidLoad and adds that panel to the history screen's view.
 */
#include "screens/HistoryPranksTable.h"

#include "app/JestoAppDelegate.h"
#include "platform/ui/Label.h"
#include "screens/HistoryPrankView.h"
#include "screens/HistoryViewController.h"

namespace jc {

namespace {
// The title label each cell carries, found again when the cell is reused.
constexpr int kTitleLabelTag = 60;
}  // namespace

void HistoryPranksTable::viewDidLoad() {
    TableViewController::viewDidLoad();
    m_appDelegate = JestoAppDelegate::shared();
    // One panel serves all rows; a selection changes its contents instead of making another.
    m_historyPrankView = HistoryPrankView::initWithNibName(std::string("HistoryPrankView"));
    // Asking for view() also loads the panel now, so its title label, if the interface file has
    // one, is there before a row is selected.
    m_historyPrankView->view()->setFrame({0, 44, 320, 372});
}

int HistoryPranksTable::tableViewNumberOfRowsInSection(const std::shared_ptr<TableView>&, int) {
    auto app = m_appDelegate.lock();
    // Without the application delegate the table is simply empty.
    return app ? static_cast<int>(app->historyPranksArray().size()) : 0;
}

std::shared_ptr<TableViewCell> HistoryPranksTable::tableViewCellForRowAtIndexPath(
    const std::shared_ptr<TableView>& tableView, IndexPath indexPath) {
    auto cell = tableView->dequeueReusableCellWithIdentifier("Cell");
    if (!cell) cell = TableViewCell::initWithStyle(TableViewCellStyle::Default, "Cell");
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    // One label per cell: a reused cell keeps its label and takes the new title.
    auto label = std::dynamic_pointer_cast<Label>(cell->viewWithTag(kTitleLabelTag));
    if (!label) {
        label = Label::initWithFrame({60, 5, 320, 30});
        label->setTag(kTitleLabelTag);
        cell->addSubview(label);
    }
    // Cleared before the checks below, so that a reused cell returned early does not keep another
    // row's title.
    label->setText("");
    auto app = m_appDelegate.lock();
    // The row is tested for being negative before the cast, which would turn -1 into a huge index.
    if (!app || indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= app->historyPranksArray().size())
        return cell;
    if (const auto& entry = app->historyPranksArray()[static_cast<size_t>(indexPath.row)])
        label->setText(std::string(entry->title().value_or("")));
    return cell;
}

void HistoryPranksTable::tableViewDidSelectRowAtIndexPath(const std::shared_ptr<TableView>&,
                                                          IndexPath indexPath) {
    auto app = m_appDelegate.lock();
    if (!app || indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= app->historyPranksArray().size())
        return;
    // A reference into the delegate's array, good only while that array is unchanged; the path is
    // therefore copied into a member.
    const auto& entry = app->historyPranksArray()[static_cast<size_t>(indexPath.row)];
    if (!entry) return;
    m_currentMp3Path = entry->mp3path();
    if (m_historyPrankView && m_historyPrankView->prankTitle())
        m_historyPrankView->prankTitle()->setText(std::string(entry->title().value_or("")));
    // The panel goes into the history screen's view, not this table's, and only if both exist.
    if (auto history = app->historyViewController(); history && m_historyPrankView)
        history->view()->addSubview(m_historyPrankView->view());
}

}  // namespace jc
