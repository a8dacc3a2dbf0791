/*
 * Keeps five prank lists side by side, shows one of them according to the segment controls, and
 * runs a separate four-row menu. Every change of a control leads to the same steps: compute the
 * list's index, choose its frame and title, swap its view in, and queue a request for its address.
 * The answer is matched to a list by that address, not by what is selected when it arrives. The
 * index ties the lists, their addresses and the controls together, so all of them must keep the
 * same order. Loading the view must build lists and addresses before the first request.
 */
#include "screens/ListenViewController.h"

#include <mutex>

#include "app/JestoAppDelegate.h"
#include "data/Constants.h"
#include "data/service/LoadPranksOperation.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/NavigationController.h"
#include "screens/NewPranksViewController.h"
#include "screens/PopularPranksViewController.h"
#include "screens/PranksByCategoryViewController.h"
#include "screens/PranksByRatingViewController.h"
#include "screens/PranksTableViewController.h"

namespace jc {

namespace {

// Both frames end at y = 367 (100 + 267 and 57 + 310). The "New" list starts 43 points higher, so
// its top lies above that of the popular lists.
constexpr Rect kPopularRect{0, 100, 320, 267};
constexpr Rect kNewRect{0, 57, 320, 310};
// The four popular combinations take 0 to 3, which leaves the last slot for the newest pranks.
constexpr int kNewIndex = 4;

// The order follows calculateSelectedIndex(): the time segment counts double and the hits/overall
// segment counts single. All time with hits is 1 * 2 + 0 = 2, the third entry.
const char* const kListQueries[ListenViewController::kNumberOfLists] = {
    "?section=listen&type=pop&poptype=hits&time=today",
    "?section=listen&type=pop&poptype=overall&time=today",
    "?section=listen&type=pop&poptype=hits&time=all",
    "?section=listen&type=pop&poptype=overall&time=all",
    "?section=listen&type=new",
};

// In row order; the selection switch at the end of this file uses the same numbering.
const char* const kMenuTitles[] = {"Popular Pranks", "Top Rated Pranks", "New Pranks", "Pranks By Category"};

// The menu screens are made by the library's interface file.
void registerMenuScreens() {
    // The constructor calls this for each instance, while the registrations are needed once per
    // process.
    static std::once_flag once;
    std::call_once(once, [] {
        // Each factory returns the base type, hence the cast, and passes no interface file name of
        // its own.
        InterfaceFile::registerControllerClass("PopularPranksViewController", [] {
            return std::static_pointer_cast<ViewController>(PopularPranksViewController::initWithNibName(std::nullopt));
        });
        InterfaceFile::registerControllerClass("PranksByRatingViewController", [] {
            return std::static_pointer_cast<ViewController>(PranksByRatingViewController::initWithNibName(std::nullopt));
        });
        InterfaceFile::registerControllerClass("NewPranksViewController", [] {
            return std::static_pointer_cast<ViewController>(NewPranksViewController::initWithNibName(std::nullopt));
        });
        InterfaceFile::registerControllerClass("PranksByCategoryViewController", [] {
            return std::static_pointer_cast<ViewController>(
                PranksByCategoryViewController::initWithNibName(std::nullopt));
        });
    });
}

// A control that was never connected counts as standing on its first segment.
int selectedSegment(const std::shared_ptr<SegmentedControl>& control) {
    return control ? control->selectedSegmentIndex() : 0;
}

}  // namespace

// Binds the names used by the interface file to members and handlers. The strings must match that
// file exactly, including the colon that ends each action name.
ListenViewController::ListenViewController() {
    registerMenuScreens();
    outlet("tableViewController", m_tableViewController);
    outlet("popularPranksViewController", m_popularPranksViewController);
    outlet("pranksByRatingViewController", m_pranksByRatingViewController);
    outlet("newPranksViewController", m_newPranksViewController);
    outlet("pranksByCategoryViewController", m_pranksByCategoryViewController);
    outlet("popularNewSegmentControl", m_popularNewSegmentControl);
    outlet("todayAllTimeSegmentControl", m_todayAllTimeSegmentControl);
    outlet("hitsOverallSegmentControl", m_hitsOverallSegmentControl);
    action("popularNewSegmentControlChanged:", &ListenViewController::popularNewSegmentControlChanged);
    action("todayAllTimeSegmentControlChanged:", &ListenViewController::todayAllTimeSegmentControlChanged);
    action("hitsOverallSegmentControlChanged:", &ListenViewController::hitsOverallSegmentControlChanged);
}

// Builds each full address from the common prefix and a query. The same texts serve later as keys
// for incoming answers.
std::array<std::string, ListenViewController::kNumberOfLists> ListenViewController::listAddresses() {
    std::array<std::string, kNumberOfLists> urls;
    for (int i = 0; i < kNumberOfLists; ++i)
        urls[static_cast<size_t>(i)] = API_URL_LISTEN() + kListQueries[i];
    return urls;
}

void ListenViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle(std::string("Listen"));
    m_appDelegate = JestoAppDelegate::shared();
    m_PRANKS_TABLE_VIEW_RECT = kPopularRect;

    // If the view is loaded again, the old lists are taken off and dropped, so that the array ends
    // with five entries and not ten.
    for (const auto& list : m_pranksTableViewArray)
        list->view()->removeFromSuperview();
    m_pranksTableViewArray.clear();
    for (int i = 0; i < kNumberOfLists; ++i) {
        auto list = PranksTableViewController::create();
        // All lists start with the popular frame; the selected one is placed again once its real
        // frame is known.
        list->tableView()->setFrame(m_PRANKS_TABLE_VIEW_RECT);
        list->view()->setClipsToBounds(true);
        // The frame follows the segment controls, not the screen's height.
        list->view()->setAutoresizingMask(AutoresizingNone);
        m_pranksTableViewArray.push_back(std::move(list));
    }
    view()->addSubview(m_pranksTableViewArray[0]->view());
    if (auto app = m_appDelegate.lock())
        view()->setBackgroundColor(app->BACKGROUND_COLOR());

    // The addresses must be in place before loadCurrentPranksViewController() below, which reads
    // the selected one.
    const auto urls = listAddresses();
    m_listenUrls.assign(urls.begin(), urls.end());

    m_selectedIndex = calculateSelectedIndex();
    m_pranksTableViewArray[static_cast<size_t>(m_selectedIndex)]->tableView()->reloadData();
    placeList(m_selectedIndex);
    // Settles which list is visible, replacing list 0 if another is selected, and sends the first
    // request.
    loadCurrentPranksViewController();
}

void ListenViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    // The menu table comes from the interface file and may not be connected.
    if (!m_tableViewController)
        return;
    auto table = m_tableViewController->tableView();
    if (auto selected = table->indexPathForSelectedRow())
        table->deselectRowAtIndexPath(*selected, true);
}

// Yields 0 to 4. "New" takes precedence, and the other two controls are then ignored. Otherwise
// today with overall gives 0 * 2 + 1 = 1, and all time with overall gives 1 * 2 + 1 = 3.
int ListenViewController::calculateSelectedIndex() const {
    if (selectedSegment(m_popularNewSegmentControl) != 0)
        return kNewIndex;
    const int index = selectedSegment(m_todayAllTimeSegmentControl) * 2 + selectedSegment(m_hitsOverallSegmentControl);
    // A control with no segment selected counts as its first one.
    return index >= 0 && index < kNewIndex ? index : 0;
}

void ListenViewController::segmentControlChanged() {
    m_selectedIndex = calculateSelectedIndex();
    loadCurrentPranksViewController();
}

void ListenViewController::popularNewSegmentControlChanged(const std::shared_ptr<View>&) { segmentControlChanged(); }
void ListenViewController::todayAllTimeSegmentControlChanged(const std::shared_ptr<View>&) {
    segmentControlChanged();
}
void ListenViewController::hitsOverallSegmentControlChanged(const std::shared_ptr<View>&) { segmentControlChanged(); }

// Applies the current frame to both the table and the list's view. The frame must have been chosen
// for this index beforehand, and the index must be within the array.
void ListenViewController::placeList(int index) {
    auto& list = m_pranksTableViewArray[static_cast<size_t>(index)];
    list->tableView()->setFrame(m_PRANKS_TABLE_VIEW_RECT);
    list->view()->setFrame(m_PRANKS_TABLE_VIEW_RECT);
}

// Runs on view load and on every control change, and queues a request each time, even for a list
// that already has entries.
void ListenViewController::loadCurrentPranksViewController() {
    // The lists exist only after viewDidLoad(); a control change before that has nothing to show.
    if (m_pranksTableViewArray.size() != kNumberOfLists)
        return;
    m_selectedIndex = calculateSelectedIndex();
    if (m_selectedIndex == kNewIndex) {
        m_PRANKS_TABLE_VIEW_RECT = kNewRect;
        setTitle(std::string("New"));
    } else {
        m_PRANKS_TABLE_VIEW_RECT = kPopularRect;
        setTitle(std::string("Popular"));
    }
    // Leaves exactly one list in the view. The selected one is added only if it is not there yet,
    // so choosing the same list again does not re-add it.
    for (int i = 0; i < kNumberOfLists; ++i) {
        auto listView = m_pranksTableViewArray[static_cast<size_t>(i)]->view();
        if (i == m_selectedIndex) {
            if (listView->superview() != view())
                view()->addSubview(listView);
        } else {
            listView->removeFromSuperview();
        }
    }
    // Comes after the frame was picked above; any earlier and the list would get the frame of the
    // previous choice.
    placeList(m_selectedIndex);

    // Without a queue the switch of lists still stands, and the list keeps its present entries.
    auto app = m_appDelegate.lock();
    if (!app || !app->queue())
        return;
    app->queue()->addOperation(LoadPranksOperation::initWithObj(
        LoadPranksOperation::Handler(self(), &ListenViewController::loadPranksOperationLoaded),
        m_listenUrls[static_cast<size_t>(m_selectedIndex)]));
}

// If the user picks "New" while list 0 is still being fetched, the late answer goes into list 0
// and list 4 stays on screen untouched.
void ListenViewController::loadPranksOperationLoaded(std::shared_ptr<LoadPranksOperation> op) {
    if (m_pranksTableViewArray.size() != kNumberOfLists || !op)
        return;
    // An answer fills the list it was asked for, even when another list was
    // chosen while it was on its way.
    int index = m_selectedIndex;
    // When no address matches, the answer goes to the selected list, the starting value of index.
    for (int i = 0; i < kNumberOfLists; ++i)
        if (m_listenUrls[static_cast<size_t>(i)] == op->urlGetString())
            index = i;
    // An answer without a parser leaves this empty, so the list is emptied rather than left with
    // old entries.
    std::vector<std::shared_ptr<SinglePrank>> pranks;
    if (op->pranksXMLParser())
        pranks = op->pranksXMLParser()->singlePranksArray();
    auto& list = m_pranksTableViewArray[static_cast<size_t>(index)];
    list->setPranks(std::move(pranks));
    list->tableView()->reloadData();
    // The current frame belongs to the selected list; a hidden one is placed when it is chosen.
    if (index == m_selectedIndex)
        placeList(index);
}

std::shared_ptr<TableViewCell> ListenViewController::tableViewCellForRowAtIndexPath(
    const std::shared_ptr<TableView>& tableView, IndexPath indexPath) {
    auto cell = tableView->dequeueReusableCellWithIdentifier("Cell");
    if (!cell)
        cell = TableViewCell::initWithStyle(TableViewCellStyle::Subtitle, "Cell");
    // A row outside the four titles gets an empty text instead of reading past the array.
    cell->textLabel()->setText(indexPath.row >= 0 && indexPath.row < 4 ? kMenuTitles[indexPath.row] : "");
    cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
    cell->setSelectionStyle(TableViewCellSelectionStyle::Blue);
    return cell;
}

// The target screens are outlets. If one was not connected, or there is no navigation controller,
// the tap does nothing; the highlight is cleared in viewDidAppear().
void ListenViewController::tableViewDidSelectRowAtIndexPath(const std::shared_ptr<TableView>&, IndexPath indexPath) {
    std::shared_ptr<ViewController> screen;
    switch (indexPath.row) {
        case 0: screen = m_popularPranksViewController; break;
        case 1: screen = m_pranksByRatingViewController; break;
        case 2: screen = m_newPranksViewController; break;
        case 3: screen = m_pranksByCategoryViewController; break;
        default: break;
    }
    auto nav = navigationController();
    if (screen && nav)
        nav->pushViewController(screen, true);
}

}  // namespace jc
