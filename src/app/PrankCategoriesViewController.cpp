/*
 * Shows the prank categories in a table and opens a list of options for the chosen one. The
 * categories come from the database when the view loads and are replaced when a GetPrankCategories
 * answer arrives. Both times makeOptionLists() builds one option list per category, so a row
 * number indexes both arrays. Choosing an option only sets a flag; the pop happens when the
 * navigation controller next reports a shown screen.
 */
#include "app/PrankCategoriesViewController.h"

#include <ctime>

#include "app/JestoAppDelegate.h"
#include "app/PrankOptionsTable.h"
#include "data/Constants.h"
#include "data/Database.h"
#include "data/service/GetPrankCategories.h"
#include "platform/core/Log.h"

namespace jc {

namespace {
// Seven days of 86400 seconds, used only in the log text of viewDidLoad().
constexpr int64_t kWeekSeconds = 604800;
}

std::shared_ptr<PrankCategoriesViewController> PrankCategoriesViewController::initWithObj(std::weak_ptr<void> obj,
                                                                                          Selector selector) {
    auto screen = create();
    screen->m_obj = std::move(obj);
    screen->m_selector = std::move(selector);
    return screen;
}

void PrankCategoriesViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    // Being the navigation controller's delegate is what brings the did-show calls here, and the
    // pop after a chosen option depends on them.
    if (auto nav = navigationController())
        nav->setDelegate(std::weak_ptr<NavigationControllerDelegate>(self()));
    m_appDelegate = JestoAppDelegate::shared();
    auto app = m_appDelegate.lock();

    m_tableViewController = TableViewController::initWithStyle(TableViewStyle::Plain);
    auto table = m_tableViewController->tableView();
    table->setDataSource(std::weak_ptr<TableViewDataSource>(self()));
    table->setDelegate(std::weak_ptr<TableViewDelegate>(self()));
    m_tableViewController->view()->setFrame({0, 0, 320, 460});
    table->setRowHeight(60);
    view()->addSubview(m_tableViewController->view());
    setTitle(std::string("Choose Prank"));

    m_activityView = Constants::ACTIVITY_VIEW();
    // The categories must be read before makeOptionLists(), which takes the number of lists from
    // them.
    m_prankCategories = Database::getPrankCategories(app ? app->database() : nullptr);
    makeOptionLists();

    // This block only logs and starts no refresh. With a stored value of 1000000 and a clock of
    // 1604800 it reports 604800 seconds, exactly a week.
    if (app) {
        const auto options = Database::getPrankOptions(app->database());
        const int64_t eid = Database::getEID(app->database());
        const int64_t now = static_cast<int64_t>(std::time(nullptr));
        log::debug("Prank options in store: " + std::to_string(options.size()));
        log::debug("Last option refresh: " + std::to_string(eid) + ", seconds since: " + std::to_string(now - eid) +
                   ", a week: " + std::to_string(kWeekSeconds));
    }
}

void PrankCategoriesViewController::makeOptionLists() {
    // Clearing first keeps lists of former categories from shifting the indexes. The new lists get
    // their category only when a row is selected.
    m_prankOptionsTableViewControllers.clear();
    for (size_t i = 0; i < m_prankCategories.size(); ++i)
        m_prankOptionsTableViewControllers.push_back(
            PrankOptionsTable::initWithObj(self(), &PrankCategoriesViewController::prankOptionSelected));
}

void PrankCategoriesViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    if (m_tableViewController) {
        auto table = m_tableViewController->tableView();
        // A selected row keeps its highlight while the option list covers the table, so it is
        // cleared on return.
        if (auto selected = table->indexPathForSelectedRow())
            table->deselectRowAtIndexPath(*selected, true);
    }
}

std::shared_ptr<TableViewCell> PrankCategoriesViewController::tableViewCellForRowAtIndexPath(
    const std::shared_ptr<TableView>& tableView, IndexPath indexPath) {
    auto cell = tableView->dequeueReusableCellWithIdentifier("Cell");
    if (!cell)
        cell = TableViewCell::initWithStyle(TableViewCellStyle::Default, "Cell");
    const auto i = static_cast<size_t>(indexPath.row);
    // A reused cell still carries the text of its earlier row, so the text is set in every case,
    // to "" when the row is out of range.
    cell->textLabel()->setText(i < m_prankCategories.size() ? m_prankCategories[i]->title().value_or("") : "");
    cell->setAccessoryType(TableViewCellAccessoryType::None);
    return cell;
}

void PrankCategoriesViewController::tableViewDidSelectRowAtIndexPath(const std::shared_ptr<TableView>&,
                                                                     IndexPath indexPath) {
    const auto i = static_cast<size_t>(indexPath.row);
    // A negative row turns into a huge size_t and is refused here as well.
    if (i >= m_prankCategories.size() || i >= m_prankOptionsTableViewControllers.size())
        return;
    const auto& category = m_prankCategories[i];
    const auto& list = m_prankOptionsTableViewControllers[i];
    // The dbname is set before the push, so the list has it should the push load its view; the
    // title goes in with the load afterwards.
    list->setCategory(category->dbname());
    if (auto nav = navigationController())
        nav->pushViewController(list, true);
    list->loadPrankOptionsWithCategory(category->title());
    log::debug("pushing view controller");
}

void PrankCategoriesViewController::prankOptionSelected(std::shared_ptr<PrankOptionsTable>) {
    log::debug("PrankOptionSelected");
    // Nothing is popped here; the flag waits for the next did-show call.
    m_prankOptionSelected = true;
}

void PrankCategoriesViewController::navigationControllerDidShowViewControllerAnimated(
    const std::shared_ptr<NavigationController>& nav, const std::shared_ptr<ViewController>&, bool) {
    log::debug("NAV CONTROLLER DID SHOW VIEW - ");
    if (!m_prankOptionSelected)
        return;
    // The flag is cleared before popping because the pop itself ends in another did-show call,
    // which would otherwise pop one screen too many.
    m_prankOptionSelected = false;
    log::debug("Prank option selected so push view again");
    if (nav)
        nav->popViewControllerAnimated(true);
}

void PrankCategoriesViewController::getPrankCategoriesLoaded(std::shared_ptr<GetPrankCategories> op) {
    // The indicator goes first, so it disappears even when the operation is null.
    if (m_activityView)
        m_activityView->removeFromSuperview();
    if (!op)
        return;
    log::debug("getPrankCategories loaded. count = " + std::to_string(op->prankCategoriesArray().size()) + " ");
    m_prankCategories = op->prankCategoriesArray();
    // The lists are rebuilt before the reload, so rows and lists already match when the table asks
    // for its cells again.
    makeOptionLists();
    if (m_tableViewController)
        m_tableViewController->tableView()->reloadData();
}

void PrankCategoriesViewController::imageLoaded(std::shared_ptr<LoadImageOperation>) {
    log::debug("Image operation loaded");
}

}  // namespace jc
