// The History tab's root: the account's pranks as the service keeps them.
// Made by the application controller from the interface file "History". The
// history is asked for once per load of the view; the busy indicator stands
// over the empty table until the answer, whatever it holds, replaces the list.
// A row opens the single-prank screen for its entry.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/records/HistoryPrank.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace jc {

class GetHistoryPranks;
class HistoryPranksTable;
class JestoAppDelegate;
class LoadImageOperation;

class HistoryViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
public:
    static std::shared_ptr<HistoryViewController> initWithNibName(std::optional<std::string> nibName) {
        return ViewController::make<HistoryViewController>(std::move(nibName));
    }
    std::string className() const override { return "HistoryViewController"; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    void getHistoryPranksLoaded(std::shared_ptr<GetHistoryPranks> operation);
    void imageLoaded(std::shared_ptr<LoadImageOperation> operation);

    int numberOfSectionsInTableView(const std::shared_ptr<TableView>&) override { return 1; }
    int tableViewNumberOfRowsInSection(const std::shared_ptr<TableView>&, int) override {
        return static_cast<int>(m_historyPranks.size());
    }
    std::optional<double> tableViewHeightForRowAtIndexPath(const std::shared_ptr<TableView>&,
                                                           IndexPath) override {
        return kRowHeight;
    }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(const std::shared_ptr<TableView>& tableView,
                                                                  IndexPath indexPath) override;
    void tableViewDidSelectRowAtIndexPath(const std::shared_ptr<TableView>& tableView,
                                          IndexPath indexPath) override;

    const std::vector<std::shared_ptr<HistoryPrank>>& historyPranks() const { return m_historyPranks; }
    const std::shared_ptr<TableViewController>& tableViewController() const { return m_tableViewController; }
    const std::shared_ptr<ActivityIndicatorView>& activityView() const { return m_activityView; }
    const std::shared_ptr<HistoryPranksTable>& historyPranksTable() const { return m_historyPranksTable; }
    void setHistoryPranksTable(std::shared_ptr<HistoryPranksTable> v) { m_historyPranksTable = std::move(v); }

    // A row's parts, as the screen builds them. The image path goes into the
    // thumbnail address whole and unescaped.
    static std::string thumbnailAddress(std::optional<std::string_view> imagePath);
    // Whole seconds from the entry's timestamp to `now` (seconds since 1970),
    // cut toward zero.
    static int64_t ageInSeconds(const HistoryPrank& prank, double now);

    static constexpr double kRowHeight = 60;
    static constexpr int kThumbnailWidth = 51;
    static constexpr int kThumbnailHeight = 36;

protected:
    friend class ViewController;
    HistoryViewController() = default;

private:
    std::shared_ptr<HistoryViewController> self() {
        return std::static_pointer_cast<HistoryViewController>(shared_from_this());
    }

    std::weak_ptr<JestoAppDelegate> m_appDelegate;
    std::vector<std::shared_ptr<HistoryPrank>> m_historyPranks;
    std::shared_ptr<TableViewController> m_tableViewController;
    std::shared_ptr<ActivityIndicatorView> m_activityView;
    std::shared_ptr<HistoryPranksTable> m_historyPranksTable;
};

}  // namespace jc
