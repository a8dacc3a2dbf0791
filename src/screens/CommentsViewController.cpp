/*
 * Fetches the comments on one entry and shows them in a plain table whose rows grow with their
 * text. loadWithSinglePrank puts a request on the application's queue; getCommentsOperationLoaded
 * later takes the parsed list, stores it in m_comments and reloads the table. The table then asks
 * this screen for heights and cells, and both go through commentAt and labelHeight, so a row and
 * the label inside it agree in size. The view can load before or after the request is made, since
 * each side checks for what the other sets up.
 */
#include "screens/CommentsViewController.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "app/JestoAppDelegate.h"
#include "data/Constants.h"
#include "data/Functions.h"
#include "data/service/GetCommentsOperation.h"
#include "platform/ui/Font.h"

namespace jc {

namespace {

// Measuring and drawing share these values; a font or width changed in only one of the two places
// would make rows too short or too tall for their text.
constexpr double kFontSize = 16;
constexpr double kTextWidth = 300;
constexpr double kMinimumHeight = 44;

double nowSince1970() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// A comment row: the text label keeps the frame the screen gives it, and the
// line of age and author sits below it.
class CommentCell : public TableViewCell {
public:
    // The constructor is protected, so std::make_shared could not reach it; a plain new inside the
    // class can.
    static std::shared_ptr<CommentCell> make() {
        return std::shared_ptr<CommentCell>(new CommentCell());
    }
    void setTextFrame(Rect frame) {
        m_textFrame = frame;
        setNeedsLayout();
    }

protected:
    CommentCell() : TableViewCell(TableViewCellStyle::Subtitle, std::string("Cell")) {}
    void layoutSubviews() override {
        // The base class places both labels its own way first; the frames set below must come
        // after it or they would be overwritten.
        TableViewCell::layoutSubviews();
        textLabel()->setFrameDirect(m_textFrame);
        const double top = m_textFrame.y + m_textFrame.height;
        // The second line gets whatever height remains. With a 44 high label at y 10, top is 54,
        // and a content view of the full 74 leaves 20. The lower bound of 0 keeps the height from
        // going negative while the cell is still smaller than its label.
        detailTextLabel()->setFrameDirect(
            {m_textFrame.x, top, m_textFrame.width, std::max(0.0, contentView()->bounds().height - top)});
    }

private:
    Rect m_textFrame{10, 10, kTextWidth, kMinimumHeight};
};

}  // namespace

double CommentsViewController::labelHeight(const std::optional<std::string>& comment) {
    // The 20000 limit leaves the height practically free, so only the width forces wrapping. A
    // missing comment is measured as empty text and ends up at the 44 minimum.
    const double h = text::sizeWithFontConstrainedToSize(comment.value_or(""), Font::systemFontOfSize(kFontSize),
                                                         {kTextWidth, 20000}, LineBreakMode::WordWrap)
                         .height;
    return h > kMinimumHeight ? h : kMinimumHeight;
}

std::string CommentsViewController::detailText(const Comment& comment, double now) {
    // Part seconds are dropped: at 1000.9 a comment stamped 940 is 60 seconds old. A stamp later
    // than `now` gives a negative age.
    const auto age = static_cast<int64_t>(std::trunc(now - static_cast<double>(comment.timestamp())));
    return Functions::timeAgo(age) + " - by " + comment.user().value_or("");
}

void CommentsViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    m_appDelegate = JestoAppDelegate::shared();
    m_tableViewController = TableViewController::initWithStyle(TableViewStyle::Plain);
    auto table = m_tableViewController->tableView();
    table->setFrame({0, 0, 320, 460});
    table->setDataSource(std::weak_ptr<TableViewDataSource>(self()));
    table->setDelegate(std::weak_ptr<TableViewDelegate>(self()));
    view()->addSubview(table);
    // The list starts empty, so comments set before the view loads do not survive this step.
    m_comments.clear();
}

void CommentsViewController::loadWithSinglePrank(const std::shared_ptr<SinglePrank>& singlePrank) {
    if (!singlePrank)
        return;
    auto app = m_appDelegate.lock();
    // The member is filled in only by viewDidLoad; falling back to the shared instance lets a load
    // be asked for earlier.
    if (!app)
        app = JestoAppDelegate::shared();
    if (!app || !app->queue())
        return;
    const std::string address =
        API_URL_GET_COMMENTS() + "?section=getcomment&contentid=" + std::to_string(singlePrank->prankid());
    app->queue()->addOperation(GetCommentsOperation::initWithObj(
        GetCommentsOperation::Handler(self(), &CommentsViewController::getCommentsOperationLoaded), address));
}

void CommentsViewController::getCommentsOperationLoaded(std::shared_ptr<GetCommentsOperation> op) {
    // An answer without a parser leaves this empty, so the table is cleared instead of keeping the
    // former comments.
    std::vector<std::shared_ptr<Comment>> comments;
    if (op && op->commentsXMLParser())
        comments = op->commentsXMLParser()->commentsArray();
    setComments(std::move(comments));
    if (m_tableViewController)
        m_tableViewController->tableView()->reloadData();
}

const Comment* CommentsViewController::commentAt(int row) const {
    // The range is tested before the element is touched. The pointer returned is borrowed from
    // m_comments and must not be kept past the next setComments.
    if (row < 0 || row >= static_cast<int>(m_comments.size()) || !m_comments[static_cast<size_t>(row)])
        return nullptr;
    return m_comments[static_cast<size_t>(row)].get();
}

std::optional<double> CommentsViewController::tableViewHeightForRowAtIndexPath(const std::shared_ptr<TableView>&,
                                                                               IndexPath indexPath) {
    const Comment* c = commentAt(indexPath.row);
    // The 10 is the gap above the label and the 20 the room for the age line below it, so the
    // shortest row is 44 + 30 = 74.
    return labelHeight(c ? c->comment() : std::nullopt) + 20 + 10;
}

std::shared_ptr<TableViewCell> CommentsViewController::tableViewCellForRowAtIndexPath(
    const std::shared_ptr<TableView>& tableView, IndexPath indexPath) {
    auto cell = std::dynamic_pointer_cast<CommentCell>(tableView->dequeueReusableCellWithIdentifier("Cell"));
    if (!cell)
        cell = CommentCell::make();
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    // May be null. Both texts are still set below, to empty strings, so a reused cell cannot show
    // another row's comment.
    const Comment* c = commentAt(indexPath.row);
    auto label = cell->textLabel();
    label->setLineBreakMode(LineBreakMode::WordWrap);
    label->setNumberOfLines(5);
    label->setFont(Font::systemFontOfSize(kFontSize));
    label->setMinimumFontSize(kFontSize);
    label->setText(c ? c->comment().value_or("") : std::string());
    cell->setTextFrame({10, 10, kTextWidth, labelHeight(c ? c->comment() : std::nullopt)});
    cell->detailTextLabel()->setNumberOfLines(2);
    cell->detailTextLabel()->setText(c ? detailText(*c, nowSince1970()) : std::string());
    return cell;
}

}  // namespace jc
