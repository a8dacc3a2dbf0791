/*
 * Shows a prank record as a three-row table and acts on the lower two rows. loadSinglePrank stores
 * the record, and the rows read it when the table asks for cells, so the details text and
 * thumbnail are worked out at that moment. Row 1 plays the recording through a tiny web view
 * placed in the app's window, and row 2 pushes a share screen that viewDidLoad made in advance.
 * The app delegate, held weakly, supplies the window, the image queue and the background colour.
 */
#include "screens/SinglePrankViewController.h"

#include <chrono>
#include <cmath>

#include "app/JestoAppDelegate.h"
#include "data/Constants.h"
#include "data/Functions.h"
#include "data/service/LoadImageOperation.h"
#include "platform/core/Log.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "screens/SharePrankViewController.h"

namespace jc {

namespace {

constexpr int kThumbnailWidth = 51;
constexpr int kThumbnailHeight = 36;
constexpr double kPlayerTimeout = 100;
const char kOptionImagePrefix[] = "image.php?image=";

bool hasSecondNumber(const std::optional<std::string>& phone2) {
    // The literal text "(null)" counts as no number, just like a missing or empty value.
    return phone2 && !phone2->empty() && *phone2 != "(null)";
}

double nowSince1970() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

// Drops the 16-character script prefix, so "image.php?image=a.png" gives "a.png" and the prefix
// alone gives an empty path. A path without the prefix comes back unchanged.
std::string SinglePrankViewController::thumbnailPath(const std::string& imagePath) {
    const std::string prefix = kOptionImagePrefix;
    if (imagePath.find(prefix) != std::string::npos)
        return imagePath.size() > prefix.size() ? imagePath.substr(prefix.size()) : std::string();
    return imagePath;
}

std::string SinglePrankViewController::thumbnailAddress(const std::string& imagePath) {
    // For "a.png" the query reads "?width=51&height=36&image=a.png".
    return API_URL_IMAGE_CACHE() + "?width=" + std::to_string(kThumbnailWidth) +
           "&height=" + std::to_string(kThumbnailHeight) + "&image=" + thumbnailPath(imagePath);
}

std::string SinglePrankViewController::detailText(const SinglePrank& prank, double now) {
    // The fraction is cut off, not rounded: a record stamped 900 and seen at 1000.9 is 100 seconds
    // old.
    const auto age = static_cast<int64_t>(std::trunc(now - static_cast<double>(prank.timestamp())));
    std::string line2, line3;
    if (!hasSecondNumber(prank.phone2())) {
        line2 = "Prank Victim: " + Functions::formatAsUSPhoneNumber(prank.phone()).value_or("");
    } else {
        line2 = "Phone 1: " + Functions::formatAsUSPhoneNumber(prank.phone()).value_or("");
        line3 = "Phone 2: " + Functions::formatAsUSPhoneNumber(prank.phone2()).value_or("");
    }
    return Functions::timeAgo(age) + "\n" + line2 + "\n" + line3;
}

void SinglePrankViewController::loadSinglePrank(std::shared_ptr<SinglePrank> singlePrank) {
    setSinglePrank(std::move(singlePrank));
    setTitle(m_singlePrank ? m_singlePrank->title() : std::nullopt);
}

void SinglePrankViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    m_appDelegate = JestoAppDelegate::shared();
    m_tableViewController = TableViewController::initWithStyle(TableViewStyle::Grouped);
    m_tableViewController->view()->setFrame({0, 20, 320, 400});
    auto table = m_tableViewController->tableView();
    // The table gets weak pointers, because this screen owns the table's controller and strong
    // ones would form an ownership cycle.
    table->setDelegate(std::weak_ptr<TableViewDelegate>(self()));
    table->setDataSource(std::weak_ptr<TableViewDataSource>(self()));
    m_tableViewController->view()->setBackgroundColor(Color::clear());
    view()->addSubview(m_tableViewController->view());
    if (auto app = m_appDelegate.lock())
        view()->setBackgroundColor(app->BACKGROUND_COLOR());
    // Made once here and reused for each tap on "Share".
    m_sharePrankViewController = SharePrankViewController::initWithNibName("SharePrankViewController");
}

void SinglePrankViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    if (m_tableViewController) {
        auto table = m_tableViewController->tableView();
        // Clears the highlight left on the "Share" row when the user returns from the pushed
        // screen.
        if (auto selected = table->indexPathForSelectedRow())
            table->deselectRowAtIndexPath(*selected, true);
    }
}

std::shared_ptr<TableViewCell> SinglePrankViewController::tableViewCellForRowAtIndexPath(
    const std::shared_ptr<TableView>& tableView, IndexPath indexPath) {
    // One identifier serves all three rows, so a dequeued cell may have been a different row
    // before. That is why both branches set the accessory and selection style, and why the lower
    // rows blank the detail text.
    auto cell = tableView->dequeueReusableCellWithIdentifier("Cell");
    if (!cell)
        cell = TableViewCell::initWithStyle(TableViewCellStyle::Subtitle, "Cell");
    if (indexPath.row == 0) {
        cell->setAccessoryType(TableViewCellAccessoryType::None);
        cell->setSelectionStyle(TableViewCellSelectionStyle::None);
        if (!m_singlePrank)
            return cell;
        cell->textLabel()->setText(m_singlePrank->title().value_or(""));
        const std::string address = thumbnailAddress(m_singlePrank->imagePath().value_or(""));
        // The placeholder goes in first and stays until an image replaces it. A cached image does
        // so at once; otherwise an operation is queued, provided the app has a queue.
        cell->imageView()->setImage(Image::imageNamed("prankOptionImagePlaceholder.png"));
        // The name is built from the same width and address that the operation below receives;
        // keep the two in step, or the lookup and the download will concern different images.
        const std::string cacheName = LoadImageOperation::cacheFileName(kThumbnailWidth, address);
        auto app = m_appDelegate.lock();
        if (auto image = LoadImageOperation::cachedImage(cacheName)) {
            cell->imageView()->setImage(image);
        } else if (app && app->queue()) {
            app->queue()->addOperation(LoadImageOperation::initWithImageUrl(
                address, cell->imageView(),
                LoadImageOperation::Handler(self(), &SinglePrankViewController::imageLoaded), kThumbnailWidth));
        }
        cell->detailTextLabel()->setNumberOfLines(4);
        cell->detailTextLabel()->setText(detailText(*m_singlePrank, nowSince1970()));
        return cell;
    }
    cell->textLabel()->setText(indexPath.row == 1 ? "Listen" : "Share");
    cell->detailTextLabel()->setText("");
    cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
    cell->setSelectionStyle(TableViewCellSelectionStyle::Blue);
    return cell;
}

void SinglePrankViewController::tableViewDidSelectRowAtIndexPath(const std::shared_ptr<TableView>& tableView,
                                                                 IndexPath indexPath) {
    if (!m_singlePrank)
        return;
    if (indexPath.row == 1) {
        playSoundFile(m_singlePrank->mp3path());
        // Playing opens no new screen, so viewDidAppear will not run to clear this highlight.
        if (auto selected = tableView->indexPathForSelectedRow())
            tableView->deselectRowAtIndexPath(*selected, true);
    } else if (indexPath.row == 2) {
        if (auto nav = navigationController())
            nav->pushViewController(m_sharePrankViewController, true);
        m_sharePrankViewController->loadWithSinglePrank(m_singlePrank);
    }
}

void SinglePrankViewController::playSoundFile(const std::optional<std::string>& address) {
    // A record without a recording address has nothing to play.
    if (!address || address->empty() || *address == "none") {
        log::debug("No recording to play");
        return;
    }
    auto app = m_appDelegate.lock();
    m_webView = WebView::initWithFrame({0, 0, 1, 1});
    // A point-sized player, there to be heard: it takes no touches.
    m_webView->setUserInteractionEnabled(false);
    m_webView->setDelegate(std::weak_ptr<WebViewDelegate>(self()));
    if (app) {
        // The player goes into the window and not into this screen's view, so it is not part of
        // the view that leaves when the screen is popped.
        if (app->window())
            app->window()->addSubview(m_webView);
        app->setPlayerView(m_webView);
    }
    m_webView->loadRequest(URLRequest::requestWithURLCachePolicyTimeoutInterval(*address, URLRequestCachePolicy::UseProtocolCachePolicy,
                                                      kPlayerTimeout));
}

// The operation was handed the cell's image view when it was queued, so nothing is placed here.
void SinglePrankViewController::imageLoaded(std::shared_ptr<LoadImageOperation>) { log::debug("imageLoaded"); }

}  // namespace jc
