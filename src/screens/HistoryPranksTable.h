// A second list of the account's history, over the controller's
// historyPranksArray; a row shows its entry's title in the completed-call
// panel laid over the History screen. Nothing in the program creates it.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/TableView.h"

namespace jc {

class HistoryPrankView;
class JestoAppDelegate;

class HistoryPranksTable : public TableViewController {
public:
    static std::shared_ptr<HistoryPranksTable> initWithStyle(TableViewStyle style) {
        return TableViewController::makeWithStyle<HistoryPranksTable>(style);
    }
    std::string className() const override { return "HistoryPranksTable"; }

    void viewDidLoad() override;
    int tableViewNumberOfRowsInSection(const std::shared_ptr<TableView>&, int) override;
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(const std::shared_ptr<TableView>& tableView,
                                                                  IndexPath indexPath) override;
    void tableViewDidSelectRowAtIndexPath(const std::shared_ptr<TableView>& tableView,
                                          IndexPath indexPath) override;

    const std::shared_ptr<HistoryPrankView>& historyPrankView() const { return m_historyPrankView; }
    const std::optional<std::string>& currentMp3Path() const { return m_currentMp3Path; }

protected:
    friend class ViewController;
    HistoryPranksTable() = default;

private:
    std::weak_ptr<JestoAppDelegate> m_appDelegate;
    std::shared_ptr<HistoryPrankView> m_historyPrankView;
    std::optional<std::string> m_currentMp3Path;
};

}  // namespace jc
