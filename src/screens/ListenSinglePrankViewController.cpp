/*
 * Shows one prank record as a five-row grouped table and turns taps into playback, a pushed screen
 * or a rating request. The record may arrive before or after the view is loaded, because the rows
 * read it each time a cell is built. Loading the view creates the table and the share and comments
 * screens, and the row handler relies on those two existing. The application delegate supplies the
 * window for the player and the queue for ratings; it is held weakly and locked at each use. A
 * rating answer comes back through a handler and ends in an alert.
 */
#include "screens/ListenSinglePrankViewController.h"

#include <cstdlib>

#include "app/JestoAppDelegate.h"
#include "data/service/LoadImageOperation.h"
#include "data/service/RateOperation.h"
#include "platform/core/Log.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "screens/CommentsViewController.h"
#include "screens/PranksTableViewController.h"
#include "screens/SharePrankViewController.h"

namespace jc {

namespace {

// Buttons carry tags 1 to 5, so this count also fixes the highest rating: 5 * 20 = 100.
constexpr int kRatingButtons = 5;
constexpr double kPlayerTimeout = 100;

// The leading integer of a text, as the service writes numbers; 0 when none.
long leadingInteger(const std::string& text) { return std::strtol(text.c_str(), nullptr, 10); }

}  // namespace

// A null record is accepted: it clears the title, and the rows then show an empty details cell and
// ignore selection.
void ListenSinglePrankViewController::loadSinglePrank(std::shared_ptr<SinglePrank> singlePrank) {
    setSinglePrank(std::move(singlePrank));
    setTitle(m_singlePrank ? m_singlePrank->title() : std::nullopt);
    // Before the view is loaded there is no table to refresh. The stored record is picked up when
    // the table first asks for its cells.
    if (m_tableViewController && isViewLoaded())
        m_tableViewController->tableView()->reloadData();
}

void ListenSinglePrankViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    m_appDelegate = JestoAppDelegate::shared();
    m_tableViewController = TableViewController::initWithStyle(TableViewStyle::Grouped);
    auto table = m_tableViewController->tableView();
    table->setFrame({0, 20, 320, 400});
    // The table is owned by this screen, so it gets weak pointers back; strong ones would form a
    // cycle and keep both alive.
    table->setDataSource(std::weak_ptr<TableViewDataSource>(self()));
    table->setDelegate(std::weak_ptr<TableViewDelegate>(self()));
    table->setBackgroundColor(Color::clear());
    view()->addSubview(table);
    if (auto app = m_appDelegate.lock())
        view()->setBackgroundColor(app->BACKGROUND_COLOR());
    // Both screens are made once per view load and reused for every push. They hold no record yet;
    // selecting a row hands it over.
    m_sharePrankViewController = SharePrankViewController::initWithNibName(std::string("SharePrankViewController"));
    m_commentsViewController = CommentsViewController::initWithNibName(std::string("CommentsViewController"));
}

// Clears the highlight left by the "Share" and "Comment" rows once the user returns from the
// pushed screen.
void ListenSinglePrankViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    if (!m_tableViewController)
        return;
    auto table = m_tableViewController->tableView();
    if (auto selected = table->indexPathForSelectedRow())
        table->deselectRowAtIndexPath(*selected, true);
}

// Places the buttons in a row, 25 points apart, at x = 100, 125, 150, 175 and 200. The vertical
// position comes from the table's row height setting, not from the 55 points the delegate reports:
// a setting of 44 gives y = (44 - 20) / 2 + 5 = 17.
void ListenSinglePrankViewController::addRatingButtons(const std::shared_ptr<TableViewCell>& cell,
                                                       double rowHeightSetting) {
    for (int i = 0; i < kRatingButtons; ++i) {
        auto button = Button::buttonWithType(ButtonType::RoundedRect);
        // The tag is the button's whole identity: rate() computes the rating from it, so it starts
        // at 1 to keep the lowest rating above 0.
        button->setTag(i + 1);
        button->setFrame({100.0 + 25.0 * i, (rowHeightSetting - 20) / 2 + 5, 20, 20});
        button->addTarget(self(), &ListenSinglePrankViewController::rate, ControlEventTouchUpInside, "rate:");
        cell->contentView()->addSubview(button);
    }
}

// All rows share one reuse identifier, so a cell may come back from any other row and everything a
// row sets must be set or cleared here. The button sweep walks a copy of the subviews, since
// removing one changes the list being read.
std::shared_ptr<TableViewCell> ListenSinglePrankViewController::tableViewCellForRowAtIndexPath(
    const std::shared_ptr<TableView>& tableView, IndexPath indexPath) {
    auto cell = tableView->dequeueReusableCellWithIdentifier("Cell");
    if (!cell)
        cell = TableViewCell::initWithStyle(TableViewCellStyle::Subtitle, "Cell");
    // A reused cell may carry the rating buttons of the "Rate" row.
    for (const auto& sub : std::vector<std::shared_ptr<View>>(cell->contentView()->subviews()))
        if (std::dynamic_pointer_cast<Button>(sub))
            sub->removeFromSuperview();
    // Of the rows here, the details row alone fills the picture and subtitle. Without this reset,
    // a menu row built from its reused cell would keep both.
    cell->imageView()->setImage(nullptr);
    cell->detailTextLabel()->setText("");

    // The details row is information, not a command, so it has no arrow and no highlight.
    if (indexPath.row == 0) {
        cell->setAccessoryType(TableViewCellAccessoryType::None);
        cell->setSelectionStyle(TableViewCellSelectionStyle::None);
        if (!m_singlePrank) {
            cell->textLabel()->setText("");
            return cell;
        }
        cell->textLabel()->setText(m_singlePrank->title().value_or(""));
        // The record's picture goes straight to the cell's image view; the callback passed along
        // does nothing but log.
        PranksTableViewController::showThumbnail(cell->imageView(), *m_singlePrank, self(),
                                                 &ListenSinglePrankViewController::imageLoaded);
        cell->detailTextLabel()->setNumberOfLines(2);
        cell->detailTextLabel()->setText(PranksTableViewController::detailText(*m_singlePrank));
        return cell;
    }

    // The empty first entry stands for the details row, so that row numbers index the titles
    // directly: row 3 is "Rate".
    static const char* const kTitles[] = {"", "Listen", "Share", "Rate", "Comment"};
    cell->textLabel()->setText(indexPath.row >= 1 && indexPath.row <= 4 ? kTitles[indexPath.row] : "");
    cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
    cell->setSelectionStyle(TableViewCellSelectionStyle::Blue);
    // The buttons were swept off above, so a reused "Rate" cell gets exactly one set of five.
    if (indexPath.row == 3)
        addRatingButtons(cell, tableView->rowHeight());
    return cell;
}

void ListenSinglePrankViewController::tableViewDidSelectRowAtIndexPath(const std::shared_ptr<TableView>& tableView,
                                                                       IndexPath indexPath) {
    if (!m_singlePrank)
        return;
    switch (indexPath.row) {
        // Playback leaves this screen in front, so viewDidAppear will not run to clear the
        // highlight; it is cleared here.
        case 1:
            playSoundFile(m_singlePrank->mp3path());
            tableView->deselectRowAtIndexPath(indexPath, true);
            break;
        // The share screen is reused, so it must receive the current record at every selection or
        // it would keep an earlier one. The hand-over follows the push and happens even without a
        // navigation controller.
        case 2:
            if (auto nav = navigationController())
                nav->pushViewController(m_sharePrankViewController, true);
            m_sharePrankViewController->loadWithSinglePrank(m_singlePrank);
            break;
        case 4:
            if (auto nav = navigationController())
                nav->pushViewController(m_commentsViewController, true);
            m_commentsViewController->loadWithSinglePrank(m_singlePrank);
            break;
        // Row 0 has no action, and in row 3 the buttons act rather than the row.
        default:
            break;
    }
}

// Every call makes a fresh web view, and m_webView then refers to the newest one.
void ListenSinglePrankViewController::playSoundFile(const std::optional<std::string>& address) {
    m_webView = WebView::initWithFrame({0, 0, 1, 1});
    // A point-sized player, there to be heard: it takes no touches.
    m_webView->setUserInteractionEnabled(false);
    m_webView->setDelegate(std::weak_ptr<WebViewDelegate>(self()));
    auto app = m_appDelegate.lock();
    if (app) {
        // The player hangs in the window rather than in this screen's view, so it is not part of
        // the view that leaves when the user goes back.
        if (app->window())
            app->window()->addSubview(m_webView);
        app->setPlayerView(m_webView);
    }
    // An entry without an address gets an empty request, which plays nothing.
    m_webView->loadRequest(URLRequest::requestWithURLCachePolicyTimeoutInterval(
        address.value_or(""), URLRequestCachePolicy::UseProtocolCachePolicy, kPlayerTimeout));
}

// The sender must be one of the rating buttons, because its tag is taken as the score without a
// range check.
void ListenSinglePrankViewController::rate(const std::shared_ptr<View>& sender) {
    if (!sender || !m_singlePrank)
        return;
    // The third button has tag 3 and sends 60.
    const int rating = sender->tag() * 20;
    log::debug("Rate = " + std::to_string(rating));
    auto app = m_appDelegate.lock();
    // With no application delegate or queue the tap ends here, without an alert.
    if (!app || !app->queue())
        return;
    app->queue()->addOperation(RateOperation::initWithObj(
        RateOperation::Handler(self(), &ListenSinglePrankViewController::rateOperationLoaded), rating,
        m_singlePrank->prankid()));
}

// Success needs the answer's "success" value to begin with the integer 1: "1" or "1 ok" count,
// while "0", "12", an empty text or plain words give "Error". The checks run left to right, so a
// missing operation or parser also ends as "Error" without being dereferenced.
void ListenSinglePrankViewController::rateOperationLoaded(std::shared_ptr<RateOperation> op) {
    const bool rated = op && op->myXmlParser() && leadingInteger(op->myXmlParser()->getValueForKey("success")) == 1;
    AlertView::initWithTitle(std::string(rated ? "Rated" : "Error"), std::string(), {}, std::string("OK"))->show();
}

void ListenSinglePrankViewController::imageLoaded(std::shared_ptr<LoadImageOperation>) { log::debug("imageLoaded"); }

}  // namespace jc
