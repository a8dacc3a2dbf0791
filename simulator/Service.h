// The endpoints of the simulated service: every request the program sends,
// in the forms it sends them, and the pages and files it loads. Also the
// stand-in banner-ad and offer-wall endpoints, whose wire forms are:
//
// Banner ads
//   GET /ads/banner?pub=PUBLISHER&w=320&h=48
//     200 application/xml
//       <ad><id>3</id><width>320</width><height>48</height>
//           <image>BASE/ads/image/3.png?w=320&amp;h=48</image>
//           <click>BASE/ads/click?id=3&amp;pub=PUBLISHER</click>
//           <text>Deals Daily: 50% off gadgets</text></ad>
//     403 <error>unknown publisher</error> when pub is not the configured id;
//     400 <error>bad size</error> when w or h is not 1 to 1024 (absent: 320 x 48);
//     204 and no body when there is no ad to show (scenario "no-fill").
//     Each request gives the next ad of a rotation of five.
//   GET /ads/image/ID.png?w=W&h=H  the banner image (PNG, W x H, default 320 x 48)
//   GET /ads/click?id=ID&pub=PUBLISHER  the landing page (HTML, title
//     "Advertisement"); counts the click.
//
// Offer wall: every request carries appid, user (the user identity, may be
// empty) and sig = lower-case MD5 of "APPID:USER:PASSWORD"; a wrong appid or
// sig gives 403 <error>unknown application</error> / <error>bad signature</error>.
//   GET /offerwall/points?appid=A&user=U&sig=S
//     200 <points><user>U</user><balance>12</balance></points>
//   GET /offerwall/goods?appid=A&user=U&sig=S   the goods the user owns
//     200 <goods><item><id>1</id><name>Golden Phone</name>
//         <description>...</description><price>10</price></item>...</goods>
//   GET /offerwall/wall?appid=A&user=U&sig=S    HTML page titled "Offer Wall":
//     element id "points" with the balance, one element "offer-N" per offer
//     with a link to /offerwall/complete?...&offer=N (credits the points once,
//     then 303 back to the wall), and a link with id "close" to "offerwall:close".
//   GET /offerwall/store?appid=A&user=U&sig=S   HTML page titled "Goods Store":
//     id "points", one element "good-N" per good with a link to
//     /offerwall/buy?...&item=N (303 back to the store with &result=bought or
//     &result=short), and the "close" link.
//   Points of an offer go to the offer-wall user; when the user is an e-mail
//   address registered through /free-tokens-iphone.php with a token id, the
//   account gets as many tokens.
#pragma once

#include "State.h"
#include "Util.h"

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace jc::sim {

// What the active scenarios ask of one request.
struct ScenarioFlags {
    std::string refuse;         // a refusal code for the send request
    bool neverConnects = false; // a call placed now never connects
    bool noRecording = false;   // a call placed now reports no recording
    bool noFill = false;        // no banner ad to show
};

struct Request {
    std::string method;      // "GET", "POST"
    std::string path;        // decoded path
    std::string rawQuery;    // as received, after the "?"
    Query query;
    std::string body;
    std::string contentType;
    std::string host;        // the Host header
    std::string remoteAddr;
    ScenarioFlags flags;
};

struct Response {
    int status = 200;
    std::string contentType = "text/plain; charset=utf-8";
    std::string body;
    std::string location;  // for redirects
};

class Service {
public:
    explicit Service(State& state);

    // Gives no response for a path the service does not know.
    std::optional<Response> handle(const Request& request) const;

    // The base of the absolute addresses in answers: the configured public
    // address, or "http://" and the request's Host header.
    std::string baseUrl(const Request& request) const;

    // Whether the path is one the service answers (scenarios apply to these).
    bool knows(const std::string& path) const;

private:
    using Handler = std::function<Response(const Request&)>;

    // Calling road.
    Response connectionChecker(const Request&) const;
    Response constants(const Request&) const;
    Response freePranks(const Request&) const;
    Response prankOptions(const Request&) const;
    Response sendPrank(const Request&) const;
    Response prankStatus(const Request&) const;
    // Accounts, purchases, verification, library.
    Response history(const Request&) const;
    Response authLogin(const Request&) const;
    Response oldLogin(const Request&) const;
    Response buyTokens(const Request&) const;
    Response verifyPhone(const Request&) const;
    Response freeTokens(const Request&) const;
    Response listen(const Request&) const;
    Response sharePrankRequest(const Request&) const;
    // Files.
    Response image(const Request&) const;
    Response thumb(const Request&) const;
    Response captcha(const Request&) const;
    Response preview(const Request&) const;
    Response recording(const Request&) const;
    // Pages.
    Response index(const Request&) const;
    Response sharePage(const Request&) const;
    Response publicPrankPage(const Request&) const;
    Response twitterPage(const Request&) const;
    Response purchasePage(const Request&) const;
    Response purchasePay(const Request&) const;
    Response paypalPage(const Request&) const;
    Response paypalApprove(const Request&) const;
    Response purchaseDone(const Request&) const;
    // Stand-in clients.
    Response adBanner(const Request&) const;
    Response adImage(const Request&) const;
    Response adClick(const Request&) const;
    Response offerWall(const Request&) const;

    bool verifierMatches(const std::string& given, const std::string& text) const;

    State& m_state;
    std::map<std::string, Handler> m_exact;
    std::vector<std::pair<std::string, Handler>> m_prefixes;
};

// Card checks shared by the card purchase and the secure purchase page:
// the problem, or nothing when the card is acceptable.
std::optional<std::string> cardProblem(const std::string& number, const std::string& month,
                                       const std::string& year, const std::string& cvv);
bool plausibleEmail(const std::string& email);

}  // namespace jc::sim
