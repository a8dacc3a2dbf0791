/*
 * Puts a one-row table over a prank list and pushes a chooser screen when the row is selected.
 * viewDidLoad creates the list, the chooser and the table, with this screen serving as the table's
 * data source and delegate. Selecting the row and the named action both end in choosePrank. The
 * chooser is made once and pushed again on later choices, and it reports back through
 * prankOptionChoosen.
 */
#include "screens/PranksByCategoryViewController.h"

#include "app/PrankOptionsTable.h"
#include "platform/core/Log.h"
#include "platform/ui/NavigationController.h"
#include "screens/PranksTableViewController.h"

namespace jc {

PranksByCategoryViewController::PranksByCategoryViewController() {
    action("choosePrank", &PranksByCategoryViewController::choosePrank);
}

void PranksByCategoryViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle(std::string("Pranks By Category"));
    m_pranksTableViewController = PranksTableViewController::create();
    m_pranksTableViewController->view()->setFrame({0, 82, 320, 390});
    m_pranksTableViewController->view()->setAutoresizingMask(AutoresizingNone);
    view()->addSubview(m_pranksTableViewController->view());

    // Made here and not in choosePrank, so one chooser serves every push.
    m_prankOptionsTable =
        PrankOptionsTable::initWithObj(self(), &PranksByCategoryViewController::prankOptionChoosen);

    m_tableViewController = TableViewController::initWithStyle(TableViewStyle::Grouped);
    auto table = m_tableViewController->tableView();
    // The table spans 5 to 165 vertically and the list starts at 82, so they overlap by 83 points;
    // adding the table last puts it on top.
    table->setFrame({0, 5, 320, 160});
    table->setAutoresizingMask(AutoresizingNone);
    // Both links are weak: this screen owns the table through its controller, and strong links
    // back would form a cycle.
    table->setDataSource(std::weak_ptr<TableViewDataSource>(self()));
    table->setDelegate(std::weak_ptr<TableViewDelegate>(self()));
    table->setRowHeight(45);
    table->setScrollEnabled(false);
    table->setBackgroundColor(Color::clear());
    view()->addSubview(table);
}

void PranksByCategoryViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    // The table exists only after viewDidLoad.
    if (!m_tableViewController)
        return;
    auto table = m_tableViewController->tableView();
    // The row stays selected while the chooser is on top; the highlight fades once this screen is
    // back.
    if (auto selected = table->indexPathForSelectedRow())
        table->deselectRowAtIndexPath(*selected, true);
}

std::shared_ptr<TableViewCell> PranksByCategoryViewController::tableViewCellForRowAtIndexPath(
    const std::shared_ptr<TableView>& tableView, IndexPath) {
    auto cell = tableView->dequeueReusableCellWithIdentifier("Cell");
    if (!cell)
        cell = TableViewCell::initWithStyle(TableViewCellStyle::Default, "Cell");
    // Text and accessory are set on reused cells too, and the index is ignored because there is a
    // single row.
    cell->textLabel()->setText("Choose Prank");
    cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
    return cell;
}

void PranksByCategoryViewController::tableViewDidSelectRowAtIndexPath(const std::shared_ptr<TableView>&, IndexPath) {
    choosePrank();
}

void PranksByCategoryViewController::choosePrank() {
    // Asking for the view forces it to load, and viewDidLoad makes the chooser; without this an
    // early call would push a null screen.
    if (!isViewLoaded())
        view();
    if (auto nav = navigationController())
        nav->pushViewController(m_prankOptionsTable, true);
}

void PranksByCategoryViewController::prankOptionChoosen(std::shared_ptr<PrankOptionsTable>) {
    log::debug("Prank option choosen");
}

}  // namespace jc
