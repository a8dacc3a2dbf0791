// The library of shared pranks: three segment controls choose one of five
// lists (popular by hits or overall, of today or all time, and the newest),
// each asked of the service anew at every change; a menu of four rows opens
// the menu screens. Made by the application controller from the interface
// file "ListenViewController".
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace jc {

class JestoAppDelegate;
class LoadPranksOperation;
class NewPranksViewController;
class PopularPranksViewController;
class PranksByCategoryViewController;
class PranksByRatingViewController;
class PranksTableViewController;

// Data source and delegate for the menu table only; the five prank lists are separate controllers
// held in an array. The class sets no data source or delegate on the menu table itself, since that
// table arrives as an outlet.
class ListenViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
public:
    // Creation goes through make(), which can reach the protected constructor by way of the friend
    // declaration.
    static std::shared_ptr<ListenViewController> initWithNibName(std::optional<std::string> nibName) {
        return ViewController::make<ListenViewController>(std::move(nibName));
    }
    std::string className() const override { return "ListenViewController"; }

    // Sizes the query table, the address array and the list array, and is the count that later
    // calls check before touching a list.
    static constexpr int kNumberOfLists = 5;
    // The list addresses, path and query on the service host, in list order.
    static std::array<std::string, kNumberOfLists> listAddresses();

    // The three handlers ignore the sender and read all the controls afresh, so it does not matter
    // which of them changed.
    void popularNewSegmentControlChanged(const std::shared_ptr<View>& sender);
    void todayAllTimeSegmentControlChanged(const std::shared_ptr<View>& sender);
    void hitsOverallSegmentControlChanged(const std::shared_ptr<View>& sender);
    // Reads the controls and changes nothing; selectedIndex() gives the value stored at the last
    // change.
    int calculateSelectedIndex() const;
    // Shows the selected list with what it holds and asks for it anew.
    void loadCurrentPranksViewController();
    // Fills the list whose address the operation carries; a null operation or lists not yet built
    // make it return at once.
    void loadPranksOperationLoaded(std::shared_ptr<LoadPranksOperation> op);

    const std::shared_ptr<TableViewController>& tableViewController() const { return m_tableViewController; }
    const std::shared_ptr<PopularPranksViewController>& popularPranksViewController() const {
        return m_popularPranksViewController;
    }
    const std::shared_ptr<PranksByRatingViewController>& pranksByRatingViewController() const {
        return m_pranksByRatingViewController;
    }
    const std::shared_ptr<NewPranksViewController>& newPranksViewController() const {
        return m_newPranksViewController;
    }
    const std::shared_ptr<PranksByCategoryViewController>& pranksByCategoryViewController() const {
        return m_pranksByCategoryViewController;
    }
    const std::shared_ptr<SegmentedControl>& popularNewSegmentControl() const { return m_popularNewSegmentControl; }
    const std::shared_ptr<SegmentedControl>& todayAllTimeSegmentControl() const {
        return m_todayAllTimeSegmentControl;
    }
    const std::shared_ptr<SegmentedControl>& hitsOverallSegmentControl() const { return m_hitsOverallSegmentControl; }
    // Empty until viewDidLoad(), then kNumberOfLists entries in the order of listAddresses().
    const std::vector<std::shared_ptr<PranksTableViewController>>& pranksTableViewArray() const {
        return m_pranksTableViewArray;
    }
    const std::vector<std::string>& listenUrls() const { return m_listenUrls; }
    int selectedIndex() const { return m_selectedIndex; }
    // The frame of the list now selected, not a constant despite its spelling.
    Rect PRANKS_TABLE_VIEW_RECT() const { return m_PRANKS_TABLE_VIEW_RECT; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    int numberOfSectionsInTableView(const std::shared_ptr<TableView>&) override { return 1; }
    // Menu rows, unrelated to the number of prank lists; titles and selection targets are numbered
    // to match.
    int tableViewNumberOfRowsInSection(const std::shared_ptr<TableView>&, int) override { return 4; }
    std::optional<double> tableViewHeightForRowAtIndexPath(const std::shared_ptr<TableView>&, IndexPath) override {
        return 65;
    }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(const std::shared_ptr<TableView>& tableView,
                                                                  IndexPath indexPath) override;
    void tableViewDidSelectRowAtIndexPath(const std::shared_ptr<TableView>& tableView, IndexPath indexPath) override;

protected:
    friend class ViewController;
    // Not defaulted, because outlets and actions have to be bound before the interface file can
    // connect them.
    ListenViewController();

private:
    // Gives the request handlers a pointer to this screen. It requires an owning shared_ptr, so
    // the constructor must not call it.
    std::shared_ptr<ListenViewController> self() {
        return std::static_pointer_cast<ListenViewController>(shared_from_this());
    }
    void segmentControlChanged();
    // Uses m_PRANKS_TABLE_VIEW_RECT as it stands, so set that first.
    void placeList(int index);

    // Weak, and therefore locked and checked wherever the queue or the background colour is
    // needed.
    std::weak_ptr<JestoAppDelegate> m_appDelegate;
    // From here to the segment controls, the members are bound as outlets and stay null if the
    // interface file does not connect them.
    std::shared_ptr<TableViewController> m_tableViewController;
    std::shared_ptr<PopularPranksViewController> m_popularPranksViewController;
    std::shared_ptr<PranksByRatingViewController> m_pranksByRatingViewController;
    std::shared_ptr<NewPranksViewController> m_newPranksViewController;
    std::shared_ptr<PranksByCategoryViewController> m_pranksByCategoryViewController;
    std::shared_ptr<SegmentedControl> m_popularNewSegmentControl;
    std::shared_ptr<SegmentedControl> m_todayAllTimeSegmentControl;
    std::shared_ptr<SegmentedControl> m_hitsOverallSegmentControl;
    // Each list keeps its entries while hidden, so returning to it shows them at once while the
    // new request runs.
    std::vector<std::shared_ptr<PranksTableViewController>> m_pranksTableViewArray;
    // Parallel to the lists above: entry i is both the address requested for list i and the key
    // that finds it again.
    std::vector<std::string> m_listenUrls;
    // Recomputed at each control change; it also decides whether an arriving answer concerns the
    // visible list.
    int m_selectedIndex = 0;
    // Starts with the frame of the popular lists and switches between that and the taller one for
    // "New".
    Rect m_PRANKS_TABLE_VIEW_RECT{0, 100, 320, 267};
};

}  // namespace jc
