#include "app/PrankOptionsTable.h"

#include <cstdio>
#include <ctime>

#include "app/JestoAppDelegate.h"
#include "app/PrankViewController.h"
#include "data/Constants.h"
#include "data/Database.h"
#include "data/Functions.h"
#include "data/service/GetPrankOptions.h"
#include "data/service/LoadImageOperation.h"
#include "platform/core/Log.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"

namespace jc {

namespace {

constexpr int kThumbnailWidth = 51;

// The store keys its categories by title; a list knows its category by the
// short key the category screen gave it.
std::optional<std::string> categoryTitleOf(const std::optional<std::string>& dbname) {
    if (!dbname)
        return std::nullopt;
    for (const auto& c : Database::getPrankCategories())
        if (c->dbname() == dbname)
            return c->title();
    return std::nullopt;
}

}  // namespace

std::shared_ptr<PrankOptionsTable> PrankOptionsTable::initWithObj(std::weak_ptr<void> obj, Selector selector) {
    auto list = ViewController::make<PrankOptionsTable>();
    list->m_obj = std::move(obj);
    list->m_selector = std::move(selector);
    return list;
}

void PrankOptionsTable::viewDidLoad() {
    ViewController::viewDidLoad();
    m_activityView = Constants::ACTIVITY_VIEW();
    m_appDelegate = JestoAppDelegate::shared();
    auto app = m_appDelegate.lock();

    m_tableViewController = TableViewController::initWithStyle(TableViewStyle::Plain);
    auto table = m_tableViewController->tableView();
    table->setDataSource(std::weak_ptr<TableViewDataSource>(self()));
    table->setDelegate(std::weak_ptr<TableViewDelegate>(self()));
    m_tableViewController->view()->setFrame({0, 0, 320, 460});
    table->setRowHeight(60);
    view()->addSubview(m_tableViewController->view());
    setTitle(std::string("Choose Prank"));

    // A category's list starts from the stored options of that category; the
    // library's list, which has none, from the whole catalogue.
    const auto db = app ? app->database() : nullptr;
    if (m_category) {
        if (auto title = categoryTitleOf(m_category))
            m_prankOptions = Database::getPrankOptions(db, title);
    } else {
        m_prankOptions = Database::getPrankOptions(db);
    }
    log::debug("Prank options in store for this list: " + std::to_string(m_prankOptions.size()) +
               ", last option refresh: " + std::to_string(Database::getEID(db)));

    if (m_prankOptions.empty()) {
        log::debug("LOADING OPTIONS FOR CATEGORY = " + m_category.value_or("(null)"));
        loadPrankOptionsWithCategory(m_category);
    }
}

void PrankOptionsTable::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    if (m_tableViewController) {
        auto table = m_tableViewController->tableView();
        if (auto selected = table->indexPathForSelectedRow())
            table->deselectRowAtIndexPath(*selected, true);
    }
}

void PrankOptionsTable::loadPrankOptionsWithCategory(const std::optional<std::string>& name) {
    log::debug("load prank options with category: " + name.value_or("(null)"));
    if (!m_prankOptions.empty())
        return;
    auto app = m_appDelegate.lock();
    if (!app)
        app = JestoAppDelegate::shared();
    // A list without a category asks for the empty category: the store's
    // first ten, and from the service every category.
    const std::string category = name.value_or("");
    m_prankOptions = Database::getPrankOptions(app ? app->database() : nullptr, category);
    if (!m_prankOptions.empty())
        return;
    log::debug("NO PRANKS IN THIS CATEGORY COULD BE RETRIEVED");
    if (m_activityView)
        view()->addSubview(m_activityView);
    if (app && app->queue())
        app->queue()->addOperation(GetPrankOptions::initWithObj(
            GetPrankOptions::Handler(self(), &PrankOptionsTable::prankOptionsLoaded), 1, category));
}

void PrankOptionsTable::prankOptionsLoaded(std::shared_ptr<GetPrankOptions> op) {
    log::debug("Prank options loaded");
    if (op && !op->prankOptionsArray().empty())
        m_prankOptions = op->prankOptionsArray();
    if (m_tableViewController)
        m_tableViewController->tableView()->reloadData();
}

std::shared_ptr<TableViewCell> PrankOptionsTable::tableViewCellForRowAtIndexPath(
    const std::shared_ptr<TableView>& tableView, IndexPath indexPath) {
    auto cell = tableView->dequeueReusableCellWithIdentifier("Cell");
    if (!cell)
        cell = TableViewCell::initWithStyle(TableViewCellStyle::Subtitle, "Cell");
    const auto r = static_cast<size_t>(indexPath.row);
    if (r >= m_prankOptions.size())
        return cell;
    const auto& option = m_prankOptions[r];
    cell->textLabel()->setText(option->title().value_or(""));
    char rating[32];
    std::snprintf(rating, sizeof rating, "Rating: %.1f", static_cast<double>(option->rating()));
    cell->detailTextLabel()->setText(rating);
    cell->imageView()->setImage(Image::imageNamed("prankOptionImagePlaceholder.png"));

    const std::string address =
        API_URL_CAPTCHA_BASE_URL() + option->imagePath().value_or("") + "&width=51&height=36";
    const std::string cacheName = LoadImageOperation::cacheFileName(kThumbnailWidth, address);
    auto app = m_appDelegate.lock();
    if (auto image = LoadImageOperation::cachedImage(cacheName)) {
        cell->imageView()->setImage(image);
    } else if (app && app->queue()) {
        app->queue()->addOperation(LoadImageOperation::initWithImageUrl(
            address, cell->imageView(), LoadImageOperation::Handler(self(), &PrankOptionsTable::imageLoaded),
            kThumbnailWidth));
    }
    if (r == 0 && m_activityView)
        m_activityView->removeFromSuperview();
    return cell;
}

void PrankOptionsTable::tableViewDidSelectRowAtIndexPath(const std::shared_ptr<TableView>&, IndexPath indexPath) {
    m_currentIndexPath = indexPath;
    auto sheet = ActionSheet::initWithTitle(std::string(), std::weak_ptr<ActionSheetDelegate>(self()), "Cancel",
                                            std::nullopt, {"Choose Prank", "Preview"});
    m_actionSheet = sheet;
    auto app = m_appDelegate.lock();
    if (app && app->window())
        sheet->showInView(app->window());
}

void PrankOptionsTable::actionSheetDidDismissWithButtonIndex(const std::shared_ptr<ActionSheet>&, int buttonIndex) {
    if (!m_currentIndexPath)
        return;
    const auto r = static_cast<size_t>(m_currentIndexPath->row);
    m_currentIndexPath.reset();
    if (r >= m_prankOptions.size())
        return;
    const auto option = m_prankOptions[r];
    auto app = m_appDelegate.lock();
    const bool hasTarget = !m_obj.expired() && m_selector;
    if (buttonIndex == 0) {
        log::debug("index 0");
        if (hasTarget)
            m_selectedPrankOption = option;
        if (app) {
            app->setCurrentPrankOption(option);
            if (auto calling = app->prankViewController()) {
                if (calling->previewBtn() && calling->isViewLoaded())
                    calling->view()->addSubview(calling->previewBtn());
                if (auto row = calling->selectedPrankCell()) {
                    row->textLabel()->setText(option->title().value_or(""));
                    std::shared_ptr<Image> shown;
                    if (m_tableViewController)
                        if (auto cell = m_tableViewController->tableView()->cellForRowAtIndexPath(
                                {0, static_cast<int>(r)}))
                            shown = cell->imageView()->image();
                    row->imageView()->setImage(shown);
                }
            }
        }
        auto keep = self();
        if (auto nav = navigationController())
            nav->popViewControllerAnimated(true);
        if (hasTarget)
            m_selector(keep);
    } else if (buttonIndex == 1) {
        log::debug("index 1");
        m_selectedPrankOption = option;
        if (app) {
            app->setCurrentPrankOption(option);
            app->previewCurrentlySelectedPrank();
        }
    }
}

void PrankOptionsTable::imageLoaded(std::shared_ptr<LoadImageOperation>) { log::debug("Image operation loaded"); }

}  // namespace jc
