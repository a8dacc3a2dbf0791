// One prank on its own screen: a details row (title, thumbnail, how long ago,
// the number or numbers called), "Listen", which plays the recording, and
// "Share", which opens the share page. Opened after a recorded call and from
// the history list, each time from the interface file "SinglePrankViewController".
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "data/records/SinglePrank.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "platform/web/WebView.h"

namespace jc {

class JestoAppDelegate;
class LoadImageOperation;
class SharePrankViewController;

class SinglePrankViewController : public ViewController,
                                  public TableViewDataSource,
                                  public TableViewDelegate,
                                  public WebViewDelegate {
public:
    static std::shared_ptr<SinglePrankViewController> initWithNibName(std::optional<std::string> nibName) {
        return ViewController::make<SinglePrankViewController>(std::move(nibName));
    }
    std::string className() const override { return "SinglePrankViewController"; }

    // Keeps the record and takes its title; before or after the push.
    void loadSinglePrank(std::shared_ptr<SinglePrank> singlePrank);
    const std::shared_ptr<SinglePrank>& singlePrank() const { return m_singlePrank; }
    void setSinglePrank(std::shared_ptr<SinglePrank> v) { m_singlePrank = std::move(v); }
    // Plays an MP3 address in a new 1 x 1 player web view in the window.
    void playSoundFile(const std::optional<std::string>& address);
    void imageLoaded(std::shared_ptr<LoadImageOperation> op);

    const std::shared_ptr<WebView>& webView() const { return m_webView; }
    const std::shared_ptr<SharePrankViewController>& sharePrankViewController() const {
        return m_sharePrankViewController;
    }
    const std::shared_ptr<TableViewController>& tableViewController() const { return m_tableViewController; }

    // The details row's parts, as the screen builds them.
    static std::string thumbnailPath(const std::string& imagePath);
    static std::string thumbnailAddress(const std::string& imagePath);
    // "<age>\n<line 2>\n<line 3>" for a record seen at `now` (seconds since 1970).
    static std::string detailText(const SinglePrank& prank, double now);

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    int numberOfSectionsInTableView(const std::shared_ptr<TableView>&) override { return 1; }
    int tableViewNumberOfRowsInSection(const std::shared_ptr<TableView>&, int) override { return 3; }
    std::optional<double> tableViewHeightForRowAtIndexPath(const std::shared_ptr<TableView>&, IndexPath indexPath) override {
        return indexPath.row == 0 ? 80 : 55;
    }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(const std::shared_ptr<TableView>& tableView,
                                                                  IndexPath indexPath) override;
    void tableViewDidSelectRowAtIndexPath(const std::shared_ptr<TableView>& tableView, IndexPath indexPath) override;

protected:
    friend class ViewController;
    SinglePrankViewController() = default;

private:
    std::shared_ptr<SinglePrankViewController> self() {
        return std::static_pointer_cast<SinglePrankViewController>(shared_from_this());
    }

    std::shared_ptr<SinglePrank> m_singlePrank;
    std::weak_ptr<JestoAppDelegate> m_appDelegate;
    std::shared_ptr<TableViewController> m_tableViewController;
    std::shared_ptr<WebView> m_webView;
    std::shared_ptr<SharePrankViewController> m_sharePrankViewController;
};

}  // namespace jc
