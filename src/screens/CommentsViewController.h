// The comments on one shared prank, newest answer only, each row sized to
// its text, with how long ago and by whom it was written.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/records/Comment.h"
#include "data/records/SinglePrank.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace jc {

class GetCommentsOperation;
class JestoAppDelegate;

class CommentsViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
public:
    static std::shared_ptr<CommentsViewController> initWithNibName(std::optional<std::string> nibName) {
        return ViewController::make<CommentsViewController>(std::move(nibName));
    }
    std::string className() const override { return "CommentsViewController"; }

    const std::vector<std::shared_ptr<Comment>>& comments() const { return m_comments; }
    void setComments(std::vector<std::shared_ptr<Comment>> v) { m_comments = std::move(v); }

    // Asks for the comments on the entry; the list shown stays until they come.
    void loadWithSinglePrank(const std::shared_ptr<SinglePrank>& singlePrank);
    void getCommentsOperationLoaded(std::shared_ptr<GetCommentsOperation> op);

    // The height of a comment's label: its text wrapped at 300 in the system
    // font of 16, at least 44.
    static double labelHeight(const std::optional<std::string>& comment);
    // "<age> - by <user>" for a comment seen at `now` (seconds since 1970).
    static std::string detailText(const Comment& comment, double now);

    const std::shared_ptr<TableViewController>& tableViewController() const { return m_tableViewController; }

    void viewDidLoad() override;
    int numberOfSectionsInTableView(const std::shared_ptr<TableView>&) override { return 1; }
    int tableViewNumberOfRowsInSection(const std::shared_ptr<TableView>&, int) override {
        return static_cast<int>(m_comments.size());
    }
    std::optional<double> tableViewHeightForRowAtIndexPath(const std::shared_ptr<TableView>&,
                                                           IndexPath indexPath) override;
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(const std::shared_ptr<TableView>& tableView,
                                                                  IndexPath indexPath) override;

protected:
    friend class ViewController;
    CommentsViewController() = default;

private:
    std::shared_ptr<CommentsViewController> self() {
        return std::static_pointer_cast<CommentsViewController>(shared_from_this());
    }
    const Comment* commentAt(int row) const;

    std::weak_ptr<JestoAppDelegate> m_appDelegate;
    std::shared_ptr<TableViewController> m_tableViewController;
    std::vector<std::shared_ptr<Comment>> m_comments;
};

}  // namespace jc
