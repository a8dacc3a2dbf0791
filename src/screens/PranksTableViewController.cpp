/*
 * Fills table rows from a vector of pranks and opens the chosen one on a navigation stack. Each
 * row gets its title, a two-line detail text and a thumbnail that comes from the cache or from a
 * queued download. The text and thumbnail helpers are static and do not touch the vector, so
 * another screen can use them for a single prank. Rows are checked against the vector's current
 * size before use, both when drawn and when selected.
 */
#include "screens/PranksTableViewController.h"

#include <cstdio>

#include "app/JestoAppDelegate.h"
#include "data/Constants.h"
#include "data/Functions.h"
#include "data/service/LoadImageOperation.h"
#include "platform/core/Log.h"
#include "platform/ui/NavigationController.h"
#include "screens/ListenSinglePrankViewController.h"

namespace jc {

// For the short name "abc" the query is "?width=51&height=36&image=", then the image base address,
// then "abc.gif".
std::string PranksTableViewController::thumbnailAddress(const std::string& shortname) {
    return API_URL_IMAGE_CACHE() + "?width=" + std::to_string(kThumbnailWidth) +
           "&height=" + std::to_string(kThumbnailHeight) + "&image=" + API_URL_PRANK_IMAGES_BASE_URL() + shortname +
           ".gif";
}

std::string PranksTableViewController::detailText(const SinglePrank& prank) {
    std::string rating = "Not rated";
    // A rating of exactly 0 stands for no rating; "%f" prints six decimals, so 12 hits rated 4.5
    // give "Hits: 12 \nRating: 4.500000".
    if (prank.rating() != 0) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%f", static_cast<double>(prank.rating()));
        rating = buf;
    }
    return "Hits: " + std::to_string(prank.hits()) + " \nRating: " + rating;
}

void PranksTableViewController::showThumbnailWith(const std::shared_ptr<ImageView>& imageView,
                                                  const SinglePrank& prank,
                                                  Action<std::shared_ptr<LoadImageOperation>> handler) {
    // Set first, so a reused cell drops its former picture and something shows if no download can
    // be queued.
    imageView->setImage(Image::imageNamed("prankOptionImagePlaceholder.png"));
    const std::string address = thumbnailAddress(prank.shortname().value_or(""));
    // The name is made from the same width and address that the download gets below; if they
    // differed, a stored thumbnail would not be found again.
    const std::string cacheName = LoadImageOperation::cacheFileName(kThumbnailWidth, address);
    if (auto image = LoadImageOperation::cachedImage(cacheName)) {
        imageView->setImage(image);
        // On a cache hit the handler is not called, so callers must not rely on it to learn that
        // the image is set.
        return;
    }
    auto app = JestoAppDelegate::shared();
    // Without an application object or a queue the placeholder simply stays.
    if (app && app->queue())
        app->queue()->addOperation(
            LoadImageOperation::initWithImageUrl(address, imageView, std::move(handler), kThumbnailWidth));
}

void PranksTableViewController::viewDidLoad() {
    TableViewController::viewDidLoad();
    m_appDelegate = JestoAppDelegate::shared();
    // Pranks set before the view loads are dropped here, so setPranks belongs after loading.
    m_pranks.clear();
}

std::shared_ptr<TableViewCell> PranksTableViewController::tableViewCellForRowAtIndexPath(
    const std::shared_ptr<TableView>& tableView, IndexPath indexPath) {
    auto cell = tableView->dequeueReusableCellWithIdentifier("Cell");
    if (!cell)
        cell = TableViewCell::initWithStyle(TableViewCellStyle::Subtitle, "Cell");
    cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
    // A row beyond the vector returns a plain cell. Entries in the vector must not be null, since
    // they are dereferenced unchecked.
    if (indexPath.row < 0 || indexPath.row >= static_cast<int>(m_pranks.size()))
        return cell;
    const auto& prank = *m_pranks[static_cast<size_t>(indexPath.row)];
    cell->textLabel()->setText(prank.title().value_or(""));
    showThumbnail(cell->imageView(), prank, self(), &PranksTableViewController::imageLoaded);
    // detailText holds a line break, so a single-line label would cut off the rating.
    cell->detailTextLabel()->setNumberOfLines(2);
    // Both detail lines fit under the title in a 60-point row at 13.
    cell->detailTextLabel()->setFont(Font::systemFontOfSize(13));
    cell->detailTextLabel()->setText(detailText(prank));
    return cell;
}

void PranksTableViewController::tableViewDidSelectRowAtIndexPath(const std::shared_ptr<TableView>&,
                                                                 IndexPath indexPath) {
    if (indexPath.row < 0 || indexPath.row >= static_cast<int>(m_pranks.size()))
        return;
    // Keep the entry: a reload during the push must not take it away.
    auto prank = m_pranks[static_cast<size_t>(indexPath.row)];
    auto app = m_appDelegate.lock();
    // The library's own stack comes first; the stack holding this list is the fallback, and with
    // neither the tap is ignored.
    auto nav = app ? app->listenNavigationController() : nullptr;
    if (!nav)
        nav = navigationController();
    if (!nav)
        return;
    auto screen = ListenSinglePrankViewController::initWithNibName(std::string("ListenSinglePrankViewController"));
    nav->pushViewController(screen, true);
    screen->loadSinglePrank(prank);
}

void PranksTableViewController::imageLoaded(std::shared_ptr<LoadImageOperation>) { log::debug("imageLoaded"); }

}  // namespace jc
