/*
 * Runs the app from launch to exit: it opens the local store, restores the account, builds the
 * screens and swaps them when the user signs in or out. m_signedIn decides what the window shows,
 * the tab bar when true and the calling stack alone otherwise. Requests go to m_queue, and the
 * methods ending in Loaded take finished operations and update fields, a label or the store.
 * Launch order matters: the store is read before m_signedIn is set, and the queue and window exist
 * before loadJestocall uses them. Until the terms are accepted, the launch picture stays over the
 * screens.
 */
#include "app/JestoAppDelegate.h"

#include <chrono>

#include "app/OfferWallConnectInterface.h"
#include "app/PrankViewController.h"
#include "clients/OfferWallClient.h"
#include "data/Constants.h"
#include "data/Functions.h"
#include "data/service/ConnectionChecker.h"
#include "data/service/GetDefaultNumberOfPranks.h"
#include "data/service/GetNumberOfFreePranks.h"
#include "data/service/GetPrankOptions.h"
#include "platform/core/Device.h"
#include "platform/core/Log.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "screens/HistoryViewController.h"
#include "screens/ListenViewController.h"
#include "screens/PurchaseHomeScreenViewController.h"
#include "screens/PurchaseViewController.h"
#include "screens/TokensViewController.h"
#include "screens/VerifyPhoneView.h"

namespace jc {

namespace {

// 7 * 24 * 3600 seconds, the unit secondsSince1970 returns.
constexpr int64_t kOneWeek = 604800;
constexpr const char* kTermsOfService =
    "By pressing 'accept':\n"
    "I acknowledge that my device id and message information will be logged for security purposes."
    "I acknowledge that my actions may be tracked purely for statistical analysis."
    "I agree to use Jestocall services only for purposes that are lawful in the jurisdictions where you are "
    "calling from and calling to."
    "I agree to indemnify and hold harmless the Jestocall editor and theJestocall editor's subsidiaries, "
    "affiliates, related parties, officers, directors, employees, agents, independent contractors, advertisers, "
    "partners, and co-branders, from any claim or demand, including reasonable attorney's fees, that may be made "
    "by any thirdparty, due to or arising out of your conduct or connection with this service.";

int64_t secondsSince1970() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

// A negative count stands for an unknown number, so 3 gives "3 free tokens", 0 gives "No free
// tokens" and -1 gives "No connection".
std::string freeTokensText(int32_t count) {
    if (count > 0)
        return std::to_string(count) + " free tokens";
    if (count == 0)
        return "No free tokens";
    return "No connection";
}

}  // namespace


// The object has to be owned by a shared_ptr from the start, because the launch calls
// shared_from_this, which throws on an object without such an owner.
std::shared_ptr<JestoAppDelegate> JestoAppDelegate::create() {
    return std::shared_ptr<JestoAppDelegate>(new JestoAppDelegate);
}

// Gives null when the application has no delegate or one of another class, so callers have to
// allow for that.
std::shared_ptr<JestoAppDelegate> JestoAppDelegate::shared() {
    return std::dynamic_pointer_cast<JestoAppDelegate>(Application::shared().delegate());
}

std::string JestoAppDelegate::stripPhoneNumber(const std::string& phone) {
    return Functions::stripPhoneNumber(phone);
}

std::optional<std::string> JestoAppDelegate::urlEncodeValue(const std::optional<std::string>& value) {
    return Functions::urlEncodeValue(value);
}

// Sorts the stripped number by its prefix. With "+12125550100" or "12125550100" the digits
// "2125550100" are arranged with true; with "2125550100" they are arranged with false. A lone "+1"
// or "1" comes back as it is, so no empty number is passed on in those cases. Absent or empty
// input gives an empty string.
std::string JestoAppDelegate::formatAsUSPhoneNumber(const std::optional<std::string>& phone) {
    if (!phone || phone->empty()) return {};
    std::string s = stripPhoneNumber(*phone);
    if (s.size() > 1 && s.compare(0, 2, "+1") == 0)
        return s.size() == 2 ? "+1" : Functions::arrangePhoneNumber(std::string_view(s).substr(2), true);
    if (!s.empty() && s[0] == '1')
        return s.size() == 1 ? "1" : Functions::arrangePhoneNumber(std::string_view(s).substr(1), true);
    // The prefix is dropped: only the arrangement differs between the two.
    return Functions::arrangePhoneNumber(s, false);
}

// --- launch

void JestoAppDelegate::applicationDidFinishLaunching(Application&) {
    // The observer below captures only a weak reference: a strong one would keep the delegate
    // alive for as long as the observer is registered. It is registered before the points are
    // requested, so the answer finds a listener.
    auto self = shared_from_this();
    std::weak_ptr<JestoAppDelegate> weak = self;

    // 1. The device's identity, before any request exists.
    m_deviceID = device::uniqueIdentifier();

    // 2-3. The offer-wall client; its balance is only logged.
    m_pointsObserver = NotificationCenter::defaultCenter().addObserver(
        OfferWallPointsResponse, [weak](const Notification& n) {
            if (auto s = weak.lock())
                s->getUpdatePoints(n);
        });
    // Without a client the whole step is skipped and the launch goes on; nothing later in the
    // launch depends on it.
    if (auto client = OfferWallClient::requestOfferWallClient(OfferWallConnectInterface::create())) {
        client->setOfferWallTransitionEffect(1);
        client->requestOfferWallPoints();
        auto goods = client->offerWallOwnedGoods();
        for (const auto& g : goods)
            log::debug("Owned good: " + g.itemID + " " + g.name + " (" + std::to_string(g.price) + " points)");
        goods.clear();
    }

    // 4-6.
    m_queue = OperationQueue::create(10);
    m_BACKGROUND_COLOR = {0.902, 0.902, 0.906, 1.0};
    m_myiPhoneNumber = std::string();

    // 7-9. The local store and the account.
    Database::createdEditableCopyOfDatabaseIfNeeded("jesto.sqlite");
    // The steps from here build on each other: the editable copy must exist before the database is
    // opened, and the open database feeds the terms flag, the phone number and the account record.
    m_database = Database::initializedDatabase();
    m_user_has_accepted_terms = Database::initializeLocalVariablesFromDatabase(m_database);
    m_myDatabase = Database::create();
    m_myDatabase->initializeLocalVariablesFromDatabase2(m_database);
    m_user_has_accepted_terms = m_myDatabase->accepted();
    m_phone_number = m_myDatabase->phone_number();
    m_myUserDetails = Database::getUserDetails(m_database);
    // An empty token counts as signed out, just like a missing record or a missing token. logout
    // relies on this, since it stores an empty string as the token.
    m_signedIn = m_myUserDetails && m_myUserDetails->tokenid() && !m_myUserDetails->tokenid()->empty();

    // 10. Loading its view runs the verification screen's set-up; it is never shown.
    m_verifyPhoneView = VerifyPhoneView::initWithNibName("VerifyPhoneView");
    m_verifyPhoneView->view()->setFrame({0, 20, 320, 460});

    // 11. The check answers before the launch goes on.
    checkConnection();

    // 12.
    if (!m_window)
        m_window = Window::create();
    m_window->setBackgroundColor(m_BACKGROUND_COLOR);
    m_backgroundView = View::initWithFrame({0, 0, 320, 460});
    m_window->addSubview(m_backgroundView);

    // 13-16.
    loadJestocall();
    m_queue->addOperation(GetNumberOfFreePranks::init());
    m_window->makeKeyAndVisible();
    refreshPrankOptionsIfDue();
}

// Queues a request for fresh prank options when the stored ones are more than a week old or there
// are none. The stored time is compared strictly: with last = 1000000, a now of 1604800 is a
// difference of exactly 604800 and not yet due, while 1604801 is. An empty cache makes the request
// due whatever the time.
void JestoAppDelegate::refreshPrankOptionsIfDue() {
    auto cached = Database::getPrankOptions(m_database);
    // m_wallClock, when set, replaces the system clock for this check and for the time stored
    // below.
    int64_t now = m_wallClock ? m_wallClock() : secondsSince1970();
    int64_t last = Database::getEID(m_database);
    // This return comes before the time is written, so a user who is not verified does not use up
    // the week.
    if (!m_myUserDetails || !m_myUserDetails->verified())
        return;
    if (now - last > kOneWeek || cached.empty()) {
        // The time is stored when the request is queued, not when the options arrive;
        // prankOptionsLoaded writes the options themselves later.
        Database::updateEID(m_database, now);
        m_queue->addOperation(GetPrankOptions::initWithObj(
            GetPrankOptions::Handler(shared_from_this(), &JestoAppDelegate::prankOptionsLoaded), 1));
    }
}

// Builds the screens, puts the one that fits m_signedIn into the window and lays the launch
// picture over it. The picture goes away through continueAppLaunch, at once if the terms were
// accepted before, otherwise only after acceptTerms. Needs m_window, m_queue, m_signedIn and the
// terms flag to be set.
void JestoAppDelegate::loadJestocall() {
    initViewAndNavAndTabControllers();
    if (m_signedIn)
        m_window->addSubview(m_tabBar->view());
    else
        m_window->addSubview(m_prankNavigationController->view());

    m_navBar = NavigationBar::initWithFrame({0, 20, 320, 44});
    m_navBar->setTintColor({0.553, 0.71, 0.443, 1.0});
    m_window->makeKeyAndVisible();

    m_noConnection = ImageView::initWithImage(Image::imageNamed("No-Connection.png"));
    m_noConnection->setFrame({580, 25, 30, 26});
    m__connected = true;

    m_activityView = ActivityIndicatorView::initWithActivityIndicatorStyle(ActivityIndicatorStyle::Gray);
    m_activityView->setFrame({120, 170, 80, 80});
    m_activityView->startAnimating();

    m__prankStatus = std::string("none");

    m_navItem = NavigationItem::initWithTitle(std::string(APP_TITLE));
    m_navBar->setItems({m_navItem});

    // Off the screen until an option is set; the view is loaded for it.
    m_prankViewController->view();
    // The button is looked up only after the view() call above, which loads the view it belongs
    // to.
    if (auto button = m_prankViewController->previewBtn())
        button->removeFromSuperview();

    // Added after the root view so that it lies on top of it. fadeOutAppLaunchingView takes this
    // member as the cover to fade.
    m_appLaunchingView = ImageView::initWithFrame({0, 20, 320, 460});
    m_appLaunchingView->setImage(Image::imageNamed("Default.png"));
    m_window->addSubview(m_appLaunchingView);

    m_TERMS_OF_SERVICE_MESSAGE = kTermsOfService;

    if (m_user_has_accepted_terms) {
        continueAppLaunch();
    } else {
        // The delegate passes itself to both prompts and keeps them in members, because the click
        // handlers recognise a prompt by comparing it with the stored pointer. Only the alert is
        // shown here.
        auto self = shared_from_this();
        m_termsOfServiceActionSheet = ActionSheet::initWithTitle(m_TERMS_OF_SERVICE_MESSAGE, self, "Decline", std::nullopt, {"Accept"});
        m_termsOfServiceAlertView =
            AlertView::initWithTitle("Terms of Service", m_TERMS_OF_SERVICE_MESSAGE, self, "Decline", {"Accept"});
        m_termsOfServiceAlertView->show();
    }
    m_queue->addOperation(GetDefaultNumberOfPranks::init());
}

// Replaces every controller member it sets with a new object, so screens on display before the
// call are no longer reachable through them. A caller that still has to remove an old view must
// fetch it first, as login does.
void JestoAppDelegate::initViewAndNavAndTabControllers() {
    m_tabBar = TabBarController::create();
    m_prankViewController = PrankViewController::initWithNibName("Prank");
    m_tokensViewController = TokensViewController::initWithNibName("Tokens");
    m_historyViewController = HistoryViewController::initWithNibName("History");
    m_listenViewController = ListenViewController::initWithNibName("ListenViewController");
    // Each navigation controller wraps a root made just before it, so the root has to be created
    // first.
    m_prankNavigationController = NavigationController::initWithRootViewController(m_prankViewController);
    m_purchaseViewController = PurchaseViewController::initWithNibName("PurchaseViewController");
    m_purchaseHomeScreenViewController =
        PurchaseHomeScreenViewController::initWithNibName("PurchaseHomeScreenViewController");
    m_purchaseNavigationController = NavigationController::initWithRootViewController(m_purchaseHomeScreenViewController);
    m_purchaseNavigationController->navigationItem()->setTitle(std::string("Get Tokens"));
    m_historyNavigationController = NavigationController::initWithRootViewController(m_historyViewController);
    m_listenNavigationController = NavigationController::initWithRootViewController(m_listenViewController);

    m_tokensViewController->setTabBarItem(TabBarItem::initWithTitle(std::string("Tokens"), nullptr, 0));
    m_historyViewController->setTabBarItem(TabBarItem::initWithTitle(std::string("History"), nullptr, 0));
    m_prankNavigationController->setTabBarItem(
        TabBarItem::initWithTitle(std::string("Prank"), Image::imageNamed("prankTabIcon.png"), 0));
    m_purchaseNavigationController->setTabBarItem(
        TabBarItem::initWithTitle(std::string("Get Tokens"), Image::imageNamed("tokensTabIcon.png"), 1));
    m_historyNavigationController->setTabBarItem(
        TabBarItem::initWithTitle(std::string("History"), Image::imageNamed("historyTabIcon.png"), 2));
    m_listenNavigationController->setTabBarItem(TabBarItem::initWithTitle(std::string("Listen"), nullptr, 3));
    // The order here fixes the tab positions: prank at 0, purchase at 1 and history at 2, the same
    // numbers their tab items carry. Index 0 therefore opens on the prank stack.
    m_tabBar->setViewControllers({m_prankNavigationController, m_purchaseNavigationController, m_historyNavigationController});
    m_tabBar->setSelectedIndex(0);
}

// The common end of the launch, reached directly when the terms were already accepted and through
// acceptTerms otherwise.
void JestoAppDelegate::continueAppLaunch() {
    m_queue->addOperation(GetNumberOfFreePranks::init());
    fadeOutAppLaunchingView();
}

void JestoAppDelegate::fadeOutAppLaunchingView() {
    // The local copy keeps the picture alive until the animation ends, even if the member is given
    // a new one meanwhile. The delegate is held weakly, so a running fade does not prolong its
    // life; if it is gone, the completion removes the picture itself.
    auto cover = m_appLaunchingView;
    if (!cover)
        return;
    std::weak_ptr<JestoAppDelegate> weak = shared_from_this();
    View::animateWithDuration(
        1.0, [cover] { cover->setAlpha(0); },
        [weak, cover](bool) {
            auto s = weak.lock();
            // A cover made since (the screens built anew) has a fade of its own.
            if (s && s->m_appLaunchingView == cover)
                s->fadeOutAppLaunchingViewDelegate();
            else
                cover->removeFromSuperview();
        });
}

void JestoAppDelegate::fadeOutAppLaunchingViewDelegate() {
    if (m_appLaunchingView)
        m_appLaunchingView->removeFromSuperview();
}

void JestoAppDelegate::checkConnection() {
    m_queue->addOperation(ConnectionChecker::init());
}

// --- the sign-in switch

void JestoAppDelegate::login() {
    // What the window shows now: the calling stack alone, or the tab bar when
    // a signed-in user signs in again (the purchase page hands back a token).
    auto outgoing = m_signedIn && m_tabBar ? m_tabBar->view() : m_prankNavigationController->view();
    // Set only after outgoing was chosen, because that choice depends on the old value: a first
    // sign-in removes the calling stack, a repeated one removes the old tab bar.
    m_signedIn = true;
    // Up to two screens above the calling screen are taken off the old stack. This must come
    // before the rebuild, which puts a new stack into the same member.
    m_prankNavigationController->popViewControllerAnimated(false);
    m_prankNavigationController->popViewControllerAnimated(false);
    initViewAndNavAndTabControllers();
    auto incoming = m_tabBar->view();
    auto window = m_window;
    View::beginAnimations("View Flip");
    View::setAnimationDuration(1.0);
    View::setAnimationTransitionForView(ViewTransition::FlipFromRight, window, false);
    // The swap happens between beginAnimations and commitAnimations so that the flip covers both
    // the arrival of the new tab bar and the removal of the old view.
    window->addSubview(incoming);
    outgoing->removeFromSuperview();
    View::commitAnimations();
}

// Blanks the account, stores it and returns the window to a new calling stack. The tab bar must
// exist, since its view is taken out below. The other tab controllers stay as they are until login
// builds them all again.
void JestoAppDelegate::logout() {
    // Without a record an empty one is made, so the setters and the write below have something to
    // work on.
    if (!m_myUserDetails)
        m_myUserDetails = std::make_shared<UserDetails>();
    m_myUserDetails->setTokenid(std::string());
    m_myUserDetails->setEmail(std::string());
    m_myUserDetails->setNum_tokens(0);
    // Written only after the token, e-mail and token count are cleared, so the next launch reads
    // an empty token and starts signed out.
    Database::setUserDetails(m_database, m_myUserDetails);
    m_signedIn = false;
    m_prankViewController = PrankViewController::initWithNibName("Prank");
    m_prankViewController->view()->setFrame({0, 80, 320, 460});
    m_prankNavigationController = NavigationController::initWithRootViewController(m_prankViewController);
    View::beginAnimations("View Flip");
    View::setAnimationDuration(1.0);
    View::setAnimationTransitionForView(ViewTransition::FlipFromRight, m_window, false);
    m_tabBar->view()->removeFromSuperview();
    m_window->addSubview(m_prankNavigationController->view());
    View::commitAnimations();
}

// --- result handlers

void JestoAppDelegate::connectionCheckerLoaded(std::shared_ptr<ConnectionChecker> operation) {
    // Anything other than the exact text "1" counts as no connection, and so does a null
    // operation.
    m_connected = operation && operation->returnString() == "1";
}

// The count is stored even if the operation failed or there is no label yet;
// updateFreePranksLeftLabel can show it later. On failure the label reads "No connection" whatever
// the count is.
void JestoAppDelegate::getNumberOfFreePranksLoaded(std::shared_ptr<GetNumberOfFreePranks> operation) {
    if (!operation)
        return;
    m_freePranksLeft = operation->freePranks();
    auto label = m_prankViewController ? m_prankViewController->numberOfFreeTokensLabel() : nullptr;
    if (!label)
        return;
    label->setText(operation->success() ? freeTokensText(operation->freePranks()) : "No connection");
}

void JestoAppDelegate::getDefaultNumberOfPranksLoaded(std::shared_ptr<GetDefaultNumberOfPranks> operation) {
    if (operation)
        m_defaultNumberOfPranks = operation->returnString();
}

// Fills the cache whose emptiness refreshPrankOptionsIfDue tests. A null operation leaves the
// stored options untouched.
void JestoAppDelegate::prankOptionsLoaded(std::shared_ptr<GetPrankOptions> operation) {
    if (operation)
        Database::setPrankOptions(m_database, operation->prankOptionsArray());
}

// Shows the last stored count without a new request, and does nothing while the calling screen or
// its label is missing.
void JestoAppDelegate::updateFreePranksLeftLabel() {
    auto label = m_prankViewController ? m_prankViewController->numberOfFreeTokensLabel() : nullptr;
    if (label)
        label->setText(freeTokensText(m_freePranksLeft));
}

void JestoAppDelegate::getUpdatePoints(const Notification& notification) {
    // The cast is unchecked, so whoever posts this notification must attach an int. No object
    // counts as 0 points.
    int points = notification.object ? *std::static_pointer_cast<int>(notification.object) : 0;
    log::debug("Offer wall points: " + std::to_string(points));
}

// Stores the acceptance first and lets the launch go on last, so the launch picture fades only
// after the write was made.
void JestoAppDelegate::acceptTerms() {
    Database::setUserHasAcceptedTermsTrue(m_database);
    // The account record is written whole later (sign-in, sign-out, a call):
    // it must carry the acceptance too, or that write would take it back.
    m_user_has_accepted_terms = true;
    if (m_myUserDetails)
        m_myUserDetails->setUser_has_accepted_terms(true);
    continueAppLaunch();
}

void JestoAppDelegate::alertViewClickedButtonAtIndex(const std::shared_ptr<AlertView>& alertView, int buttonIndex) {
    // Other alerts may report to this delegate too; only the terms alert may end the app or accept
    // the terms.
    if (!alertView || alertView != m_termsOfServiceAlertView)
        return;
    if (buttonIndex == 0) {
        Application::shared().terminateWithStatus(0);
    } else if (buttonIndex == 1) {
        acceptTerms();
    }
}

void JestoAppDelegate::actionSheetClickedButtonAtIndex(const std::shared_ptr<ActionSheet>& actionSheet, int buttonIndex) {
    if (!actionSheet || actionSheet != m_termsOfServiceActionSheet)
        return;
    // The indexes run opposite to the alert's: in the sheet 0 accepts and 1 ends the app, in the
    // alert 0 ends it and 1 accepts.
    if (buttonIndex == 0) {
        acceptTerms();
    } else if (buttonIndex == 1) {
        Application::shared().terminateWithStatus(0);
    }
}

// Disconnects the offer wall on the way out, if there is a client at all.
void JestoAppDelegate::applicationWillTerminate(Application&) {
    if (auto client = OfferWallClient::requestOfferWallClient())
        client->disconnectOfferWall();
}

}  // namespace jc
