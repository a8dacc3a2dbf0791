// A list of shared pranks of the library: title, thumbnail, hits and rating
// per row. Choosing a row opens the prank on its own screen on the library's
// navigation stack.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "data/records/SinglePrank.h"
#include "platform/core/Action.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"

namespace jc {

class JestoAppDelegate;
class LoadImageOperation;

class PranksTableViewController : public TableViewController {
public:
    static std::shared_ptr<PranksTableViewController> create() {
        return TableViewController::makeWithStyle<PranksTableViewController>(TableViewStyle::Plain);
    }
    std::string className() const override { return "PranksTableViewController"; }

    const std::vector<std::shared_ptr<SinglePrank>>& pranks() const { return m_pranks; }
    void setPranks(std::vector<std::shared_ptr<SinglePrank>> v) { m_pranks = std::move(v); }

    void imageLoaded(std::shared_ptr<LoadImageOperation> op);

    // The parts of a library row, shared with the library's single-prank screen.
    static constexpr int kThumbnailWidth = 51;
    static constexpr int kThumbnailHeight = 36;
    // The image-cache address of the thumbnail of a short name, nothing escaped.
    static std::string thumbnailAddress(const std::string& shortname);
    // "Hits: <n> \nRating: <rating or Not rated>".
    static std::string detailText(const SinglePrank& prank);
    // Shows the placeholder, then the cached thumbnail, or else queues its download.
    template <class T, class B>
    static void showThumbnail(const std::shared_ptr<ImageView>& imageView, const SinglePrank& prank,
                              const std::shared_ptr<T>& target,
                              void (B::*imageLoaded)(std::shared_ptr<LoadImageOperation>));

    void viewDidLoad() override;
    int numberOfSectionsInTableView(const std::shared_ptr<TableView>&) override { return 1; }
    int tableViewNumberOfRowsInSection(const std::shared_ptr<TableView>&, int) override {
        return static_cast<int>(m_pranks.size());
    }
    std::optional<double> tableViewHeightForRowAtIndexPath(const std::shared_ptr<TableView>&, IndexPath) override {
        return 60;
    }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(const std::shared_ptr<TableView>& tableView,
                                                                  IndexPath indexPath) override;
    void tableViewDidSelectRowAtIndexPath(const std::shared_ptr<TableView>& tableView, IndexPath indexPath) override;

protected:
    friend class ViewController;
    PranksTableViewController() = default;

private:
    std::shared_ptr<PranksTableViewController> self() {
        return std::static_pointer_cast<PranksTableViewController>(shared_from_this());
    }
    static void showThumbnailWith(const std::shared_ptr<ImageView>& imageView, const SinglePrank& prank,
                                  Action<std::shared_ptr<LoadImageOperation>> handler);

    std::weak_ptr<JestoAppDelegate> m_appDelegate;
    std::vector<std::shared_ptr<SinglePrank>> m_pranks;
};

template <class T, class B>
void PranksTableViewController::showThumbnail(const std::shared_ptr<ImageView>& imageView, const SinglePrank& prank,
                                              const std::shared_ptr<T>& target,
                                              void (B::*imageLoaded)(std::shared_ptr<LoadImageOperation>)) {
    showThumbnailWith(imageView, prank, Action<std::shared_ptr<LoadImageOperation>>(target, imageLoaded));
}

}  // namespace jc
