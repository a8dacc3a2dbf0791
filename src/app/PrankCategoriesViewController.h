// The prank chooser's first screen, "Choose Prank": the store's six
// categories, each with its own option list that lives as long as this
// screen. After "Choose Prank" in a list it pops once more when the stack
// reports the list's pop done, so the user is back on the calling screen.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/records/PrankCategory.h"
#include "data/records/PrankOption.h"
#include "platform/core/Action.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace jc {

class GetPrankCategories;
class JestoAppDelegate;
class LoadImageOperation;
class PrankOptionsTable;

class PrankCategoriesViewController : public ViewController,
                                      public TableViewDataSource,
                                      public TableViewDelegate,
                                      public NavigationControllerDelegate {
public:
    using Selector = Action<std::shared_ptr<PrankCategoriesViewController>>;

    static std::shared_ptr<PrankCategoriesViewController> create() {
        return ViewController::make<PrankCategoriesViewController>();
    }
    // Nothing makes the screen this way; kept for its target and selector.
    static std::shared_ptr<PrankCategoriesViewController> initWithObj(std::weak_ptr<void> obj, Selector selector);
    std::string className() const override { return "PrankCategoriesViewController"; }

    // The selector its option lists call after "Choose Prank".
    void prankOptionSelected(std::shared_ptr<PrankOptionsTable> list);
    bool isPrankOptionSelected() const { return m_prankOptionSelected; }

    void getPrankCategoriesLoaded(std::shared_ptr<GetPrankCategories> op);
    void imageLoaded(std::shared_ptr<LoadImageOperation> op);

    const std::vector<std::shared_ptr<PrankCategory>>& prankCategories() const { return m_prankCategories; }
    void setPrankCategories(std::vector<std::shared_ptr<PrankCategory>> v) { m_prankCategories = std::move(v); }
    const std::vector<std::shared_ptr<PrankOptionsTable>>& prankOptionsTableViewControllers() const {
        return m_prankOptionsTableViewControllers;
    }
    const std::vector<std::shared_ptr<PrankOption>>& prankOptions() const { return m_prankOptions; }
    void setPrankOptions(std::vector<std::shared_ptr<PrankOption>> v) { m_prankOptions = std::move(v); }
    const std::shared_ptr<PrankOption>& selectedPrankOption() const { return m_selectedPrankOption; }
    void setSelectedPrankOption(std::shared_ptr<PrankOption> v) { m_selectedPrankOption = std::move(v); }
    const std::optional<std::string>& prankOption() const { return m_prankOption; }
    void setPrankOption(std::optional<std::string> v) { m_prankOption = std::move(v); }
    const std::shared_ptr<TableViewController>& tableViewController() const { return m_tableViewController; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    int numberOfSectionsInTableView(const std::shared_ptr<TableView>&) override { return 1; }
    int tableViewNumberOfRowsInSection(const std::shared_ptr<TableView>&, int) override {
        return static_cast<int>(m_prankCategories.size());
    }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(const std::shared_ptr<TableView>& tableView,
                                                                  IndexPath indexPath) override;
    void tableViewDidSelectRowAtIndexPath(const std::shared_ptr<TableView>& tableView, IndexPath indexPath) override;
    void navigationControllerDidShowViewControllerAnimated(const std::shared_ptr<NavigationController>& nav,
                                                           const std::shared_ptr<ViewController>& vc,
                                                           bool animated) override;

protected:
    friend class ViewController;
    PrankCategoriesViewController() = default;

private:
    void makeOptionLists();
    std::shared_ptr<PrankCategoriesViewController> self() {
        return std::static_pointer_cast<PrankCategoriesViewController>(shared_from_this());
    }

    std::weak_ptr<JestoAppDelegate> m_appDelegate;
    std::shared_ptr<TableViewController> m_tableViewController;
    std::vector<std::shared_ptr<PrankCategory>> m_prankCategories;
    std::vector<std::shared_ptr<PrankOptionsTable>> m_prankOptionsTableViewControllers;
    bool m_prankOptionSelected = false;
    std::shared_ptr<ActivityIndicatorView> m_activityView;
    std::weak_ptr<void> m_obj;
    Selector m_selector;
    std::vector<std::shared_ptr<PrankOption>> m_prankOptions;
    std::shared_ptr<PrankOption> m_selectedPrankOption;
    std::optional<std::string> m_prankOption;
};

}  // namespace jc
