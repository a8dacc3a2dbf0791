/*
 * Opens the payment page in a web view and picks the bought tokens out of the addresses of pages
 * that finish loading. viewDidLoad sets up the web view and requests an address built from the
 * account's token id, the payment type and the device id, so the type has to be set before the
 * view loads. Each finished address must parse as a purchase result and come from the purchase
 * host before the account record is changed and stored. A signed-out user then gets a done item
 * that signs in.
 */
#include "screens/MPayViewController.h"

#include <algorithm>
#include <cctype>
#include <climits>

#include "app/JestoAppDelegate.h"
#include "data/Constants.h"
#include "data/Database.h"
#include "data/Functions.h"
#include "data/service/ServiceRequest.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/core/Url.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationBar.h"

namespace jc {

namespace {

// The integer at the start of the text, as a count is written: optional
// spaces and sign, then digits; 0 when there are none.
int32_t leadingInteger(const std::string& text) {
    // The casts to unsigned char below matter: isspace and isdigit are undefined for negative char
    // values, which bytes outside ASCII can be.
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // Held at 2147483648, one above INT32_MAX, so that long digit runs cannot overflow and
    // INT32_MIN can still be reached. For example "2147483650" is held at 2147483648 and clamped
    // to 2147483647, while "-2147483648" comes out exact and "12abc" gives 12.
    int64_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        value = std::min<int64_t>(value * 10 + (text[i] - '0'), int64_t(INT32_MAX) + 1);
    value = negative ? -value : value;
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

std::shared_ptr<MPayViewController> MPayViewController::create() {
    return ViewController::make<MPayViewController>(std::string("MPayViewController"));
}

MPayViewController::MPayViewController() {
    outlet("webView", m_webView);
    action("doneBtn", &MPayViewController::doneBtn);
}

bool MPayViewController::isPurchaseHostAddress(const std::string& address) {
    // The empty test matters: if the configured address gave no origin, any address that gave none
    // either would count as equal.
    const std::string host = url::origin(settings::secureUrl());
    return !host.empty() && url::origin(address) == host;
}

std::optional<MPayViewController::PurchaseResult> MPayViewController::purchaseResultFromAddress(
    const std::string& address) {
    const auto hash = address.find('#');
    if (hash == std::string::npos)
        return std::nullopt;
    // The values live in the fragment; a query of the same page never counts.
    const std::string fragment = address.substr(hash + 1);
    static const std::string kTokenKey = "&tokenid=";
    static const std::string kCountKey = "numTokens=";
    // For "#numTokens=50&tokenid=abc" the key is found at 12, and the 9 characters of the key are
    // skipped to reach "abc" at 21.
    const auto tokenAt = fragment.find(kTokenKey);
    if (tokenAt == std::string::npos)
        return std::nullopt;
    PurchaseResult result;
    // Takes everything up to the end of the fragment, so the token id has to be the last value. An
    // empty one still gives a result, which the caller tells apart from no result at all.
    result.tokenid = fragment.substr(tokenAt + kTokenKey.size());
    const auto countAt = fragment.find(kCountKey);
    // Without the count key numTokens stays none and the caller keeps the old count; with the key
    // but no digits after it, the count is 0. Digits end at the "&", so "50&tokenid=abc" gives 50.
    if (countAt != std::string::npos)
        result.numTokens = leadingInteger(fragment.substr(countAt + kCountKey.size()));
    return result;
}

std::optional<std::string> MPayViewController::paymentAddress(const std::string& tokenid, int32_t type,
                                                              const std::string& deviceID) {
    // The token id is escaped as one value, so that no text of it can add
    // keys of its own to the page's query.
    const auto token = service::queryValue(tokenid);
    const auto device = Functions::urlEncodeValue(deviceID);
    if (!token || !device)
        return std::nullopt;
    std::string address = settings::secureUrl() + "/m/?tokenid=" + *token;
    // Any type other than 0 or 1 adds neither key, and the page is asked for without a limit on
    // the payment method.
    if (type == 0)
        address += "&onlyCredit=1";
    else if (type == 1)
        address += "&onlyPayPal=1";
    address += "&deviceID=" + *device + "&cameFrom=iphone&hideBar=1";
    return address;
}

void MPayViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    m_appDelegate = JestoAppDelegate::shared();
    m_activityView = Constants::ACTIVITY_VIEW();
    if (!m_webView) {
        // The interface file gives the page its place; without one it fills the screen.
        m_webView = WebView::initWithFrame({0, 0, 320, 367});
        view()->addSubview(m_webView);
    }
    // Set before the first request, so that the start and finish of that load already reach this
    // object.
    m_webView->setDelegate(std::weak_ptr<WebViewDelegate>(self()));
    // Only made here; takePurchaseResult puts it in the navigation bar once a purchase is done.
    m_doneBtn = BarButtonItem::initWithTitle(std::string("done"), BarButtonItemStyle::Done,
                                             BarButtonItem::action(self(), &MPayViewController::doneBtn));
    loadPaymentScreen();
}

void MPayViewController::loadPaymentScreen() {
    auto app = m_appDelegate.lock();
    std::string tokenid, deviceID;
    if (app) {
        if (auto user = app->myUserDetails())
            tokenid = user->tokenid().value_or("");
        deviceID = app->deviceID().value_or("");
    }
    // With no delegate or no account record the values stay empty, and paymentAddress decides
    // whether they can still make an address.
    const auto address = paymentAddress(tokenid, m_type, deviceID);
    if (!address) {
        log::debug("The purchase page has no address for this account");
        AlertView::initWithTitle(std::string("Error"), std::string("The purchase page cannot be opened."), {},
                                 std::string("OK"))
            ->show();
        return;
    }
    m_webView->loadRequest(URLRequest::requestWithURL(*address));
}

void MPayViewController::webViewDidStartLoad(const std::shared_ptr<WebView>&) {
    if (m_activityView)
        view()->addSubview(m_activityView);
}

// Runs for each page the user passes through, so most addresses are expected to hold no result and
// change nothing.
void MPayViewController::webViewDidFinishLoad(const std::shared_ptr<WebView>& webView) {
    if (webView) {
        if (auto request = webView->request())
            takePurchaseResult(request->url);
    }
    if (m_activityView)
        m_activityView->removeFromSuperview();
}

void MPayViewController::takePurchaseResult(const std::string& address) {
    const auto result = purchaseResultFromAddress(address);
    if (!result)
        return;
    // Another site the page led to could name any token id.
    if (!isPurchaseHostAddress(address)) {
        log::debug("A page outside the purchase host named a token id; it is ignored");
        return;
    }
    if (result->tokenid.empty()) {
        AlertView::initWithTitle(std::string("Error"), std::string("Check your email for tokenid"), {},
                                 std::string("OK"))
            ->show();
        return;
    }
    auto app = m_appDelegate.lock();
    if (!app)
        return;
    auto user = app->myUserDetails();
    if (!user)
        return;
    // The record in memory changes first and is then written as a whole; if the write fails, the
    // new values stay in memory and only a log line tells of it.
    user->setTokenid(result->tokenid);
    if (result->numTokens)
        user->setNum_tokens(*result->numTokens);
    // Bought tokens must survive the program ending before anything else
    // writes the account record.
    if (app->database() && !Database::setUserDetails(app->database(), user))
        log::debug("The account record could not be written after a purchase");
    // A user who is already signed in needs no further step, so the bar is left alone.
    if (!app->signedIn())
        navigationItem()->setLeftBarButtonItem(m_doneBtn);
}

void MPayViewController::doneBtn() {
    // The count stays what the page gave: the user paid for it.
    if (auto app = m_appDelegate.lock())
        app->login();
}

std::shared_ptr<TableViewCell> MPayViewController::tableViewCellForRowAtIndexPath(
    const std::shared_ptr<TableView>& tableView, IndexPath) {
    // Reuses a cell when the table has one to give, and makes a new one under the same "Cell"
    // identifier otherwise, so it can be found again later.
    std::shared_ptr<TableViewCell> cell = tableView ? tableView->dequeueReusableCellWithIdentifier("Cell") : nullptr;
    if (!cell)
        cell = TableViewCell::initWithStyle(TableViewCellStyle::Default, std::string("Cell"));
    return cell;
}

}  // namespace jc
