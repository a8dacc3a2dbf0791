// A list of prank options with thumbnail and rating. Selecting one offers
// "Choose Prank" (it becomes the current option, goes into the calling
// screen's row, the list pops and tells its target) and "Preview".
//
// The options come from the store, or, when the store has none for the list,
// from the option request, whose answer is shown without being stored.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/records/PrankOption.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace jc {

class GetPrankOptions;
class JestoAppDelegate;
class LoadImageOperation;

class PrankOptionsTable : public ViewController,
                          public TableViewDataSource,
                          public TableViewDelegate,
                          public ActionSheetDelegate {
public:
    // Called on the target with the list after "Choose Prank".
    using Selector = std::function<void(const std::shared_ptr<PrankOptionsTable>&)>;

    // The target is held weakly: a gone target is not told.
    template <class T, class B>
    static std::shared_ptr<PrankOptionsTable> initWithObj(const std::shared_ptr<T>& obj,
                                                          void (B::*selector)(std::shared_ptr<PrankOptionsTable>)) {
        std::weak_ptr<T> weak = obj;
        return initWithObj(weak, [weak, selector](const std::shared_ptr<PrankOptionsTable>& list) {
            if (auto t = weak.lock())
                (t.get()->*selector)(list);
        });
    }
    static std::shared_ptr<PrankOptionsTable> initWithObj(std::weak_ptr<void> obj, Selector selector);
    std::string className() const override { return "PrankOptionsTable"; }

    const std::optional<std::string>& category() const { return m_category; }
    void setCategory(std::optional<std::string> v) { m_category = std::move(v); }
    const std::vector<std::shared_ptr<PrankOption>>& prankOptions() const { return m_prankOptions; }
    void setPrankOptions(std::vector<std::shared_ptr<PrankOption>> v) { m_prankOptions = std::move(v); }
    const std::shared_ptr<PrankOption>& selectedPrankOption() const { return m_selectedPrankOption; }
    void setSelectedPrankOption(std::shared_ptr<PrankOption> v) { m_selectedPrankOption = std::move(v); }
    const std::optional<std::string>& prankOption() const { return m_prankOption; }
    void setPrankOption(std::optional<std::string> v) { m_prankOption = std::move(v); }
    const std::shared_ptr<TableViewController>& tableViewController() const { return m_tableViewController; }
    const std::shared_ptr<ActivityIndicatorView>& activityView() const { return m_activityView; }

    // Fills an empty list from the store by that name, else asks the service.
    void loadPrankOptionsWithCategory(const std::optional<std::string>& name);
    void prankOptionsLoaded(std::shared_ptr<GetPrankOptions> op);
    void imageLoaded(std::shared_ptr<LoadImageOperation> op);

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    int numberOfSectionsInTableView(const std::shared_ptr<TableView>&) override { return 1; }
    int tableViewNumberOfRowsInSection(const std::shared_ptr<TableView>&, int) override {
        return static_cast<int>(m_prankOptions.size());
    }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(const std::shared_ptr<TableView>& tableView,
                                                                  IndexPath indexPath) override;
    void tableViewDidSelectRowAtIndexPath(const std::shared_ptr<TableView>& tableView, IndexPath indexPath) override;
    void actionSheetDidDismissWithButtonIndex(const std::shared_ptr<ActionSheet>& sheet, int buttonIndex) override;

protected:
    friend class ViewController;
    PrankOptionsTable() = default;

private:
    std::shared_ptr<PrankOptionsTable> self() {
        return std::static_pointer_cast<PrankOptionsTable>(shared_from_this());
    }

    std::weak_ptr<void> m_obj;
    Selector m_selector;
    std::optional<std::string> m_category;
    std::vector<std::shared_ptr<PrankOption>> m_prankOptions;
    std::shared_ptr<PrankOption> m_selectedPrankOption;
    std::optional<std::string> m_prankOption;
    std::weak_ptr<JestoAppDelegate> m_appDelegate;
    std::shared_ptr<TableViewController> m_tableViewController;
    std::shared_ptr<ActivityIndicatorView> m_activityView;
    std::weak_ptr<ActionSheet> m_actionSheet;
    std::optional<IndexPath> m_currentIndexPath;
};

}  // namespace jc
