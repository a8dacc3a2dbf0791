// The one application controller. Every screen and request reaches it as the
// shared application's delegate (JestoAppDelegate::shared()) and reads or
// writes the state it holds. Its properties are read and written on the main
// thread only; the one exception is deviceID(), which a queue thread may read
// because it is written once at launch before any request exists.
//
// The fixed result handlers (sendPrankLoaded(), getPrankStatusLoaded(), ...)
// come from AppContext; the controller overrides those it acts on.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/Database.h"
#include "data/records/HistoryPrank.h"
#include "data/records/Prank.h"
#include "data/records/PrankOption.h"
#include "data/records/UserDetails.h"
#include "data/service/AppContext.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/OperationQueue.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Window.h"

namespace jc {

class ActionSheet;
enum class ActionSheetStyle;
class AlertView;
class BarButtonItem;
class NavigationBar;
class NavigationController;
class NavigationItem;
class TabBarController;
class WebView;

class HistoryPrankView;
class HistoryViewController;
class JestoViewController;
class ListenViewController;
class PrankViewController;
class PurchaseHomeScreenViewController;
class PurchaseViewController;
class TokensViewController;
class VerifyPhoneView;

class JestoAppDelegate : public ApplicationDelegate,
                         public AppContext,
                         public AlertViewDelegate,
                         public ActionSheetDelegate,
                         public std::enable_shared_from_this<JestoAppDelegate> {
public:
    static std::shared_ptr<JestoAppDelegate> create();
    // The controller that is the application's delegate; none before it is set.
    static std::shared_ptr<JestoAppDelegate> shared();

    // Text helpers: no state, any thread.
    // Removes every "(", ")", "-" and space; nothing else.
    static std::string stripPhoneNumber(const std::string& phone);
    // Percent-escapes what may not stand in an address; none outside ASCII.
    static std::optional<std::string> urlEncodeValue(const std::optional<std::string>& value);
    // A number arranged for display, a leading "+1" or "1" dropped unless it
    // is all there is: "(555) 123-4567", "555-1234", ...
    static std::string formatAsUSPhoneNumber(const std::optional<std::string>& phone);

    // Properties.
    const std::shared_ptr<Window>& window() const { return m_window; }
    void setWindow(std::shared_ptr<Window> v) { m_window = std::move(v); }
    const std::shared_ptr<JestoViewController>& viewController() const { return m_viewController; }
    void setViewController(std::shared_ptr<JestoViewController> v) { m_viewController = std::move(v); }
    std::shared_ptr<OperationQueue> queue() const override { return m_queue; }
    void setQueue(std::shared_ptr<OperationQueue> v) { m_queue = std::move(v); }
    Database::Handle database() const { return m_database; }
    void setDatabase(Database::Handle v) { m_database = v; }
    const std::shared_ptr<Database>& myDatabase() const { return m_myDatabase; }
    void setMyDatabase(std::shared_ptr<Database> v) { m_myDatabase = std::move(v); }
    std::shared_ptr<UserDetails> myUserDetails() const override { return m_myUserDetails; }
    void setMyUserDetails(std::shared_ptr<UserDetails> v) { m_myUserDetails = std::move(v); }
    bool signedIn() const override { return m_signedIn; }
    void setSignedIn(bool v) { m_signedIn = v; }
    std::optional<std::string> deviceID() const override { return m_deviceID; }
    void setDeviceID(std::optional<std::string> v) { m_deviceID = std::move(v); }
    bool connected() const { return m_connected; }
    void setConnected(bool v) { m_connected = v; }
    int32_t freePranksLeft() const { return m_freePranksLeft; }
    void setFreePranksLeft(int32_t v) { m_freePranksLeft = v; }
    const std::optional<std::string>& defaultNumberOfPranks() const { return m_defaultNumberOfPranks; }
    void setDefaultNumberOfPranks(std::optional<std::string> v) { m_defaultNumberOfPranks = std::move(v); }
    std::optional<std::string> prankID() const override { return m_prankID; }
    void setPrankID(std::optional<std::string> v) { m_prankID = std::move(v); }
    const std::shared_ptr<PrankOption>& currentPrankOption() const { return m_currentPrankOption; }
    void setCurrentPrankOption(std::shared_ptr<PrankOption> v) { m_currentPrankOption = std::move(v); }
    const std::shared_ptr<ImageView>& currentPrankOptionImage() const { return m_currentPrankOptionImage; }
    void setCurrentPrankOptionImage(std::shared_ptr<ImageView> v) {
        m_currentPrankOptionImage = std::move(v);
    }
    const std::shared_ptr<PrankViewController>& prankViewController() const { return m_prankViewController; }
    void setPrankViewController(std::shared_ptr<PrankViewController> v) {
        m_prankViewController = std::move(v);
    }
    const std::shared_ptr<HistoryViewController>& historyViewController() const {
        return m_historyViewController;
    }
    void setHistoryViewController(std::shared_ptr<HistoryViewController> v) {
        m_historyViewController = std::move(v);
    }
    const std::vector<std::shared_ptr<HistoryPrank>>& historyPranksArray() const {
        return m_historyPranksArray;
    }
    void setHistoryPranksArray(std::vector<std::shared_ptr<HistoryPrank>> v) {
        m_historyPranksArray = std::move(v);
    }
    const std::vector<std::shared_ptr<PrankOption>>& prankOptionsArray() const { return m_prankOptionsArray; }
    void setPrankOptionsArray(std::vector<std::shared_ptr<PrankOption>> v) {
        m_prankOptionsArray = std::move(v);
    }
    const std::shared_ptr<NavigationController>& listenNavigationController() const {
        return m_listenNavigationController;
    }
    void setListenNavigationController(std::shared_ptr<NavigationController> v) {
        m_listenNavigationController = std::move(v);
    }
    const std::optional<std::string>& phone_number() const { return m_phone_number; }
    void setPhone_number(std::optional<std::string> v) { m_phone_number = std::move(v); }
    const std::optional<std::string>& myiPhoneNumber() const { return m_myiPhoneNumber; }
    void setMyiPhoneNumber(std::optional<std::string> v) { m_myiPhoneNumber = std::move(v); }
    const std::shared_ptr<NavigationBar>& navBar() const { return m_navBar; }
    void setNavBar(std::shared_ptr<NavigationBar> v) { m_navBar = std::move(v); }
    const std::shared_ptr<NavigationItem>& navItem() const { return m_navItem; }
    void setNavItem(std::shared_ptr<NavigationItem> v) { m_navItem = std::move(v); }
    const std::shared_ptr<WebView>& playerView() const { return m_playerView; }
    void setPlayerView(std::shared_ptr<WebView> v) { m_playerView = std::move(v); }
    Color BACKGROUND_COLOR() const { return m_BACKGROUND_COLOR; }
    // The screens nothing opens (built at launch and at every assembly).
    const std::shared_ptr<VerifyPhoneView>& verifyPhoneView() const { return m_verifyPhoneView; }
    const std::shared_ptr<TokensViewController>& tokensViewController() const { return m_tokensViewController; }
    void setBACKGROUND_COLOR(Color v) { m_BACKGROUND_COLOR = v; }

    // Launch, screen assembly and the sign-in switch (JestoAppDelegate.cpp).
    void applicationDidFinishLaunching(Application& application) override;
    void applicationWillTerminate(Application& application) override;
    void loadJestocall();
    void initViewAndNavAndTabControllers();
    void continueAppLaunch();
    void fadeOutAppLaunchingView();
    void fadeOutAppLaunchingViewDelegate();
    void checkConnection();
    void login();
    void logout();
    void updateFreePranksLeftLabel();
    void getUpdatePoints(const Notification& notification);
    void connectionCheckerLoaded(std::shared_ptr<ConnectionChecker> operation) override;
    void getNumberOfFreePranksLoaded(std::shared_ptr<GetNumberOfFreePranks> operation) override;
    void getDefaultNumberOfPranksLoaded(std::shared_ptr<GetDefaultNumberOfPranks> operation) override;
    void prankOptionsLoaded(std::shared_ptr<GetPrankOptions> operation);
    void alertViewClickedButtonAtIndex(const std::shared_ptr<AlertView>& alertView, int buttonIndex) override;
    void actionSheetClickedButtonAtIndex(const std::shared_ptr<ActionSheet>& actionSheet, int buttonIndex) override;

    // Helpers and secondary handlers (JestoAppDelegateHelpers.cpp).
    void previewCurrentlySelectedPrank();
    void playSoundFile(const std::string& url);
    void slideView(const std::shared_ptr<View>& view, Rect newFrame);
    void slideView(const std::shared_ptr<View>& view, Rect newFrame, const std::string& selector);
    void restoreNavBar();
    void buyTokens();
    void buyTokensLoaded(std::shared_ptr<BuyTokens> operation) override;
    void verifyPhoneStep1(const std::string& phone);
    void verifyPhoneStep1Loaded(std::shared_ptr<VerifyPhoneStep1> operation) override;
    void verifyPhoneStep2(const std::string& phone);
    void verifyPhoneStep2Loaded(std::shared_ptr<VerifyPhoneStep2> operation) override;
    void sharePrank(const std::string& shareUrl);
    void sharePrankLoaded(std::shared_ptr<SharePrank> operation) override;
    // Kept in the interface; nothing in the program reaches them.
    void addDoneBtn();
    void doneBtnPressed();
    void addBackBtn();
    void backBtnPressed();
    void animatedRemoveLastPrankView();
    void removeLastPrankView();
    void onTimer();
    void launchTimerFunction();
    void operationsPerformedOnLaunch();
    void createTokenIdAndLoginShowingPurchaseScreen();
    void showActivityView();
    void showActionSheet(const std::string& title);
    void dismissActionSheet();
    void getPrankOptionsLoaded(std::shared_ptr<GetPrankOptions> operation) override;
    void getHistoryPranksLoaded(std::shared_ptr<GetHistoryPranks> operation) override;
    void loginLoaded(std::shared_ptr<Login> operation) override;
    void createdEditableCopyOfDatabaseIfNeeded();
    void initializedDatabase();

    // Seconds since 1970 for the weekly option refresh; replaceable (tests).
    void setWallClock(std::function<int64_t()> clock) { m_wallClock = std::move(clock); }

    // Prank sending and call status (JestoAppDelegatePrank.cpp)
    // One attempt at a time: a send while one is under way is ignored. Every
    // end of an attempt stops its timers, dismisses its sheet and removes the
    // busy indicator.
    void sendPrank(const std::string& shortname, const std::string& phone, const std::optional<std::string>& cid,
                   int32_t rec);
    void bufferedSendPrank();
    void sendPrankLoaded(std::shared_ptr<SendPrank> op) override;
    void checkPrankStatusTimer();
    void getPrankStatusLoaded(std::shared_ptr<GetPrankStatus> op) override;
    void prankStatusEqualsTcaller();
    bool isSendingPrank() const { return m_prankAttemptActive; }
    const std::shared_ptr<ActionSheet>& prankingActionSheet() const { return m_prankingActionSheet; }
    const std::shared_ptr<Prank>& currentPrank() const { return m_currentPrank; }
    const std::shared_ptr<HistoryPrank>& lastPrank() const { return m_lastPrank; }
    // Holds the share address of the last completed recorded call.
    const std::shared_ptr<HistoryPrankView>& lastPrankView() const { return m_lastPrankView; }
    int32_t ringTime() const { return m_ringTime; }
    const std::shared_ptr<Timer>& prankStatusTimer() const { return m_prankStatusTimer; }
    const std::shared_ptr<Timer>& bufferTimer() const { return m_bufferTimer; }
    const std::shared_ptr<ActivityIndicatorView>& activityView() const { return m_activityView; }
    void setActivityView(std::shared_ptr<ActivityIndicatorView> v) { m_activityView = std::move(v); }
    const std::shared_ptr<NavigationController>& prankNavigationController() const {
        return m_prankNavigationController;
    }
    void setPrankNavigationController(std::shared_ptr<NavigationController> v) {
        m_prankNavigationController = std::move(v);
    }

private:
    // "Accept" on the terms: the store, the flag and the account record.
    void acceptTerms();
    void replacePrankingActionSheet(const std::string& title, ActionSheetStyle style);
    void dismissPrankingActionSheet();
    void stopPrankStatusPoll();
    void endPrankAttempt();
    void showPrankAlert(const std::string& title, const std::string& message);
    bool m_prankAttemptActive = false;
    // The send and the status requests of this attempt still to be answered;
    // any other answer is dropped.
    const void* m_pendingSend = nullptr;
    std::vector<const void*> m_statusChecksInFlight;

protected:
    JestoAppDelegate() = default;

private:
    // Properties.
    std::shared_ptr<Window> m_window;
    std::shared_ptr<JestoViewController> m_viewController;
    std::shared_ptr<OperationQueue> m_queue;
    Database::Handle m_database = nullptr;
    std::shared_ptr<Database> m_myDatabase;
    std::shared_ptr<UserDetails> m_myUserDetails;
    bool m_signedIn = false;
    std::optional<std::string> m_deviceID;
    bool m_connected = false;
    int32_t m_freePranksLeft = 0;
    std::optional<std::string> m_defaultNumberOfPranks;
    std::optional<std::string> m_prankID;
    std::shared_ptr<PrankOption> m_currentPrankOption;
    std::shared_ptr<ImageView> m_currentPrankOptionImage;
    std::shared_ptr<PrankViewController> m_prankViewController;
    std::shared_ptr<HistoryViewController> m_historyViewController;
    std::vector<std::shared_ptr<HistoryPrank>> m_historyPranksArray;
    std::vector<std::shared_ptr<PrankOption>> m_prankOptionsArray;
    std::shared_ptr<NavigationController> m_listenNavigationController;
    std::optional<std::string> m_phone_number;
    std::optional<std::string> m_myiPhoneNumber;
    std::shared_ptr<NavigationBar> m_navBar;
    std::shared_ptr<NavigationItem> m_navItem;
    std::shared_ptr<WebView> m_playerView;
    Color m_BACKGROUND_COLOR = Color::white();

    // Screens and stacks, kept for the program's life and replaced when built anew.
    std::shared_ptr<TabBarController> m_tabBar;
    std::shared_ptr<TokensViewController> m_tokensViewController;
    std::shared_ptr<ListenViewController> m_listenViewController;
    std::shared_ptr<PurchaseViewController> m_purchaseViewController;
    std::shared_ptr<PurchaseHomeScreenViewController> m_purchaseHomeScreenViewController;
    std::shared_ptr<VerifyPhoneView> m_verifyPhoneView;
    std::shared_ptr<NavigationController> m_prankNavigationController;
    std::shared_ptr<NavigationController> m_purchaseNavigationController;
    std::shared_ptr<NavigationController> m_historyNavigationController;

    // The terms of service and the launch cover.
    bool m_user_has_accepted_terms = false;
    std::string m_TERMS_OF_SERVICE_MESSAGE;
    std::shared_ptr<AlertView> m_termsOfServiceAlertView;
    std::shared_ptr<ActionSheet> m_termsOfServiceActionSheet;
    std::shared_ptr<ImageView> m_appLaunchingView;

    // The busy indicator of a send, and the no-connection badge with the
    // connection state it last showed (`_connected`).
    std::shared_ptr<ActivityIndicatorView> m_activityView;
    std::shared_ptr<ImageView> m_noConnection;
    bool m__connected = false;

    // The call in progress.
    std::shared_ptr<Prank> m_currentPrank;
    std::shared_ptr<HistoryPrank> m_lastPrank;
    std::shared_ptr<HistoryPrankView> m_lastPrankView;
    int32_t m_ringTime = 0;
    std::optional<std::string> m_prankStatus;
    std::optional<std::string> m__prankStatus;  // the status whose sheet is showing
    std::shared_ptr<Timer> m_prankStatusTimer;
    std::shared_ptr<ActionSheet> m_prankingActionSheet;
    std::shared_ptr<Timer> m_bufferTimer;
    int32_t m_bufferTimerInt = 0;

    // Title-bar items and the generic sheet of the helpers nothing calls.
    std::shared_ptr<BarButtonItem> m_doneBtn;
    std::shared_ptr<ActionSheet> m_genericActionSheet;

    // Launch details of our own: the plain view under everything, the
    // points observer and the wall clock of the option refresh.
    std::shared_ptr<View> m_backgroundView;
    NotificationCenter::Token m_pointsObserver = 0;
    std::function<int64_t()> m_wallClock;
    void refreshPrankOptionsIfDue();
    // An alert with the controller as delegate and one "OK" button.
    void showAlert(const std::string& title, const std::string& message);
};

}  // namespace jc
