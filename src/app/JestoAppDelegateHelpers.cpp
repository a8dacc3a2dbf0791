// The controller's helpers and secondary handlers: preview playback, the
// slide, the title bar, the card purchase, own-number verification, the
// share request, and the operations nothing in the program reaches.
#include <cstdlib>

#include "app/JestoAppDelegate.h"
#include "app/PrankViewController.h"
#include "data/Constants.h"
#include "data/service/BuyTokens.h"
#include "data/service/GetHistoryPranks.h"
#include "data/service/GetPrankOptions.h"
#include "data/service/Login.h"
#include "data/service/ServiceRequest.h"
#include "data/service/SharePrank.h"
#include "data/service/VerifyPhoneStep1.h"
#include "data/service/VerifyPhoneStep2.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/core/Sqlite.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationBar.h"
#include "platform/web/WebView.h"
#include "screens/HistoryPrankView.h"
#include "screens/TokensViewController.h"
#include "screens/VerifyPhoneView.h"


namespace jc {

namespace {

// A number at the start of a text, as the platform reads one: leading
// blanks, a sign, then digits; anything else reads as 0.
int32_t leadingInteger(const std::optional<std::string>& text) {
    // Missing text and text without leading digits both read as 0, so a caller cannot tell either
    // from a real "0". Parsing stops at the first character that is not a digit: "  -12ab" gives
    // -12 and "20 ok" gives 20.
    if (!text)
        return 0;
    const char* s = text->c_str();
    while (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\r')
        ++s;
    bool negative = false;
    if (*s == '+' || *s == '-')
        negative = *s++ == '-';
    long long v = 0;
    while (*s >= '0' && *s <= '9') {
        v = v * 10 + (*s++ - '0');
        // Capping v on each digit keeps a long run of digits from overflowing the 64-bit total.
        // The cap is one above the largest int32_t because the sign is applied later: -2147483648
        // must stay reachable, while a positive value is cut to 2147483647 after the sign step.
        if (v > 2147483648LL)
            v = 2147483648LL;
    }
    if (negative)
        v = -v;
    if (v > 2147483647LL)
        v = 2147483647LL;
    return static_cast<int32_t>(v);
}

}  // namespace

void JestoAppDelegate::showAlert(const std::string& title, const std::string& message) {
    // shared_from_this() needs the controller to be owned by a shared_ptr already, so no alert can
    // be raised from its constructor.
    AlertView::initWithTitle(title, message, shared_from_this(), "OK", {})->show();
}

// --- audio and views

void JestoAppDelegate::previewCurrentlySelectedPrank() {
    // Three cases count as no selection: no option at all, an option without a short name, and an
    // empty short name. The test must come first because the address below dereferences both the
    // option and its name.
    if (!m_currentPrankOption || !m_currentPrankOption->shortname() || m_currentPrankOption->shortname()->empty()) {
        showAlert("Error", "No prank option is selected.");
        return;
    }
    // The short name goes in as it stands; one that cannot stand in an
    // address gives nothing to play.
    auto address = service::formableAddress(settings::siteUrl() + "/sarchive/" + *m_currentPrankOption->shortname() +
                                            ".mp3");
    if (!address) {
        log::debug("No preview address for the chosen prank option");
        return;
    }
    playSoundFile(*address);
}

// Needs the window to be set, since the player is added to it without a check. The player is kept
// in m_playerView so that the next call can find and stop it.
void JestoAppDelegate::playSoundFile(const std::string& url) {
    // The earlier player stops: one preview plays at a time.
    if (m_playerView) {
        // Loading is stopped as well as the view removed, so the old preview does not depend on
        // the view's destruction to end; another holder of playerView() could keep it alive.
        m_playerView->stopLoading();
        m_playerView->removeFromSuperview();
    }
    auto player = WebView::initWithFrame({0, 0, 1, 1});
    // A point-sized player, there to be heard: it takes no touches.
    player->setUserInteractionEnabled(false);
    m_window->addSubview(player);
    m_playerView = player;
    player->loadRequest(URLRequest::requestWithURLCachePolicyTimeoutInterval(url, URLRequestCachePolicy::UseProtocolCachePolicy, 100));
}

void JestoAppDelegate::slideView(const std::shared_ptr<View>& view, Rect newFrame) {
    if (!view)
        return;
    // The closure holds its own reference to the view, so the view outlives the caller's pointer
    // for as long as the animation keeps the closure.
    View::animateWithDuration(0.5, [view, newFrame] { view->setFrame(newFrame); });
}

// The third argument is not read: whatever text is passed, the slide ends by calling
// removeLastPrankView(). A caller that wants a plain slide uses the two-argument form.
void JestoAppDelegate::slideView(const std::shared_ptr<View>& view, Rect newFrame, const std::string&) {
    if (!view)
        return;
    // The completion holds the controller weakly, so a running animation does not extend its life;
    // if the controller is gone by then, the last step is skipped.
    std::weak_ptr<JestoAppDelegate> weak = shared_from_this();
    View::animateWithDuration(0.5, [view, newFrame] { view->setFrame(newFrame); },
                              [weak](bool) {
                                  if (auto s = weak.lock())
                                      s->removeLastPrankView();
                              });
}

void JestoAppDelegate::restoreNavBar() {
    // A fresh item carries no buttons, which is how a "done" or "back" button set by addDoneBtn()
    // or addBackBtn() disappears. m_navItem is replaced even when there is no bar to show it.
    m_navItem = NavigationItem::initWithTitle(std::string(APP_TITLE));
    if (m_navBar)
        m_navBar->setItems({m_navItem});
}

// --- card purchase

void JestoAppDelegate::buyTokens() {
    // The card is read from the tokens screen at the moment of the call. Without the screen or its
    // card no request is queued and no alert appears.
    auto card = m_tokensViewController ? m_tokensViewController->creditCard() : nullptr;
    if (!card)
        return;
    m_queue->addOperation(BuyTokens::initWithFirstname(
        card->firstname(), card->lastname(), card->cardNumber(), card->cardType(), card->expirationDateMonth(),
        card->expirationDateYear(), card->CVN(), card->address1(), card->address2(), card->city(), card->state(),
        card->zipcode(), card->email(), 25));
}

void JestoAppDelegate::buyTokensLoaded(std::shared_ptr<BuyTokens> operation) {
    // A null operation reads as an empty answer and so lands in the connection error. The length
    // test runs before the prefixes: "Error:" alone has six characters and passes it, while
    // "Error" has five and is treated as a failed connection. A longer answer with neither prefix
    // shows nothing.
    const std::string answer = operation ? operation->returnString() : std::string();
    if (answer.size() <= 5)
        showAlert("Error", "There was an error connecting to the server.");
    else if (answer.starts_with("Error:"))
        showAlert("Error", "There was an error purchasing tokens.");
    else if (answer.starts_with("Success:"))
        showAlert("Success", "Successfully purchased.");
}

// --- own-number verification

void JestoAppDelegate::verifyPhoneStep1(const std::string& phone) {
    // The number goes to three places: the store, the account record when there is one, and
    // m_phone_number. The store and record are written before the request is queued, so they hold
    // the number whatever the answer turns out to be.
    Database::setPhoneNumber(m_database, phone);
    // The record is written whole later; it keeps what the store holds.
    if (m_myUserDetails)
        m_myUserDetails->setPhone_number(phone);
    m_queue->addOperation(VerifyPhoneStep1::initWithPhone(phone));
    m_phone_number = phone;
}

void JestoAppDelegate::verifyPhoneStep1Loaded(std::shared_ptr<VerifyPhoneStep1> operation) {
    if (!operation || !m_verifyPhoneView)
        return;
    m_verifyPhoneView->setPin(operation->pin());
    // The answer is one text that carries either a PIN or an error code, told apart by size.
    // "4821" is above 99, so it is stored as the PIN and step 2 opens; "20" falls to the switch
    // and reports an already verified number; unreadable or missing text becomes 0 and gets the
    // general message.
    int32_t code = leadingInteger(m_verifyPhoneView->pin());
    if (code > 99) {
        // The PIN is kept as an integer, so leading zeros are lost: "0123" is stored as 123.
        Database::setPin(m_database, code);
        if (m_myUserDetails)
            m_myUserDetails->setPin(code);
        m_verifyPhoneView->showStep2View();
        return;
    }
    // Reached only on an error code; the accepted path has already returned after opening step 2.
    m_verifyPhoneView->removeActivityView();
    std::string message = "Error sending phone number.";
    switch (code) {
    case 1: message = "Verification error."; break;
    case 2: message = "Missing fields."; break;
    case 10: message = "Invalid verifier key."; break;
    case 20: message = "This number is already verified."; break;
    default: break;
    }
    showAlert("Error", message);
}

void JestoAppDelegate::verifyPhoneStep2(const std::string& phone) {
    m_queue->addOperation(VerifyPhoneStep2::initWithPhone(phone));
}

void JestoAppDelegate::verifyPhoneStep2Loaded(std::shared_ptr<VerifyPhoneStep2> operation) {
    if (!operation || !operation->status())
        return;
    const std::string& status = *operation->status();
    // The status is compared as text, so "1" and "20" must match exactly. "20" is the code step 1
    // reports as an already verified number, and it completes verification here too. Any other
    // status returns without an alert, leaving the screen and its timer as they were.
    if (status != "1" && status != "20")
        return;
    Database::setVerified(m_database);
    if (m_myUserDetails)
        m_myUserDetails->setVerified(true);
    if (m_verifyPhoneView) {
        if (m_verifyPhoneView->isViewLoaded())
            m_verifyPhoneView->view()->removeFromSuperview();
        // The timer is stopped even if the screen's view was never loaded, so it cannot fire again
        // once verification is complete.
        if (auto timer = m_verifyPhoneView->timer())
            timer->invalidate();
    }
    // Comes last, so that the store and the account record are already marked verified when
    // loading starts.
    loadJestocall();
}

// --- share request

void JestoAppDelegate::sharePrank(const std::string& shareUrl) {
    m_queue->addOperation(SharePrank::initWithUrl(settings::devUrl() + "/API/iPhone/", shareUrl));
}

void JestoAppDelegate::sharePrankLoaded(std::shared_ptr<SharePrank> operation) {
    // The busy indicator goes first, on success and failure alike, so it is not left behind the
    // alert.
    if (m_activityView)
        m_activityView->removeFromSuperview();
    const std::string answer = operation ? operation->returnString() : std::string();
    // At least one character must follow the eight of "Success:"; the bare prefix counts as an
    // error, unlike in buyTokensLoaded(). A null operation gives an empty answer and also ends as
    // an error.
    if (answer.size() >= 9 && answer.compare(0, 8, "Success:") == 0)
        showAlert("Prank Shared", "Prank has been shared.");
    else
        showAlert("Error", "There was an error sharing prank.");
}

// --- kept in the interface; nothing reaches them

void JestoAppDelegate::addDoneBtn() {
    m_doneBtn = BarButtonItem::initWithTitle(std::string("done"), BarButtonItemStyle::Plain,
                                             BarButtonItem::action(shared_from_this(), &JestoAppDelegate::doneBtnPressed));
    m_navItem = NavigationItem::initWithTitle(std::string(APP_TITLE));
    m_navItem->setLeftBarButtonItem(m_doneBtn);
    if (m_navBar)
        m_navBar->setItems({m_navItem});
}

void JestoAppDelegate::doneBtnPressed() {
    // Editing ends through the prank screen's own return-key handler, so the button and the key
    // follow the same path. The title bar is restored even when no field is active.
    if (m_prankViewController && m_prankViewController->currentTextfield())
        m_prankViewController->textFieldShouldReturn(m_prankViewController->currentTextfield());
    restoreNavBar();
}

void JestoAppDelegate::addBackBtn() {
    auto back = BarButtonItem::initWithTitle(std::string("back"), BarButtonItemStyle::Plain,
                                             BarButtonItem::action(shared_from_this(), &JestoAppDelegate::backBtnPressed));
    m_navItem = NavigationItem::initWithTitle(std::string(APP_TITLE));
    m_navItem->setLeftBarButtonItem(back);
    if (m_navBar)
        m_navBar->setItems({m_navItem});
}

void JestoAppDelegate::backBtnPressed() {
    // The fade only starts here; the title bar is restored at once, without waiting for the view
    // to be gone.
    animatedRemoveLastPrankView();
    restoreNavBar();
}

void JestoAppDelegate::animatedRemoveLastPrankView() {
    if (!m_lastPrankView)
        return;
    auto view = m_lastPrankView->view();
    std::weak_ptr<JestoAppDelegate> weak = shared_from_this();
    // The view is removed only in the completion, so it stays on screen while it fades. The
    // controller is held weakly there, as in slideView().
    View::animateWithDuration(0.5, [view] { view->setAlpha(0); },
                              [weak](bool) {
                                  if (auto s = weak.lock())
                                      s->removeLastPrankView();
                              });
}

void JestoAppDelegate::removeLastPrankView() {
    // Only the view leaves the screen. The object stays in m_lastPrankView, so what it holds can
    // still be read afterwards.
    if (m_lastPrankView && m_lastPrankView->isViewLoaded())
        m_lastPrankView->view()->removeFromSuperview();
}

void JestoAppDelegate::onTimer() {
    // Acts only when the connection state differs from the one last shown. When a connection is
    // lost the badge is added once, and later ticks return here until the state changes back.
    if (m_connected == m__connected)
        return;
    if (m_noConnection) {
        if (m_connected)
            m_noConnection->removeFromSuperview();
        else if (m_window)
            m_window->addSubview(m_noConnection);
    }
    // The state is recorded even if there was no badge or window to change, so the same change is
    // not handled twice.
    m__connected = m_connected;
}

void JestoAppDelegate::launchTimerFunction() {
    operationsPerformedOnLaunch();
    log::debug("Buffer timer ticks: " + std::to_string(m_bufferTimerInt));
    // The timer is stopped but the pointer is kept, so a non-null m_bufferTimer does not mean that
    // it is running.
    if (m_bufferTimer)
        m_bufferTimer->invalidate();
}

void JestoAppDelegate::operationsPerformedOnLaunch() {}

void JestoAppDelegate::createTokenIdAndLoginShowingPurchaseScreen() {}

void JestoAppDelegate::showActivityView() {
    if (m_window && m_activityView)
        m_window->addSubview(m_activityView);
}

void JestoAppDelegate::showActionSheet(const std::string& title) {
    m_genericActionSheet = ActionSheet::initWithTitle(title, {}, std::nullopt, std::nullopt, {});
    m_genericActionSheet->showInView(m_window);
}

void JestoAppDelegate::dismissActionSheet() {
    if (m_genericActionSheet)
        m_genericActionSheet->dismissWithClickedButtonIndex(0, true);
}

void JestoAppDelegate::getPrankOptionsLoaded(std::shared_ptr<GetPrankOptions> operation) {
    if (m_activityView)
        m_activityView->removeFromSuperview();
    // Runs before the operation is checked, so the launch cover fades even when there is no result
    // to use.
    fadeOutAppLaunchingView();
    if (operation)
        m_prankOptionsArray = operation->prankOptionsArray();
    // The reload follows the assignment so that the table can show the new options. With a null
    // operation the earlier list is kept and the table is reloaded from it.
    if (m_prankViewController)
        m_prankViewController->reloadPrankOptionsTable();
}

void JestoAppDelegate::getHistoryPranksLoaded(std::shared_ptr<GetHistoryPranks> operation) {
    // The History screen's table of this path is never set, so there is nothing to reload.
    if (operation)
        m_historyPranksArray = operation->historyPrankArray();
}

void JestoAppDelegate::loginLoaded(std::shared_ptr<Login>) { log::debug("Login loaded"); }

void JestoAppDelegate::createdEditableCopyOfDatabaseIfNeeded() {
    const std::string target = files::join(files::documentsDir(), "jesto.sqlite");
    // An existing store is left alone, since copying the shipped one over it would erase what the
    // user has saved.
    if (files::exists(target))
        return;
    if (!files::copyFile(files::join(files::resourcesDir(), "jesto.sqlite"), target))
        log::debug("Failed to create writable database file with message 'the shipped store could not be copied'.");
}

void JestoAppDelegate::initializedDatabase() {
    const std::string path = files::join(files::documentsDir(), "jesto.sqlite");
    const sqlite::Api* sq = sqlite::api();
    if (!sq) {
        log::debug("Failed to open database with message '" + sqlite::loadError() + "'.");
        return;
    }
    sqlite3* db = nullptr;
    // The create flag makes an empty database if the file is missing, so opening can succeed where
    // the shipped store was never copied. The query below then fails to prepare and no row is
    // logged.
    if (sqlite::open(path, &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) != SQLITE_OK) {
        log::debug(std::string("Failed to open database with message '") + (db ? sq->sqlite3_errmsg(db) : "out of memory") +
                   "'.");
        // SQLite can hand back a handle even when opening fails, and that handle must still be
        // closed. The message is read before this because it belongs to the handle; closing a null
        // one does nothing.
        sq->sqlite3_close(db);
        return;
    }
    // The controller keeps the store opened at launch; this copy only reads through its own handle.
    sqlite3_stmt* statement = nullptr;
    if (sq->sqlite3_prepare_v2(db, "SELECT user_has_accepted_terms FROM jesto", -1, &statement, nullptr) == SQLITE_OK) {
        while (sq->sqlite3_step(statement) == SQLITE_ROW)
            log::debug("user_has_accepted_terms = " + std::to_string(sq->sqlite3_column_int(statement, 0)));
    }
    // The statement must be finalized before the handle is closed, or sqlite3_close() refuses with
    // a busy result and the handle stays open. If preparing failed the statement is null, which
    // finalize accepts.
    sq->sqlite3_finalize(statement);
    sq->sqlite3_close(db);
}

}  // namespace jc
