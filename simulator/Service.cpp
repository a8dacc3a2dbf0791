/*
 * Plays the Jestocall web service: calls, accounts, media files, purchase pages, banner ads and an
 * offer wall. The constructor fills two routing tables, and handle finds a handler by path and
 * returns its Response, or no value when nothing fits. Handlers keep no data of their own; they
 * check the parameters, usually against a keyed verifier, then read or change the shared State and
 * wrap the result with the small builders at the top. Refusals on the calling and account
 * addresses are codes inside the body under status 200, so a client has to read the body, while
 * pages, files and ads use HTTP statuses too.
 */
#include "Service.h"

#include "Audio.h"
#include "Images.h"

#include <openssl/crypto.h>

#include <algorithm>

#include <cstdio>
#include <ctime>

namespace jc::sim {

namespace {

// Escapes the value but not the name. Nested elements have to be joined as plain strings, since
// passing finished markup through here would escape its angle brackets.
std::string el(const std::string& name, const std::string& value) {
    return "<" + name + ">" + xmlEscape(value) + "</" + name + ">";
}

// The inner part goes in as it is, so it must be built with el or be fixed text free of markup
// characters.
Response xml(const std::string& root, const std::string& inner, int status = 200) {
    Response r;
    r.status = status;
    r.contentType = "text/xml; charset=utf-8";
    r.body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root + ">" + inner + "</" + root + ">\n";
    return r;
}

Response text(const std::string& body, int status = 200) {
    Response r;
    r.status = status;
    r.body = body;
    return r;
}

Response binary(std::string bytes, const std::string& type) {
    Response r;
    r.contentType = type;
    r.body = std::move(bytes);
    return r;
}

// The title is escaped here, but the body is taken as finished markup: each page has to escape
// whatever request or state text it puts in.
Response html(const std::string& title, const std::string& body, int status = 200) {
    Response r;
    r.status = status;
    r.contentType = "text/html; charset=utf-8";
    r.body = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
             "<meta name=\"viewport\" content=\"width=320\"><title>" +
             xmlEscape(title) +
             "</title><style>body{font-family:sans-serif;margin:12px;background:#f4f4f0}"
             "a.button,button{display:block;margin:8px 0;padding:10px;background:#8db571;color:#fff;"
             "text-decoration:none;border:0;border-radius:6px;text-align:center;width:100%;box-sizing:border-box}"
             "p{overflow-wrap:anywhere}"
             "input,select{width:100%;margin:4px 0;padding:6px;box-sizing:border-box}</style></head>\n<body>" +
             body + "</body></html>\n";
    return r;
}

Response redirect(const std::string& location) {
    Response r;
    // Status 303 makes a browser fetch the new address with GET. After the card form is posted,
    // reloading the final page therefore does not send the payment again.
    r.status = 303;
    r.location = location;
    r.contentType = "text/html; charset=utf-8";
    r.body = "<html><body><a href=\"" + xmlEscape(location) + "\">Continue</a></body></html>";
    return r;
}

Response notFound() {
    return text("Not Found", 404);
}

std::string decimal1(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

// Identities (token ids, device ids) as the program sends them.
bool saneIdentity(const std::string& s) {
    // None of the permitted characters needs escaping in XML or HTML.
    if (s.empty() || s.size() > 128)
        return false;
    for (char c : s)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
              c == '.' || c == ':'))
            return false;
    return true;
}

// With no dot and no slash permitted, a name that passes stays a single path segment when it
// becomes part of a file name.
bool saneName(const std::string& s) {
    if (s.empty() || s.size() > 64)
        return false;
    for (char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
            return false;
    return true;
}

// "name.ext" in the last segment of a prefixed path; no dots or slashes in name.
std::optional<std::string> fileStem(const std::string& path, const std::string& prefix, const std::string& ext) {
    // The length test demands at least one character between prefix and ending, so the subtraction
    // below cannot wrap. "/captcha/ab12.png" has 17 characters; less 9 for the prefix and 4 for
    // the ending leaves the stem "ab12".
    if (!path.starts_with(prefix) || !path.ends_with(ext) || path.size() <= prefix.size() + ext.size())
        return std::nullopt;
    std::string stem = path.substr(prefix.size(), path.size() - prefix.size() - ext.size());
    if (!saneName(stem))
        return std::nullopt;
    return stem;
}

// A missing or non-numeric parameter gives the fallback, while a number out of range is pulled to
// the nearest limit: width=5000 becomes 1024. The limits are applied before the cast, so huge
// values do not wrap.
int sizeParam(const Query& q, const char* name, int fallback) {
    auto v = parseInt(q.value(name));
    if (!v)
        return fallback;
    return static_cast<int>(std::max(1LL, std::min(1024LL, *v)));
}

// An option's image path is put behind the service's root and gets
// "&width=..&height=.." appended, so it is an image.php address. History and
// library entries go whole into an image.php query instead, so theirs is a
// bare path: a second "?" in a request target is refused by the server.
std::string imagePathOf(const std::string& shortname) {
    return "image.php?image=thumbs/" + shortname + ".gif";
}

std::string thumbPathOf(const std::string& shortname) {
    return "thumbs/" + shortname + ".gif";
}

bool isHttpUrl(const std::string& u) {
    return u.starts_with("http://") || u.starts_with("https://");
}

// A phone number of ten digits, or eleven with a leading "1".
std::optional<std::string> usNumber(const std::string& phone) {
    std::string p = phone;
    // "15555550123" becomes "5555550123", so both spellings lead to the same number in State.
    // Signs, spaces and dashes are not removed and make the number invalid.
    if (p.size() == 11 && p[0] == '1')
        p.erase(0, 1);
    if (p.size() != 10 || !isDigits(p))
        return std::nullopt;
    return p;
}

struct Pack {
    int tokens;
    const char* price;
};
// The token count also serves as the pack's value in forms and links, so no two packs may share
// one. The price is text for display; nothing calculates with it.
constexpr Pack kPacks[] = {{5, "$1.99"}, {25, "$4.99"}, {60, "$9.99"}};

// Gives null for text that is no number and for a count that is not sold. The pointer leads into
// the constant table, so it stays valid.
const Pack* packFor(const std::string& v) {
    auto n = parseInt(v);
    for (const auto& p : kPacks)
        if (n && p.tokens == *n)
            return &p;
    return nullptr;
}

}  // namespace

bool plausibleEmail(const std::string& email) {
    if (email.size() < 3 || email.size() > 254)
        return false;
    size_t at = email.find('@');
    if (at == std::string::npos || at == 0 || email.find('@', at + 1) != std::string::npos)
        return false;
    std::string domain = email.substr(at + 1);
    size_t dot = domain.find('.');
    if (dot == std::string::npos || dot == 0 || domain.back() == '.')
        return false;
    for (unsigned char c : email)
        if (c <= 0x20 || c >= 0x7F || c == '<' || c == '>' || c == '"' || c == '\\')
            return false;
    return true;
}

// No value means that the card is accepted; otherwise the text is a message for the buyer. The
// tests run in a fixed order, so a card with several faults reports the first of them.
std::optional<std::string> cardProblem(const std::string& numberIn, const std::string& month, const std::string& year,
                                       const std::string& cvv) {
    std::string number;
    for (char c : numberIn)
        if (c != ' ' && c != '-')
            number.push_back(c);
    if (number.size() < 13 || number.size() > 19 || !isDigits(number))
        return "Invalid card number";
    // The Luhn check: from the right, each second digit is doubled and reduced by 9 if it passes
    // 9, so a 7 counts as 14 - 9 = 5. The total must be a multiple of 10.
    int sum = 0;
    bool twice = false;
    for (auto it = number.rbegin(); it != number.rend(); ++it) {
        int d = *it - '0';
        if (twice) {
            d *= 2;
            if (d > 9)
                d -= 9;
        }
        sum += d;
        twice = !twice;
    }
    if (sum % 10 != 0)
        return "Invalid card number";
    auto m = parseInt(month);
    auto y = parseInt(year);
    // The length of the year is tested on the text, because the number alone would not tell "05"
    // from "5".
    if (!m || *m < 1 || *m > 12 || !y || (year.size() != 2 && year.size() != 4))
        return "Invalid expiration date";
    long long fullYear = year.size() == 2 ? 2000 + *y : *y;
    std::time_t t = std::time(nullptr);
    std::tm local{};
    // Handlers can run on several worker threads at once, and localtime would share one static
    // buffer among them.
    localtime_r(&t, &local);
    long long nowYear = local.tm_year + 1900, nowMonth = local.tm_mon + 1;
    // A card stays good through its expiry month; only an earlier month or year counts as expired.
    // A two-digit "30" was read as 2030 above.
    if (fullYear < nowYear || (fullYear == nowYear && *m < nowMonth))
        return "Card expired";
    if ((cvv.size() != 3 && cvv.size() != 4) || !isDigits(cvv))
        return "Invalid card verification number";
    // A test number for a refused payment. It passes the Luhn check (the leading 4 doubles to 8,
    // plus 2 makes 10), so the refusal shows only when date and verification number are good too.
    if (number == "4000000000000002")
        return "Card declined";
    return std::nullopt;
}

// Keeps a reference to the state, which must outlive the service. The wrapped handlers capture
// this, so they remain tied to this very object.
Service::Service(State& state) : m_state(state) {
    auto bind = [this](Response (Service::*fn)(const Request&) const) {
        return [this, fn](const Request& r) { return (this->*fn)(r); };
    };
    m_exact = {
        {"/", bind(&Service::index)},
        {"/connection_checker.php", bind(&Service::connectionChecker)},
        {"/get-constants-txt.php", bind(&Service::constants)},
        {"/get-free-pranks-num.php", bind(&Service::freePranks)},
        {"/get-prank-options-list-iphone.php", bind(&Service::prankOptions)},
        {"/send-prank2.php", bind(&Service::sendPrank)},
        {"/get-prank-status.php", bind(&Service::prankStatus)},
        {"/get-prank-history-iphone.php", bind(&Service::history)},
        {"/auth-login.php", bind(&Service::authLogin)},
        {"/iPhone/login.php", bind(&Service::oldLogin)},
        {"/iPhone/buy-tokens.php", bind(&Service::buyTokens)},
        {"/verify-phone.php", bind(&Service::verifyPhone)},
        {"/free-tokens-iphone.php", bind(&Service::freeTokens)},
        {"/listen.php", bind(&Service::listen)},
        {"/API/iPhone/", bind(&Service::sharePrankRequest)},
        {"/image.php", bind(&Service::image)},
        {"/share-page.php", bind(&Service::sharePage)},
        {"/twitter-share.php", bind(&Service::twitterPage)},
        {"/m/", bind(&Service::purchasePage)},
        {"/m/pay", bind(&Service::purchasePay)},
        {"/m/paypal", bind(&Service::paypalPage)},
        {"/m/paypal/approve", bind(&Service::paypalApprove)},
        {"/m/done", bind(&Service::purchaseDone)},
        {"/ads/banner", bind(&Service::adBanner)},
        {"/ads/click", bind(&Service::adClick)},
    };
    // Each prefix ends in a slash, so "/p" alone does not match. No prefix here is the beginning
    // of another, so the order of trying them does not matter; an overlapping addition would
    // change that.
    m_prefixes = {
        {"/images/thumbs/", bind(&Service::thumb)},   {"/captcha/", bind(&Service::captcha)},
        {"/sarchive/", bind(&Service::preview)},      {"/recordings/", bind(&Service::recording)},
        {"/p/", bind(&Service::publicPrankPage)},     {"/ads/image/", bind(&Service::adImage)},
        {"/offerwall/", bind(&Service::offerWall)},
    };
}

// Uses the same matching as handle, but without running a handler. A change to the matching has to
// be made in both.
bool Service::knows(const std::string& path) const {
    if (m_exact.contains(path))
        return true;
    for (const auto& [prefix, h] : m_prefixes)
        if (path.starts_with(prefix))
            return true;
    return false;
}

// Exact paths win over prefixes. No value means that no route fits, which leaves the answer to the
// caller; a handler that finds nothing returns its own 404 instead.
std::optional<Response> Service::handle(const Request& request) const {
    auto it = m_exact.find(request.path);
    if (it != m_exact.end())
        return it->second(request);
    for (const auto& [prefix, h] : m_prefixes)
        if (request.path.starts_with(prefix))
            return h(request);
    return std::nullopt;
}

std::string Service::baseUrl(const Request& request) const {
    std::string configured = m_state.config().publicUrl;
    if (!configured.empty()) {
        // Callers append paths that begin with a slash, so the configured address must not end in
        // one, or links would get two.
        while (configured.ends_with("/"))
            configured.pop_back();
        return configured;
    }
    bool sane = !request.host.empty() && request.host.size() <= 255;
    for (char c : request.host)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
              c == ':' || c == '[' || c == ']'))
            sane = false;
    if (sane)
        return "http://" + request.host;
    return "http://" + m_state.config().bind + ":" + std::to_string(m_state.config().port);
}

// Expects the MD5 of the text in hexadecimal, upper or lower case. The lengths must be compared
// first, because CRYPTO_memcmp reads the same number of bytes from both; it takes the same time
// wherever the first difference lies.
bool Service::verifierMatches(const std::string& given, const std::string& text) const {
    std::string expected = md5Lower(text);
    std::string g = toLower(given);
    return g.size() == expected.size() && CRYPTO_memcmp(g.data(), expected.data(), g.size()) == 0;
}

// --- calling road

Response Service::connectionChecker(const Request&) const {
    return text("1");
}

Response Service::constants(const Request&) const {
    return text(std::to_string(m_state.config().dailyFreeTokens));
}

Response Service::freePranks(const Request& r) const {
    std::string device = r.query.value("deviceid");
    // The refusal still carries a number element, so a client that reads just the count sees 0.
    if (!saneIdentity(device))
        return xml("response", el("number", "0") + el("error", "3"));
    return xml("response", el("number", std::to_string(m_state.freeTokensLeft(device))));
}

// Two documents share this address: type=catlist gives the categories, anything else the options
// of the category in "cat". The preview link is absolute, but the image path stays relative.
Response Service::prankOptions(const Request& r) const {
    if (r.query.value("type") == "catlist") {
        std::string inner;
        for (const auto& c : m_state.categories())
            inner += "<cat>" + el("title", c.title) + el("dbname", c.dbname) + "</cat>";
        return xml("categories", inner);
    }
    std::string base = baseUrl(r);
    std::string inner;
    for (const auto& o : m_state.options(r.query.value("cat"))) {
        inner += "<prankoption>" + el("imagepath", imagePathOf(o.shortname)) +
                 el("link", base + "/sarchive/" + o.shortname + ".mp3") + el("title", o.title) +
                 el("shortname", o.shortname) + el("catname", o.catname) +
                 el("timestamp", std::to_string(o.timestamp)) + el("count", std::to_string(o.count)) +
                 el("rating", decimal1(o.rating)) + "</prankoption>";
    }
    return xml("prankoptions", inner);
}

// Each answer has the same two elements. The cid element holds the new call's identifier on
// success and a refusal code otherwise: 2 for the service identifier, 3 for the identity, 50 for
// the verifier, or whatever placeCall returns.
Response Service::sendPrank(const Request& r) const {
    const Query& q = r.query;
    std::string id = q.value("tokenid");
    // The mere presence of tokennum marks a signed-in caller. It then has to equal tokenid, which
    // is checked further down.
    bool signedIn = q.has("tokennum");
    auto answer = [](const std::string& cid, int number) {
        return xml("response", el("cid", cid) + el("number", std::to_string(number)));
    };
    // A scenario's refusal comes before the real checks, so it shows whatever the request
    // contains. The count is still looked up for a well-formed identity, which keeps the number
    // believable.
    if (!r.flags.refuse.empty())
        return answer(r.flags.refuse, saneIdentity(id) ? m_state.countFor(id, signedIn) : 0);

    const std::string& wsid = m_state.config().wsid;
    // The size test guards the comparison, which reads the expected length from both strings.
    std::string given = q.value("jcwsid");
    if (given.size() != wsid.size() || CRYPTO_memcmp(given.data(), wsid.data(), wsid.size()) != 0)
        return answer("2", 0);
    if (!saneIdentity(id) || (signedIn && q.value("tokennum") != id))
        return answer("3", 0);
    std::string phone = q.value("phone");
    std::string shortname = q.value("shortname");
    // The verifier is taken over "iphone:ID:PHONE:SHORTNAME:KEY", using the phone exactly as sent.
    // Changing the case or format of a part before this point would make valid requests fail with
    // 50.
    if (!verifierMatches(q.value("verifier"),
                         "iphone:" + id + ":" + phone + ":" + shortname + ":" + m_state.config().skey))
        return answer("50", 0);

    State::CallRequest call;
    call.identity = id;
    call.signedIn = signedIn;
    call.phone = phone;
    call.callerId = q.value("cid");
    call.shortname = shortname;
    // Any number other than zero asks for a recording; a missing or unreadable value means none.
    call.record = parseInt(q.value("rec")).value_or(0) != 0;
    auto placed = m_state.placeCall(call, r.flags.neverConnects, r.flags.noRecording);
    return answer(placed.cid, placed.number);
}

Response Service::prankStatus(const Request& r) const {
    auto call = m_state.call(r.query.value("cid"));
    // An unknown call gets an empty response element rather than an error code, so a polling
    // client has to cope with a missing historyprank.
    if (!call)
        return xml("response", "");
    std::string base = baseUrl(r);
    // While there is no recording, mp3path holds the word "none" but shareurl is empty. State
    // keeps paths only; the base is added for each request, so the links follow the host the
    // client used.
    return xml("response",
               "<historyprank>" + el("title", call->title) + el("phone", call->phone) +
                   el("timestamp", std::to_string(call->timestamp)) +
                   el("mp3path", call->recordingPath.empty() ? "none" : base + call->recordingPath) +
                   el("shareurl", call->sharePath.empty() ? "" : base + call->sharePath) +
                   el("status", call->status) + "</historyprank>");
}

// --- accounts

Response Service::history(const Request& r) const {
    std::string token = r.query.value("tokennum");
    const Config& c = m_state.config();
    // The text is "TOKEN:SALT:KEY", and it is checked before anything is read from State. history
    // must keep this layout in step with the program, or each request gets 50.
    if (!verifierMatches(r.query.value("verifier"), token + ":" + c.historySalt + ":" + c.skey))
        return xml("response", el("error", "50"));
    std::string base = baseUrl(r);
    std::string inner;
    for (const auto& h : m_state.history(token)) {
        inner += "<entry>" + el("title", h.title) + el("phone", h.phone) +
                 el("timestamp", std::to_string(h.timestamp)) +
                 el("mp3path", h.recordingPath.empty() ? "none" : base + h.recordingPath) +
                 el("shareurl", h.sharePath.empty() ? "" : base + h.sharePath) +
                 el("imagepath", thumbPathOf(h.shortname)) + el("phone2", h.phone2) + "</entry>";
    }
    return xml("response", inner);
}

// Login takes two requests. Step 1 stores a new captcha for the token and names its image; the
// client fetches that from the captcha route and sends the code it reads in step 2. Any other step
// gets error 2.
Response Service::authLogin(const Request& r) const {
    std::string step = r.query.value("s");
    std::string token = r.query.value("tokenid");
    if (step == "1") {
        // Every token id gets a captcha, so the first step tells nobody
        // whether a token id exists.
        std::string key = m_state.newCaptcha(token);
        return xml("response", el("login", "1") + el("captchasrc", "captcha/" + key + ".png"));
    }
    if (step == "2") {
        auto a = m_state.login(token, r.query.value("code"));
        return xml("response", el("result", std::to_string(a.result)) + el("tokens", std::to_string(a.tokens)));
    }
    return xml("response", el("error", "2"));
}

// Answers in plain text, where the word before the colon tells success from failure. An account
// with no tokens is still a success, because only a missing value counts as invalid.
Response Service::oldLogin(const Request& r) const {
    auto tokens = m_state.tokens(r.query.value("tokenid"));
    if (!tokens)
        return text("Error: Invalid token id");
    return text("Success: " + std::to_string(*tokens) + " tokens");
}

// The card form of the program itself. Each refusal is plain text beginning with "Error:" under
// status 200, and nothing is booked until all checks have passed.
Response Service::buyTokens(const Request& r) const {
    if (r.method != "POST")
        return text("Error: POST expected");
    if (!toLower(r.contentType).starts_with("application/x-www-form-urlencoded"))
        return text("Error: Bad request");
    Query f = parseQuery(r.body);
    std::string email = f.value("email");
    auto tokens = parseInt(f.value("tokens"));
    if (!plausibleEmail(email))
        return text("Error: Invalid email address");
    // The upper bound also makes the later cast to int lossless.
    if (!tokens || *tokens < 1 || *tokens > 1000)
        return text("Error: Invalid number of tokens");
    // These fields only have to be non-blank; their contents are not used further.
    for (const char* field : {"firstname", "lastname", "creditCardType", "address1", "city", "state", "zip"})
        if (trim(f.value(field)).empty())
            return text("Error: Missing fields");
    if (auto problem = cardProblem(f.value("creditCardNumber"), f.value("expDateMonth"), f.value("expDateYear"),
                                   f.value("cvv2Number")))
        return text("Error: " + *problem);
    // The form has no token id, so an empty one is passed along with the e-mail address. The
    // answer names the address but does not contain the id.
    m_state.purchase("", static_cast<int>(*tokens), email);
    return text("Success: " + std::to_string(*tokens) + " tokens purchased. Your token id has been sent to " + email +
                ".");
}

Response Service::verifyPhone(const Request& r) const {
    std::string phone = r.query.value("phone");
    std::string step = r.query.value("step");
    auto error = [](const std::string& code) { return xml("response", el("error", code)); };
    // Code 2 covers a missing phone and an unknown step. It comes before the verifier check,
    // because both values are part of the text that is verified.
    if (phone.empty() || (step != "1" && step != "2"))
        return error("2");
    // The step is part of the verified text, so a verifier made for step 1 does not fit step 2.
    // The check uses the phone as sent; the number is normalized only afterwards.
    if (!verifierMatches(r.query.value("verifier"), step + ":" + phone + ":" + m_state.config().skey))
        return error("10");
    auto number = usNumber(phone);
    // Step 1 starts the verification and step 2 asks for its outcome. A malformed number gives 1
    // in the first and 4 in the second.
    if (step == "1") {
        if (!number)
            return error("1");
        auto a = m_state.verifyStep1(*number);
        return a.error ? error(a.value) : xml("response", el("status", a.value));
    }
    // Step 2 never answers 1 or 20 as an error: the program reads either
    // element, and those two mean verified.
    if (!number)
        return error("4");
    auto a = m_state.verifyStep2(*number);
    return a.error ? error(a.value) : xml("response", el("status", a.value));
}

Response Service::freeTokens(const Request& r) const {
    std::string token = r.query.value("tokenid");
    std::string device = r.query.value("deviceid");
    std::string email = r.query.value("email");
    auto failure = [](const std::string& code) { return xml("response", el("success", "0") + el("error", code)); };
    // The verified text is "TOKEN:DEVICE:KEY". The e-mail address is not part of it and is checked
    // for its shape separately.
    if (!verifierMatches(r.query.value("verifier"), token + ":" + device + ":" + m_state.config().skey))
        return failure("50");
    if (!plausibleEmail(email) || token.size() > 128 || device.size() > 128)
        return failure("2");
    m_state.registerEmail(email, token, device);
    return xml("response", el("success", "1"));
}

// One address with four sections: rate, getcomment, addcomment and listen. Only rate asks for a
// verifier. An unknown section gets error 2.
Response Service::listen(const Request& r) const {
    const Query& q = r.query;
    std::string section = q.value("section");
    auto failure = [](const std::string& code) { return xml("response", el("success", "0") + el("error", code)); };
    if (section == "rate") {
        std::string rating = q.value("rating");
        std::string content = q.value("contentid");
        // The parts are joined without separators: content 12 with rating 80 is checked as "1280"
        // followed by the key. Both are used as received, before they are read as numbers.
        if (!verifierMatches(q.value("verifier"), content + rating + m_state.config().skey))
            return failure("50");
        auto value = parseInt(rating);
        auto id = parseInt(content);
        if (!value || *value < 1 || *value > 100 || !id || *id < 0 || *id > 1000000000)
            return failure("2");
        // Tells raters apart by the "ip" parameter and, if that is empty, by the address of the
        // connection.
        std::string rater = q.value("ip");
        if (rater.empty())
            rater = r.remoteAddr;
        // By now the request is well formed, so 4 means that State turned the rating down; 2
        // stands for values out of range.
        if (!m_state.rate(static_cast<int>(*id), static_cast<int>(*value), rater))
            return failure("4");
        return xml("response", el("success", "1"));
    }
    if (section == "getcomment") {
        auto id = parseInt(q.value("contentid"));
        // A bad id and an unknown one both end as an empty list, so the client sees a valid
        // response without entries.
        auto list = id && *id >= 0 && *id <= 1000000000 ? m_state.comments(static_cast<int>(*id)) : std::nullopt;
        std::string inner;
        for (const auto& c : list.value_or(std::vector<CommentInfo>{}))
            inner += "<entry>" + el("comment", c.text) + el("timestamp", std::to_string(c.timestamp)) +
                     el("name", c.name) + "</entry>";
        return xml("response", inner);
    }
    if (section == "addcomment") {
        auto id = parseInt(q.value("contentid"));
        std::string name = trim(q.value("name"));
        std::string comment = trim(q.value("comment"));
        // Tested after trimming, so a name of blanks also becomes "anonymous". The limits below
        // count bytes, not characters.
        if (name.empty())
            name = "anonymous";
        if (!id || *id < 0 || *id > 1000000000 || comment.empty() || comment.size() > 500 || name.size() > 40)
            return failure("2");
        if (!m_state.addComment(static_cast<int>(*id), name, comment))
            return failure("4");
        return xml("response", el("success", "1"));
    }
    if (section == "listen") {
        std::string base = baseUrl(r);
        std::string inner;
        for (const auto& s : m_state.library(q.value("type"), q.value("poptype"), q.value("time"))) {
            // "lib-" and the number form the public id of a library entry, for example "lib-7".
            // The recording, share and page handlers look for this prefix to tell library entries
            // from calls, so it must be the same in all of them.
            std::string lib = "lib-" + std::to_string(s.id);
            inner += "<entry>" + el("title", s.title) + el("phone", s.phone) +
                     el("timestamp", std::to_string(s.timestamp)) + el("mp3path", base + "/recordings/" + lib + ".mp3") +
                     el("shareurl", base + "/p/" + lib) + el("imagepath", thumbPathOf(s.shortname)) +
                     el("phone2", s.phone2) + el("shortname", s.shortname) + el("hits", std::to_string(s.hits)) +
                     el("rating", decimal1(s.rating)) + el("contentid", std::to_string(s.id)) + el("user", s.user) +
                     "</entry>";
        }
        return xml("response", inner);
    }
    return xml("response", el("error", "2"));
}

Response Service::sharePrankRequest(const Request& r) const {
    std::string url = r.query.value("shareurl");
    if (url.empty())
        return text("Error: missing share address");
    size_t p = url.rfind("/p/");
    if (p != std::string::npos) {
        std::string id = url.substr(p + 3);
        if (id.starts_with("lib-")) {
            auto n = parseInt(id.substr(4));
            if (n && *n >= 0 && *n < 1000000000 && m_state.shared(static_cast<int>(*n)))
                return text("Success: Prank shared.");
        } else if (m_state.recording(id)) {
            return text("Success: Prank shared.");
        }
    }
    return text("Error: unknown prank");
}

// --- files

Response Service::image(const Request& r) const {
    // The image may be "thumbs/x.gif", "image.php?image=thumbs/x.gif" (the
    // option's own image path) or a whole address of "/images/thumbs/x.gif".
    std::string image = r.query.value("image");
    if (image.starts_with("http://") || image.starts_with("https://")) {
        // Skips the scheme's two slashes and keeps the path from the next one on; an address
        // without a path becomes empty and ends as not found.
        size_t slash = image.find('/', image.find("//") + 2);
        image = slash == std::string::npos ? "" : image.substr(slash);
    }
    // The wrappings can be nested, so they are peeled off until a pass changes nothing.
    // "/images/thumbs/x.gif" loses the slash and "images/" in the first pass, and the second
    // leaves "thumbs/x.gif" alone. Each further pass needs a shorter text, so the loop ends.
    for (;;) {
        size_t before = image.size();
        while (image.starts_with("/"))
            image.erase(0, 1);
        if (image.starts_with("image.php?image="))
            image.erase(0, 16);
        if (image.starts_with("images/"))
            image.erase(0, 7);
        if (image.size() == before)
            break;
    }
    auto stem = fileStem(image, "thumbs/", ".gif");
    bool png = false;
    // The ending picks the format of the answer: the same thumbnail is available as GIF and PNG,
    // with GIF tried first.
    if (!stem) {
        stem = fileStem(image, "thumbs/", ".png");
        png = stem.has_value();
    }
    auto option = stem ? m_state.option(*stem) : std::nullopt;
    if (!option)
        return notFound();
    Canvas c = drawThumbnail(option->title, option->catname, sizeParam(r.query, "width", 102),
                             sizeParam(r.query, "height", 72));
    return png ? binary(encodePng(c), "image/png") : binary(encodeGif(c), "image/gif");
}

Response Service::thumb(const Request& r) const {
    auto stem = fileStem(r.path, "/images/thumbs/", ".gif");
    auto option = stem ? m_state.option(*stem) : std::nullopt;
    if (!option)
        return notFound();
    // Always in the standard size; scaled versions come from the image handler.
    return binary(encodeGif(drawThumbnail(option->title, option->catname, 102, 72)), "image/gif");
}

// The key in the path is the one given out by login step 1. The picture is drawn anew for each
// request, so the noise differs while the code remains the same.
Response Service::captcha(const Request& r) const {
    auto stem = fileStem(r.path, "/captcha/", ".png");
    auto code = stem ? m_state.captchaByKey(*stem) : std::nullopt;
    if (!code)
        return notFound();
    return binary(encodePng(drawCaptcha(*code)), "image/png");
}

Response Service::preview(const Request& r) const {
    auto stem = fileStem(r.path, "/sarchive/", ".mp3");
    // Unknown names are refused before the file lookup. For a known prank without a file, mp3For
    // supplies silence, so the address still plays.
    if (!stem || !m_state.option(*stem))
        return notFound();
    return binary(mp3For(m_state.config().assetsDir, "previews", *stem), "audio/mpeg");
}

// Both kinds of id lead to the shortname of the prank, and that selects the file. Recordings of
// the same prank therefore sound alike, whoever was called.
Response Service::recording(const Request& r) const {
    auto stem = fileStem(r.path, "/recordings/", ".mp3");
    if (!stem)
        return notFound();
    std::optional<std::string> shortname;
    if (stem->starts_with("lib-")) {
        auto id = parseInt(stem->substr(4));
        if (id && *id >= 0 && *id < 1000000000)
            shortname = m_state.listen(static_cast<int>(*id));
    } else {
        shortname = m_state.recording(*stem);
    }
    if (!shortname)
        return notFound();
    return binary(mp3For(m_state.config().assetsDir, "recordings", *shortname), "audio/mpeg");
}

// --- pages

Response Service::index(const Request&) const {
    return html("Jestocall service simulator",
                "<h1>Jestocall service simulator</h1><p>A local stand-in for the Jestocall web service.</p>"
                "<p>Demo account: token id <b>DEMO123456</b> (25 tokens); EMPTY00000 has none.</p>");
}

Response Service::sharePage(const Request& r) const {
    // The program puts the share address in unescaped, so it may carry its
    // own "?" and "&": the title is what follows the last "&title=".
    const std::string& raw = r.rawQuery;
    std::string url, title;
    size_t t = raw.rfind("&title=");
    std::string head = t == std::string::npos ? raw : raw.substr(0, t);
    if (t != std::string::npos)
        title = percentDecode(raw.substr(t + 7));
    if (head.starts_with("url="))
        url = percentDecode(head.substr(4));
    if (url.empty())
        return html("Prank Not Found", "<h1>Prank not found</h1><p>This share address is empty.</p>", 404);
    // Only http and https addresses become a link. Anything else, such as a script address, is
    // shown as escaped text and the button leads nowhere.
    std::string href = isHttpUrl(url) ? url : "#";
    std::string shown = title.empty() ? "A Jestocall prank" : title;
    return html("Share Prank", "<h1>" + xmlEscape(shown) + "</h1><p>Share this prank call with your friends.</p>" +
                                   "<a id=\"A\" class=\"button\" href=\"" + xmlEscape(href) +
                                   "\">Listen to the prank</a><p>" + xmlEscape(url) + "</p>");
}

Response Service::publicPrankPage(const Request& r) const {
    // Cuts off "/p/", which the prefix route has already matched, so the path is long enough.
    std::string id = r.path.substr(3);
    std::string base = baseUrl(r);
    std::string title, audio;
    if (id.starts_with("lib-")) {
        auto n = parseInt(id.substr(4));
        auto s = n && *n >= 0 && *n < 1000000000 ? m_state.shared(static_cast<int>(*n)) : std::nullopt;
        if (!s)
            return html("Prank Not Found", "<h1>Prank not found</h1>", 404);
        title = s->title;
        audio = base + "/recordings/" + id + ".mp3";
    } else {
        auto call = m_state.call(id);
        // A call without a recording gives the same 404 as an unknown one, since there would be
        // nothing to play.
        if (!call || call->recordingPath.empty())
            return html("Prank Not Found", "<h1>Prank not found</h1>", 404);
        title = call->title;
        audio = base + call->recordingPath;
    }
    return html(title + " - Jestocall", "<h1>" + xmlEscape(title) + "</h1><audio id=\"player\" controls src=\"" +
                                            xmlEscape(audio) + "\"></audio><a id=\"listen\" class=\"button\" href=\"" +
                                            xmlEscape(audio) + "\">Listen</a>");
}

Response Service::twitterPage(const Request& r) const {
    if (r.query.value("posted") == "1")
        return html("Post On Twitter", "<h1>Thanks!</h1><p id=\"posted\">Your post is on its way.</p>");
    return html("Post On Twitter",
                "<h1>Tell your friends</h1><p id=\"tweet-text\">I just sent a prank call with Jestocall! "
                "Get it and prank your friends.</p>"
                "<a id=\"tweet\" class=\"button\" href=\"/twitter-share.php?link=1&amp;posted=1\">Post</a>");
}

// An identity that is malformed is blanked instead of refused, so the page still opens for a
// purchase without an account.
Response Service::purchasePage(const Request& r) const {
    std::string token = r.query.value("tokenid");
    if (!saneIdentity(token))
        token.clear();
    std::string device = r.query.value("deviceID");
    if (!saneIdentity(device))
        device.clear();
    // Only the presence of these parameters counts, not their value. Each hides the other way to
    // pay, and without them both are shown.
    bool credit = !r.query.has("onlyPayPal");
    bool paypal = !r.query.has("onlyCredit");
    std::string body = "<h1>Buy Jestocall Tokens</h1>";
    if (credit) {
        body += "<form id=\"card\" method=\"post\" action=\"/m/pay\"><input type=\"hidden\" name=\"tokenid\" value=\"" +
                xmlEscape(token) + "\"><input type=\"hidden\" name=\"deviceID\" value=\"" + xmlEscape(device) +
                "\"><select name=\"pack\" id=\"pack\">";
        for (const auto& p : kPacks)
            body += "<option value=\"" + std::to_string(p.tokens) + "\"" + (p.tokens == 25 ? " selected" : "") + ">" +
                    std::to_string(p.tokens) + " tokens " + p.price + "</option>";
        body += "</select><input name=\"name\" id=\"name\" placeholder=\"Name on card\">"
                "<input name=\"cardNumber\" id=\"cardNumber\" placeholder=\"Card number\" autocomplete=\"off\">"
                "<input name=\"expMonth\" id=\"expMonth\" placeholder=\"MM\">"
                "<input name=\"expYear\" id=\"expYear\" placeholder=\"YYYY\">"
                "<input name=\"cvv\" id=\"cvv\" placeholder=\"CVV\" autocomplete=\"off\">"
                "<button id=\"pay\" type=\"submit\">Pay</button></form>";
    }
    if (paypal) {
        for (const auto& p : kPacks)
            body += "<a class=\"button\" id=\"paypal-" + std::to_string(p.tokens) + "\" href=\"/m/paypal?tokenid=" +
                    percentEncode(token) + "&amp;pack=" + std::to_string(p.tokens) + "\">PayPal: " +
                    std::to_string(p.tokens) + " tokens " + p.price + "</a>";
    }
    return html("Buy Tokens", body);
}

Response Service::purchasePay(const Request& r) const {
    // Card details are read from the body, so any method but POST is turned away with 405. Later
    // refusals use status 200 and a link back to the card form.
    if (r.method != "POST")
        return html("Payment Failed", "<h1>Payment failed</h1><p id=\"error\">Please use the form.</p>", 405);
    Query f = parseQuery(r.body);
    const Pack* pack = packFor(f.value("pack"));
    // Built before the checks because each of the failures below shows it. The token comes from
    // the form, hence the encoding.
    auto back = "<a class=\"button\" href=\"/m/?tokenid=" + percentEncode(f.value("tokenid")) +
                "&amp;onlyCredit=1\">Try again</a>";
    if (!pack)
        return html("Payment Failed", "<h1>Payment failed</h1><p id=\"error\">Choose a pack.</p>" + back);
    if (trim(f.value("name")).empty())
        return html("Payment Failed", "<h1>Payment failed</h1><p id=\"error\">Name on card is missing.</p>" + back);
    if (auto problem = cardProblem(f.value("cardNumber"), f.value("expMonth"), f.value("expYear"), f.value("cvv")))
        return html("Payment Failed", "<h1>Payment failed</h1><p id=\"error\">" + xmlEscape(*problem) + "</p>" + back);
    std::string token = f.value("tokenid");
    // A malformed token is replaced by an empty one, as on the purchase page. The number of tokens
    // comes from the pack table, not from the form.
    auto done = m_state.purchase(saneIdentity(token) ? token : "", pack->tokens, "");
    // The result travels in the fragment, which a browser does not send to the server, so it is
    // there for the client to read. numTokens is the total that purchase returns, not the size of
    // the pack.
    return redirect(baseUrl(r) + "/m/done#numTokens=" + std::to_string(done.total) + "&tokenid=" + done.tokenId);
}

Response Service::paypalPage(const Request& r) const {
    const Pack* pack = packFor(r.query.value("pack"));
    if (!pack)
        return html("Payment Failed", "<h1>Payment failed</h1><p id=\"error\">Choose a pack.</p>", 400);
    std::string token = r.query.value("tokenid");
    // Showing the page already creates the order; tokens are not booked until the approve link is
    // followed. Token and pack are stored with the order, so that link carries nothing but the
    // order id.
    std::string order = m_state.createOrder(saneIdentity(token) ? token : "", pack->tokens);
    return html("PayPal", "<h1>PayPal</h1><p>Pay " + std::string(pack->price) + " for " +
                              std::to_string(pack->tokens) +
                              " Jestocall tokens.</p><a class=\"button\" id=\"approve\" href=\"/m/paypal/approve?order=" +
                              order + "\">Approve payment</a><a id=\"cancel\" href=\"/m/?tokenid=" +
                              percentEncode(token) + "&amp;onlyPayPal=1\">Cancel</a>");
}

Response Service::paypalApprove(const Request& r) const {
    auto done = m_state.approveOrder(r.query.value("order"));
    // An order can be approved once, so opening the approve link a second time ends here.
    if (!done)
        return html("Payment Failed", "<h1>Payment failed</h1><p id=\"error\">This order is unknown or paid.</p>");
    return redirect(baseUrl(r) + "/m/done#numTokens=" + std::to_string(done->total) + "&tokenid=" + done->tokenId);
}

Response Service::purchaseDone(const Request&) const {
    return html("Purchase Complete",
                "<h1>Thank you!</h1><p id=\"done\">Your tokens are ready. Your token id was also sent by e-mail.</p>");
}

// --- stand-in clients: banner ads

Response Service::adBanner(const Request& r) const {
    const std::string& pub = m_state.config().bannerPublisherId;
    std::string given = r.query.value("pub");
    if (given.size() != pub.size() || CRYPTO_memcmp(given.data(), pub.data(), pub.size()) != 0)
        return xml("error", "unknown publisher", 403);
    // A missing size takes the default, but one that is present and unreadable or out of range is
    // refused with 400. The image handler is more lenient and clamps instead.
    auto w = r.query.has("w") ? parseInt(r.query.value("w")) : std::optional<long long>(320);
    auto h = r.query.has("h") ? parseInt(r.query.value("h")) : std::optional<long long>(48);
    if (!w || !h || *w < 1 || *w > 1024 || *h < 1 || *h > 1024)
        return xml("error", "bad size", 400);
    // An empty 204 means that no advertisement is available. It comes after the checks, so a wrong
    // publisher or size is still reported in this scenario.
    if (r.flags.noFill) {
        Response none;
        none.status = 204;
        return none;
    }
    AdInfo ad = m_state.nextAd();
    std::string base = baseUrl(r);
    std::string id = std::to_string(ad.id);
    // The addresses contain "&", which el escapes; an XML parser gives the client back the plain
    // form. The size is repeated in the image address so that the picture matches the announced
    // width and height.
    return xml("ad", el("id", id) + el("width", std::to_string(*w)) + el("height", std::to_string(*h)) +
                         el("image", base + "/ads/image/" + id + ".png?w=" + std::to_string(*w) +
                                         "&h=" + std::to_string(*h)) +
                         el("click", base + "/ads/click?id=" + id + "&pub=" + pub) + el("text", ad.text));
}

Response Service::adImage(const Request& r) const {
    auto stem = fileStem(r.path, "/ads/image/", ".png");
    auto id = stem ? parseInt(*stem) : std::nullopt;
    // The id in the path must belong to a listed advertisement. It also picks the background
    // colour, so an advertisement looks the same each time.
    for (const auto& ad : State::ads())
        if (id && ad.id == *id)
            return binary(encodePng(drawBanner(ad.text, ad.id, sizeParam(r.query, "w", 320), sizeParam(r.query, "h", 48))),
                          "image/png");
    return notFound();
}

Response Service::adClick(const Request& r) const {
    auto id = parseInt(r.query.value("id"));
    for (const auto& ad : State::ads()) {
        if (id && ad.id == *id) {
            // Counted only once the id is known to be listed; an unknown id gets the 404 below and
            // leaves State unchanged.
            m_state.clickAd(ad.id);
            return html("Advertisement", "<h1 id=\"ad\">" + xmlEscape(ad.text) + "</h1><p>" + xmlEscape(ad.landing) +
                                             "</p>");
        }
    }
    return html("Advertisement", "<h1>This advertisement has ended.</h1>", 404);
}

// --- stand-in clients: offer wall

Response Service::offerWall(const Request& r) const {
    const Config& c = m_state.config();
    std::string appid = r.query.value("appid");
    std::string user = r.query.value("user");
    // As with the other comparisons, unequal lengths end the test before the bytes are read.
    if (appid.size() != c.offerWallAppId.size() ||
        CRYPTO_memcmp(appid.data(), c.offerWallAppId.data(), appid.size()) != 0)
        return xml("error", "unknown application", 403);
    if (user.size() > 254)
        return xml("error", "bad user", 400);
    std::string sig = r.query.value("sig");
    // Checked ahead of the page name, so each page behind this prefix demands the signature over
    // "APPID:USER:PASSWORD".
    if (!verifierMatches(sig, appid + ":" + user + ":" + c.offerWallPassword))
        return xml("error", "bad signature", 403);

    std::string what = r.path.substr(std::string("/offerwall/").size());
    // The links and redirects of the wall repeat these three values, because each request is
    // verified afresh and no session exists. commonHtml is the same text for use inside markup; a
    // Location header needs the unescaped one.
    std::string common =
        "appid=" + percentEncode(appid) + "&user=" + percentEncode(user) + "&sig=" + percentEncode(toLower(sig));
    std::string commonHtml = xmlEscape(common);
    std::string pointsLine = "<p id=\"points\">Your points: " + std::to_string(m_state.points(user)) + "</p>";
    std::string close = "<a id=\"close\" href=\"offerwall:close\">Close</a>";

    if (what == "points")
        return xml("points", el("user", user) + el("balance", std::to_string(m_state.points(user))));
    if (what == "goods") {
        std::string inner;
        // One item for each id in the list, so a good that is listed twice appears twice.
        for (int id : m_state.ownedGoods(user))
            for (const auto& g : State::goods())
                if (g.id == id)
                    inner += "<item>" + el("id", std::to_string(g.id)) + el("name", g.name) +
                             el("description", g.description) + el("price", std::to_string(g.price)) + "</item>";
        return xml("goods", inner);
    }
    if (what == "wall") {
        std::string body = "<h1>Earn free tokens</h1>" + pointsLine + "<ul>";
        for (const auto& o : State::offers()) {
            std::string id = std::to_string(o.id);
            // A finished offer is shown without its link, so the page does not offer it again.
            bool done = m_state.offerDone(user, o.id);
            body += "<li id=\"offer-" + id + "\">" +
                    (done ? xmlEscape(o.title) + " (done)"
                          : "<a href=\"/offerwall/complete?" + commonHtml + "&amp;offer=" + id + "\">" +
                                xmlEscape(o.title) + "</a>") +
                    " +" + std::to_string(o.points) + " points<br><small>" + xmlEscape(o.description) +
                    "</small></li>";
        }
        return html("Offer Wall", body + "</ul>" + close);
    }
    if (what == "complete") {
        auto offer = parseInt(r.query.value("offer"));
        // The bounds make the cast lossless. An invalid offer is passed over in silence, and the
        // wall that follows shows unchanged points.
        if (offer && *offer > 0 && *offer < 1000)
            m_state.completeOffer(user, static_cast<int>(*offer));
        // Redirecting instead of drawing the wall here means that a reload repeats only the
        // display, not the completion.
        return redirect("/offerwall/wall?" + common);
    }
    if (what == "store") {
        // Set by the redirect after a purchase. It only selects the message; points and owned
        // goods are read from State.
        std::string result = r.query.value("result");
        std::string body = "<h1>Goods Store</h1>" + pointsLine;
        if (result == "bought")
            body += "<p id=\"result\">Bought!</p>";
        else if (result == "short")
            body += "<p id=\"result\">Not enough points.</p>";
        body += "<ul>";
        auto owned = m_state.ownedGoods(user);
        for (const auto& g : State::goods()) {
            std::string id = std::to_string(g.id);
            int count = static_cast<int>(std::count(owned.begin(), owned.end(), g.id));
            body += "<li id=\"good-" + id + "\"><a href=\"/offerwall/buy?" + commonHtml + "&amp;item=" + id + "\">" +
                    xmlEscape(g.name) + "</a> " + std::to_string(g.price) + " points" +
                    (count ? " (owned: " + std::to_string(count) + ")" : std::string()) + "<br><small>" +
                    xmlEscape(g.description) + "</small></li>";
        }
        return html("Goods Store", body + "</ul>" + close);
    }
    if (what == "buy") {
        auto item = parseInt(r.query.value("item"));
        // Evaluated from left to right, so nothing is bought unless the item is a number from 1 to
        // 999. A bad item and a failed purchase both return to the store as "short".
        bool ok = item && *item > 0 && *item < 1000 && m_state.buyGood(user, static_cast<int>(*item));
        return redirect("/offerwall/store?" + common + "&result=" + (ok ? "bought" : "short"));
    }
    return notFound();
}

}  // namespace jc::sim
