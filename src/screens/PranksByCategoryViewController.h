// The library's menu screen by category: "Choose Prank" opens the prank
// chooser list (with no category) over a list that stays empty.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace jc {

// Both types appear here only inside shared_ptr, so their headers are left to the source file.
class PrankOptionsTable;
class PranksTableViewController;

// Acts as data source and delegate for the small "Choose Prank" table; the prank list below it has
// a controller of its own.
class PranksByCategoryViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
public:
    // The screen must be made through here, because self() relies on shared ownership.
    static std::shared_ptr<PranksByCategoryViewController> initWithNibName(std::optional<std::string> nibName) {
        return ViewController::make<PranksByCategoryViewController>(std::move(nibName));
    }
    std::string className() const override { return "PranksByCategoryViewController"; }

    // This and the two accessors below return null until the view has loaded.
    const std::shared_ptr<PranksTableViewController>& pranksTableViewController() const {
        return m_pranksTableViewController;
    }
    const std::shared_ptr<PrankOptionsTable>& prankOptionsTable() const { return m_prankOptionsTable; }
    const std::shared_ptr<TableViewController>& tableViewController() const { return m_tableViewController; }

    // Pushes the chooser list, as its row does.
    void choosePrank();
    // The chooser's hand-back; only tells the log.
    void prankOptionChoosen(std::shared_ptr<PrankOptionsTable> list);

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    // One section with one row, which is why the cell and selection methods need not look at the
    // index path.
    int numberOfSectionsInTableView(const std::shared_ptr<TableView>&) override { return 1; }
    int tableViewNumberOfRowsInSection(const std::shared_ptr<TableView>&, int) override { return 1; }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(const std::shared_ptr<TableView>& tableView,
                                                                  IndexPath indexPath) override;
    void tableViewDidSelectRowAtIndexPath(const std::shared_ptr<TableView>& tableView, IndexPath indexPath) override;

protected:
    // Lets ViewController::make reach the protected constructor.
    friend class ViewController;
    PranksByCategoryViewController();

private:
    // The cast is static because the object is known to be of this class; calling it during
    // construction would throw bad_weak_ptr.
    std::shared_ptr<PranksByCategoryViewController> self() {
        return std::static_pointer_cast<PranksByCategoryViewController>(shared_from_this());
    }

    std::shared_ptr<PranksTableViewController> m_pranksTableViewController;
    // Kept for the life of the screen, so the same chooser is pushed each time.
    std::shared_ptr<PrankOptionsTable> m_prankOptionsTable;
    // Owns the small table, whose links back to this screen are weak.
    std::shared_ptr<TableViewController> m_tableViewController;
};

}  // namespace jc
