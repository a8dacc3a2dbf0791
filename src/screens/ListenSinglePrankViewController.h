// One shared prank of the library: its details, "Listen", "Share", "Rate"
// with five rating buttons (20 to 100), and "Comment". Made anew from the
// interface file "ListenSinglePrankViewController" for every entry chosen.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "data/records/SinglePrank.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "platform/web/WebView.h"

namespace jc {

class CommentsViewController;
class JestoAppDelegate;
class LoadImageOperation;
class RateOperation;
class SharePrankViewController;

// Serves as data source and delegate of its own table and as delegate of its player. All three are
// registered as weak pointers made from self(), so an instance must be owned by a shared_ptr.
class ListenSinglePrankViewController : public ViewController,
                                        public TableViewDataSource,
                                        public TableViewDelegate,
                                        public WebViewDelegate {
public:
    // The way to create an instance: the constructor is protected, and make() reaches it through
    // the friend declaration below.
    static std::shared_ptr<ListenSinglePrankViewController> initWithNibName(std::optional<std::string> nibName) {
        return ViewController::make<ListenSinglePrankViewController>(std::move(nibName));
    }
    std::string className() const override { return "ListenSinglePrankViewController"; }

    // Keeps the record and takes its title.
    void loadSinglePrank(std::shared_ptr<SinglePrank> singlePrank);
    const std::shared_ptr<SinglePrank>& singlePrank() const { return m_singlePrank; }
    // Stores the record and nothing more; the title and any visible rows stay as they were. Use
    // loadSinglePrank() to update those too.
    void setSinglePrank(std::shared_ptr<SinglePrank> v) { m_singlePrank = std::move(v); }

    // Plays a recording's address in a new 1 x 1 player web view in the window.
    void playSoundFile(const std::optional<std::string>& address);
    // A rating button: its tag (1 to 5) times 20 goes to the service.
    void rate(const std::shared_ptr<View>& sender);
    // Receives the answer to a rating and reports it in an alert; a null operation is reported as
    // an error.
    void rateOperationLoaded(std::shared_ptr<RateOperation> op);
    void imageLoaded(std::shared_ptr<LoadImageOperation> op);

    // Null until viewDidLoad() has run, as are the share and comments screens below.
    const std::shared_ptr<TableViewController>& tableViewController() const { return m_tableViewController; }
    // Null until the first playback, then the most recent player.
    const std::shared_ptr<WebView>& webView() const { return m_webView; }
    const std::shared_ptr<SharePrankViewController>& sharePrankViewController() const {
        return m_sharePrankViewController;
    }
    const std::shared_ptr<CommentsViewController>& commentsViewController() const { return m_commentsViewController; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    int numberOfSectionsInTableView(const std::shared_ptr<TableView>&) override { return 1; }
    // Fixed, with or without a record. The row titles, the "Rate" special case and the selection
    // switch in the source file all depend on this numbering.
    int tableViewNumberOfRowsInSection(const std::shared_ptr<TableView>&, int) override { return 5; }
    std::optional<double> tableViewHeightForRowAtIndexPath(const std::shared_ptr<TableView>&,
                                                           IndexPath indexPath) override {
        // The details row is taller, as its subtitle may take two lines.
        return indexPath.row == 0 ? 65 : 55;
    }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(const std::shared_ptr<TableView>& tableView,
                                                                  IndexPath indexPath) override;
    void tableViewDidSelectRowAtIndexPath(const std::shared_ptr<TableView>& tableView, IndexPath indexPath) override;

protected:
    friend class ViewController;
    ListenSinglePrankViewController() = default;

private:
    // Needs an owning shared_ptr, so it cannot be used from the constructor.
    std::shared_ptr<ListenSinglePrankViewController> self() {
        return std::static_pointer_cast<ListenSinglePrankViewController>(shared_from_this());
    }
    // Expects a cell already cleared of earlier buttons; it adds five without looking for existing
    // ones.
    void addRatingButtons(const std::shared_ptr<TableViewCell>& cell, double rowHeightSetting);

    // May be null. It is passed on to the share and comments screens when their rows are selected.
    std::shared_ptr<SinglePrank> m_singlePrank;
    // Weak, so this screen does not prolong the delegate's life; it has to be locked and tested
    // before each use.
    std::weak_ptr<JestoAppDelegate> m_appDelegate;
    std::shared_ptr<TableViewController> m_tableViewController;
    // Replaced at each playback. The window holds the view as well while it is on show there.
    std::shared_ptr<WebView> m_webView;
    std::shared_ptr<SharePrankViewController> m_sharePrankViewController;
    std::shared_ptr<CommentsViewController> m_commentsViewController;
};

}  // namespace jc
