// The road of one prank inside the controller: the send on the next turn of
// the run loop, the send answer, the status poll every 2.0 s with its progress
// sheets, the give-up at the 26th answer, and the completion two seconds after
// the call is complete.
//
// One attempt runs at a time. Every path that ends an attempt goes through
// endPrankAttempt(), which stops both timers, dismisses the sheet and removes
// the busy indicator, so nothing is left behind.
#include <algorithm>
#include <cstdlib>

#include "app/JestoAppDelegate.h"
#include "app/PrankViewController.h"
#include "data/records/SinglePrank.h"
#include "data/service/GetPrankStatus.h"
#include "data/service/SendPrank.h"
#include "data/Constants.h"
#include "platform/core/Log.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Switch.h"
#include "screens/HistoryPrankView.h"
#include "screens/SinglePrankViewController.h"

namespace jc {

namespace {

constexpr double kSendDelay = 0.1;
constexpr double kPollInterval = 2.0;
constexpr double kCompletionInterval = 2.0;
// ringTime above this when an answer comes ends the attempt: the 26th answer.
constexpr int32_t kRingLimit = 24;
constexpr int32_t kConnectedRingTime = -10000;

const char kDidNotConnectTitle[] = "Call did not connect";
const char kDidNotConnectMessage[] = "Person did not pick up.";

struct AnswerCode {
    int code;
    const char* title;
    const char* message;
};

const AnswerCode kAnswerCodes[] = {
    {2, "Error", "Invalid Jesto Call Web Service ID."},
    {3, "Error", "Invalid device ID."},
    {10, "No Tokens Left", "You have no free tokens left."},
    {20, "Blocked", "This number is blocked."},
    {30, "Too Early", "It is too early to make prank calls. \n(Token users don't have this restriction)"},
    {31, "Too Late", "It is too late to make prank calls. \n(Token users don't have this restriction)"},
    {50, "Invalid verifier", "Invalid verifier"},
};

// A text read as an integer the way the service's codes are meant: leading
// digits count, anything else reads as 0.
int answerCodeValue(const std::string& cid) { return std::atoi(cid.c_str()); }

void stopTimer(std::shared_ptr<Timer>& timer) {
    if (timer)
        timer->invalidate();
    timer.reset();
}

}  // namespace

void JestoAppDelegate::sendPrank(const std::string& shortname, const std::string& phone,
                                 const std::optional<std::string>& cid, int32_t rec) {
    // The fields serve one attempt. A second send while one is under way (the
    // calling screen still takes input until the call is placed) is refused,
    // so no second timer or sheet can outlive the first attempt.
    if (m_prankAttemptActive) {
        log::debug("A prank is already being sent; this send is ignored");
        return;
    }
    m_prankAttemptActive = true;

    restoreNavBar();

    std::optional<std::string> callerId = cid;
    if (m_prankViewController && m_prankViewController->useMyPhoneNumber() && m_myiPhoneNumber &&
        !m_myiPhoneNumber->empty())
        callerId = m_myiPhoneNumber;
    m_currentPrank = Prank::initWithShortname(shortname, phone, callerId.value_or(""), rec);
    if (!callerId)
        m_currentPrank->setCid(std::nullopt);

    if (m_window && m_activityView)
        m_window->addSubview(m_activityView);

    stopTimer(m_bufferTimer);
    std::weak_ptr<JestoAppDelegate> weak = weak_from_this();
    m_bufferTimer = RunLoop::main().addTimer(
        kSendDelay, true,
        [weak](Timer&) {
            if (auto self = weak.lock())
                self->bufferedSendPrank();
        },
        true);
}

void JestoAppDelegate::bufferedSendPrank() {
    stopTimer(m_bufferTimer);
    if (!m_currentPrank)
        return;
    auto op = SendPrank::initWithShortname(m_currentPrank->shortname().value_or(""),
                                           m_currentPrank->phone().value_or(""), m_currentPrank->cid(),
                                           m_currentPrank->rec());
    m_pendingSend = op.get();
    if (m_queue)
        m_queue->addOperation(op);
}

void JestoAppDelegate::sendPrankLoaded(std::shared_ptr<SendPrank> op) {
    // Only the answer of the send this attempt made counts.
    if (!op || op.get() != m_pendingSend)
        return;
    m_pendingSend = nullptr;

    m_ringTime = 0;
    if (!op->success()) {
        showPrankAlert("Error", "There was an error sending prank.");
        endPrankAttempt();
        return;
    }
    const std::string cid = op->cid().value_or("");
    if (cid.size() <= 2) {
        std::string title = "Error";
        std::string message = "There was an error sending prank.";
        if (!cid.empty()) {
            const int code = answerCodeValue(cid);
            for (const auto& c : kAnswerCodes) {
                if (c.code == code) {
                    title = c.title;
                    message = c.message;
                }
            }
        }
        showPrankAlert(title, message);
        endPrankAttempt();
        return;
    }

    m_prankID = cid;
    m__prankStatus = "none";
    replacePrankingActionSheet("Sending prank call...", ActionSheetStyle::Automatic);

    const int32_t left = op->freePranks() - 1;
    if (m_signedIn) {
        if (m_myUserDetails) {
            m_myUserDetails->setNum_tokens(left);
            Database::setUserDetails(m_database, m_myUserDetails);
        }
        if (m_prankViewController)
            m_prankViewController->updateSignedInAsLabel();
    } else {
        m_freePranksLeft = left;
        updateFreePranksLeftLabel();
    }

    stopTimer(m_prankStatusTimer);
    m_statusChecksInFlight.clear();
    std::weak_ptr<JestoAppDelegate> weak = weak_from_this();
    m_prankStatusTimer = RunLoop::main().addTimer(
        kPollInterval, true,
        [weak](Timer&) {
            if (auto self = weak.lock())
                self->checkPrankStatusTimer();
        },
        true);
}

void JestoAppDelegate::checkPrankStatusTimer() {
    // The request is made (and answered) right here; its answer reaches
    // getPrankStatusLoaded() on a later turn of the loop.
    auto op = GetPrankStatus::init();
    m_statusChecksInFlight.push_back(op.get());
    if (m_queue)
        m_queue->addOperation(op);
}

void JestoAppDelegate::getPrankStatusLoaded(std::shared_ptr<GetPrankStatus> op) {
    if (!op)
        return;
    // Answers of a poll that has ended (or of an earlier attempt) are dropped.
    auto it = std::find(m_statusChecksInFlight.begin(), m_statusChecksInFlight.end(), op.get());
    if (it == m_statusChecksInFlight.end())
        return;
    m_statusChecksInFlight.erase(it);
    if (!m_prankStatusTimer || !m_prankStatusTimer->isValid())
        return;

    const auto& records = op->historyPrankArray();
    if (records.empty() || !records.front()) {
        showPrankAlert("Error", "There was an error retrieving prank status.");
        endPrankAttempt();
        return;
    }
    m_lastPrank = records.front();
    m_prankStatus = m_lastPrank->status().value_or("");

    if (m_ringTime > kRingLimit) {
        showPrankAlert(kDidNotConnectTitle, kDidNotConnectMessage);
        endPrankAttempt();
        return;
    }
    ++m_ringTime;

    const std::string status = *m_prankStatus;
    if (m__prankStatus && status == *m__prankStatus)
        return;
    if (status == "connected") {
        m_ringTime = kConnectedRingTime;
        replacePrankingActionSheet("Call is connected...", ActionSheetStyle::BlackTranslucent);
        m__prankStatus = "connected";
    } else if (status == "tcaller") {
        m_lastPrank = records.front();
        stopPrankStatusPoll();
        replacePrankingActionSheet("Call is complete", ActionSheetStyle::BlackOpaque);
        m_bufferTimerInt = 0;
        stopTimer(m_bufferTimer);
        std::weak_ptr<JestoAppDelegate> weak = weak_from_this();
        m_bufferTimer = RunLoop::main().addTimer(
            kCompletionInterval, true,
            [weak](Timer&) {
                if (auto self = weak.lock())
                    self->prankStatusEqualsTcaller();
            },
            true);
    } else if (status.empty()) {
        replacePrankingActionSheet("Call is connecting...", ActionSheetStyle::Automatic);
        m__prankStatus = "";
    }
    // Any other status only counts towards the limit.
}

void JestoAppDelegate::prankStatusEqualsTcaller() {
    if (m_bufferTimerInt <= 0) {
        ++m_bufferTimerInt;
        return;
    }
    m_bufferTimerInt = 0;
    stopTimer(m_bufferTimer);
    dismissPrankingActionSheet();

    // The switch as it is now decides, not the flag sent with the prank.
    const bool recordOn = m_prankViewController && m_prankViewController->record() &&
                          m_prankViewController->record()->isOn();
    if (!recordOn) {
        endPrankAttempt();
        showPrankAlert("Prank Completed", "Your prank call has been made.");
        return;
    }

    m__prankStatus = "none";
    m_lastPrankView = HistoryPrankView::initWithNibName(std::string("HistoryPrankView"));
    if (!m_lastPrank || m_lastPrank->mp3path().value_or("") == "none") {
        showPrankAlert(kDidNotConnectTitle, kDidNotConnectMessage);
        endPrankAttempt();
        return;
    }

    m_lastPrankView->setShareUrl(std::string(m_lastPrank->shareUrl().value_or("")));
    if (m_currentPrankOption && m_currentPrankOption->imagePath())
        m_lastPrank->setImagePath(m_currentPrankOption->imagePath());
    if (m_currentPrankOption && m_currentPrankOption->title())
        m_lastPrank->setTitle(m_currentPrankOption->title());
    if (m_currentPrank)
        m_lastPrank->setPhone(m_currentPrank->phone());
    auto singlePrank = SinglePrank::create();
    singlePrank->copyDataFromHistoryPrank(m_lastPrank);
    auto screen = SinglePrankViewController::initWithNibName("SinglePrankViewController");
    screen->loadSinglePrank(singlePrank);
    if (m_prankNavigationController)
        m_prankNavigationController->pushViewController(screen, true);
    endPrankAttempt();
}

void JestoAppDelegate::replacePrankingActionSheet(const std::string& title, ActionSheetStyle style) {
    dismissPrankingActionSheet();
    // No buttons and no delegate: the user cannot close it.
    m_prankingActionSheet = ActionSheet::initWithTitle(title, {}, std::nullopt, std::nullopt, {});
    m_prankingActionSheet->setActionSheetStyle(style);
    if (m_window)
        m_prankingActionSheet->showInView(m_window);
}

void JestoAppDelegate::dismissPrankingActionSheet() {
    if (m_prankingActionSheet)
        m_prankingActionSheet->dismissWithClickedButtonIndex(0, true);
    m_prankingActionSheet.reset();
}

void JestoAppDelegate::stopPrankStatusPoll() {
    stopTimer(m_prankStatusTimer);
    m_statusChecksInFlight.clear();
}

void JestoAppDelegate::endPrankAttempt() {
    stopPrankStatusPoll();
    stopTimer(m_bufferTimer);
    m_bufferTimerInt = 0;
    m_pendingSend = nullptr;
    dismissPrankingActionSheet();
    if (m_activityView)
        m_activityView->removeFromSuperview();
    m_prankAttemptActive = false;
}

void JestoAppDelegate::showPrankAlert(const std::string& title, const std::string& message) {
    // The controller is the delegate of its alerts; closing these does nothing.
    std::weak_ptr<AlertViewDelegate> delegate = std::dynamic_pointer_cast<AlertViewDelegate>(shared_from_this());
    auto alert = AlertView::initWithTitle(title, message, delegate, std::string("OK"));
    alert->show();
}

}  // namespace jc
