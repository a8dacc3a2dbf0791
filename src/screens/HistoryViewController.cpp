/*
 * Lists the account's past entries with title, thumbnail and age, and opens a detail screen for
 * the one chosen. viewDidLoad builds the table and the activity view, then queues the request;
 * getHistoryPranksLoaded removes the activity view, replaces m_historyPranks and reloads the
 * table. Each cell takes its thumbnail from the image cache or queues a download for it. A
 * selection copies the entry into a new SinglePrank, which is what the detail screen works on.
 */
#include "screens/HistoryViewController.h"

#include <chrono>
#include <cmath>

#include "app/JestoAppDelegate.h"
#include "data/Constants.h"
#include "data/Functions.h"
#include "data/records/SinglePrank.h"
#include "data/service/GetHistoryPranks.h"
#include "data/service/LoadImageOperation.h"
#include "platform/core/Log.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "screens/HistoryPranksTable.h"
#include "screens/SinglePrankViewController.h"

namespace jc {

namespace {

double nowSince1970() {
    using namespace std::chrono;
    // Kept as a double with part seconds; ageInSeconds does the rounding.
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

std::string HistoryViewController::thumbnailAddress(std::optional<std::string_view> imagePath) {
    // This address also goes into the cache file name, so a change in its form makes thumbnails
    // already cached go unfound. A missing path leaves the part after "image=" empty.
    return API_URL_IMAGE_CACHE() + "?width=" + std::to_string(kThumbnailWidth) +
           "&height=" + std::to_string(kThumbnailHeight) + "&image=" + std::string(imagePath.value_or(""));
}

int64_t HistoryViewController::ageInSeconds(const HistoryPrank& prank, double now) {
    // Truncates toward zero: at 5000.7 an entry stamped 4400 is 600 seconds old. An entry stamped
    // in the future gives a negative age.
    return static_cast<int64_t>(std::trunc(now - static_cast<double>(prank.timestamp())));
}

void HistoryViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    auto app = JestoAppDelegate::shared();
    m_appDelegate = app;
    if (app) view()->setBackgroundColor(app->BACKGROUND_COLOR());
    setTitle(std::string("History"));

    // Starts with no entries; the list is filled when the request is answered.
    m_historyPranks.clear();

    m_tableViewController = TableViewController::initWithStyle(TableViewStyle::Plain);
    // A provisional height; viewWillAppear cuts it down once the size of the view is known.
    m_tableViewController->view()->setFrame({0, 0, 320, 460});
    auto table = m_tableViewController->tableView();
    table->setDelegate(std::weak_ptr<TableViewDelegate>(self()));
    table->setDataSource(std::weak_ptr<TableViewDataSource>(self()));
    table->setRowHeight(kRowHeight);
    view()->addSubview(m_tableViewController->view());

    m_activityView = Constants::ACTIVITY_VIEW();
    // Added after the table so that it lies on top of it while the request runs.
    view()->addSubview(m_activityView);

    // Queued last, so the table and the activity view that the handler works on already exist.
    if (app && app->queue())
        app->queue()->addOperation(GetHistoryPranks::initWithObj(
            GetHistoryPranks::Handler(self(), &HistoryViewController::getHistoryPranksLoaded),
            API_URL_GET_PRANK_HISTORY()));
}

void HistoryViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    if (!m_tableViewController) return;
    // The table is made taller than the space between the navigation bar and
    // the tab bar; fitted to this screen, its last rows can be scrolled into sight.
    auto tableView = m_tableViewController->view();
    Rect frame = tableView->frame();
    // The height left below the table's top edge. With a view 367 high and the table at y 0, the
    // 460 high table is cut to 367.
    const double visible = view()->bounds().height - frame.y;
    // The table is only ever shortened here, and a view that has no height yet leaves it alone.
    if (visible > 0 && frame.height > visible) {
        frame.height = visible;
        tableView->setFrame(frame);
    }
}

void HistoryViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    if (!m_tableViewController) return;
    auto table = m_tableViewController->tableView();
    // On the return from a detail screen the chosen row is still marked; it fades out here, where
    // the user can see it happen.
    if (auto selected = table->indexPathForSelectedRow()) table->deselectRowAtIndexPath(*selected, true);
}

void HistoryViewController::getHistoryPranksLoaded(std::shared_ptr<GetHistoryPranks> operation) {
    if (m_activityView) m_activityView->removeFromSuperview();
    // The whole list is replaced, and by an empty one if there is no operation. This has to
    // precede the reload, which reads the new entries.
    m_historyPranks =
        operation ? operation->historyPrankArray() : std::vector<std::shared_ptr<HistoryPrank>>{};
    if (m_tableViewController) m_tableViewController->tableView()->reloadData();
}

std::shared_ptr<TableViewCell> HistoryViewController::tableViewCellForRowAtIndexPath(
    const std::shared_ptr<TableView>& tableView, IndexPath indexPath) {
    auto cell = tableView->dequeueReusableCellWithIdentifier("Cell");
    if (!cell) cell = TableViewCell::initWithStyle(TableViewCellStyle::Subtitle, "Cell");
    cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
    cell->setSelectionStyle(TableViewCellSelectionStyle::Blue);
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= m_historyPranks.size() ||
        !m_historyPranks[static_cast<size_t>(indexPath.row)])
        return cell;
    const HistoryPrank& entry = *m_historyPranks[static_cast<size_t>(indexPath.row)];

    cell->textLabel()->setText(std::string(entry.title().value_or("")));
    // Set before the cache is asked: it removes the picture a reused cell had for another row and
    // stands in until a download ends.
    cell->imageView()->setImage(Image::imageNamed("prankOptionImagePlaceholder.png"));

    const std::string address = thumbnailAddress(entry.imagePath());
    // Built from the same width and address that the download below is given, so that an image
    // stored by one is found by the other.
    const std::string cacheName = LoadImageOperation::cacheFileName(kThumbnailWidth, address);
    if (auto image = LoadImageOperation::cachedImage(cacheName)) {
        cell->imageView()->setImage(image);
    } else if (auto app = m_appDelegate.lock(); app && app->queue()) {
        // The operation is handed the cell's image view itself, as imageLoaded does nothing with
        // the picture.
        app->queue()->addOperation(LoadImageOperation::initWithImageUrl(
            address, cell->imageView(),
            LoadImageOperation::Handler(self(), &HistoryViewController::imageLoaded), kThumbnailWidth));
    }

    // The age is worked out each time a cell is made, so it moves on when the row is shown again.
    cell->detailTextLabel()->setText(Functions::timeAgo(ageInSeconds(entry, nowSince1970())));
    return cell;
}

void HistoryViewController::tableViewDidSelectRowAtIndexPath(const std::shared_ptr<TableView>&,
                                                             IndexPath indexPath) {
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= m_historyPranks.size()) return;
    auto screen = SinglePrankViewController::initWithNibName(std::string("SinglePrankViewController"));
    // A new record for each selection, so the detail screen works on its own SinglePrank and not
    // on the HistoryPrank in this list.
    auto singlePrank = SinglePrank::create();
    singlePrank->copyDataFromHistoryPrank(m_historyPranks[static_cast<size_t>(indexPath.row)]);
    if (auto nav = navigationController()) nav->pushViewController(screen, true);
    screen->loadSinglePrank(singlePrank);
}

void HistoryViewController::imageLoaded(std::shared_ptr<LoadImageOperation>) {
    // Only a trace; the table needs no reload when a thumbnail arrives.
    log::debug("imageLoaded: in history view controller");
}

}  // namespace jc
