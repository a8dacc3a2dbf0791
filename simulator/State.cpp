/*
 * Keeps the service's data in ordered maps, vectors and queues in memory, fills them with demo
 * content, and answers calls, sign-ins, purchases, library and offer requests from them. Public
 * methods that read or change these collections lock m_mutex. The private helpers rely on the lock
 * already being held, because the mutex is not recursive and locking it twice would hang. Progress
 * such as a connected call, a finished recording or a verified number comes from comparing stored
 * start times with nowLocked() when somebody asks, so no timer runs and advance() moves everything
 * along. Collections that requests can fill have size limits, and most make room by dropping an
 * entry when full.
 */
#include "State.h"

#include "Util.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <sstream>

namespace jc::sim {

namespace {

// The included file has to expand to string literals, since its text becomes the initialiser here.
// The catalogue is therefore part of the program and is not read from disk at run time.
const char* const kCatalogueTsv =
#include "SimCatalogue.inc"
    ;

// Bounds on what strangers can make the service remember.
constexpr size_t kMaxDevices = 200000;
// Counts the entries of m_callOrder, which placeCall keeps in step with m_calls.
constexpr size_t kMaxCalls = 200000;
constexpr size_t kMaxCaptchas = 10000;
constexpr size_t kMaxOrders = 10000;
constexpr size_t kMaxVerifications = 100000;
constexpr size_t kMaxEmails = 100000;
constexpr size_t kMaxOfferUsers = 100000;
// Applies to each shared prank on its own, as does the comment limit below.
constexpr size_t kMaxRatersPerPrank = 100000;
constexpr size_t kMaxCommentsPerPrank = 1000;
// Measured in bytes, not characters, so a cut may fall inside a multi-byte character.
constexpr size_t kMaxKeyLength = 64;

// Shortens ids before they serve as map keys, so one entry cannot take unbounded memory. Ids that
// agree in their first 64 bytes share an entry. A map filled through key() has to be searched
// through key() too, or longer ids will not be found.
std::string key(const std::string& s) {
    return s.size() > kMaxKeyLength ? s.substr(0, kMaxKeyLength) : s;
}

// Keeps empty fields so that columns stay in position: "a\t\tb" gives "a", "" and "b". The result
// holds at least one element, even for an empty line.
std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> out;
    size_t pos = 0;
    for (;;) {
        size_t tab = line.find('\t', pos);
        out.push_back(line.substr(pos, tab == std::string::npos ? std::string::npos : tab - pos));
        if (tab == std::string::npos)
            break;
        // When the tab is the last character, pos equals the line's length. substr accepts that
        // and yields the final empty field.
        pos = tab + 1;
    }
    return out;
}

}  // namespace

// Seeding needs no lock here, as no other thread can reach the object before its constructor
// returns.
State::State(Config config) : m_config(std::move(config)) {
    seed();
}

// Holds the lock across clearing and seeding, so other threads see the old content or the fresh
// content but nothing in between. A new collection member has to be cleared here as well, since
// seed() appends to the options, the call order and the library. The configuration stays as it is.
void State::reset() {
    std::lock_guard lock(m_mutex);
    // Must come before seed(), which dates the demo content from nowLocked(); with the old offset
    // the content would lie in the future after the clock is put back.
    m_offset = 0;
    m_options.clear();
    m_accounts.clear();
    m_devices.clear();
    m_calls.clear();
    m_callOrder.clear();
    m_captchaByToken.clear();
    m_captchaCodeByKey.clear();
    m_captchaOrder.clear();
    m_verifications.clear();
    m_emails.clear();
    m_library.clear();
    m_offerUsers.clear();
    m_orders.clear();
    m_adStats.clear();
    m_nextAd = 0;
    m_totals = {};
    seed();
}

// Needs the lock because it reads m_offset. Methods already holding the lock must use this one, as
// now() would lock again and hang.
double State::nowLocked() const {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count() + m_offset;
}

double State::now() const {
    std::lock_guard lock(m_mutex);
    return nowLocked();
}

void State::advance(double seconds) {
    std::lock_guard lock(m_mutex);
    // One NaN or infinity added to m_offset would stay there and spoil each later time comparison.
    // A negative value is accepted and moves the clock back.
    if (std::isfinite(seconds))
        m_offset += seconds;
}

void State::seed() {
    // Called with the lock held or before the object is shared.
    double start = nowLocked();
    m_startedAt = start;
    auto now = static_cast<long long>(start);

    std::istringstream in(kCatalogueTsv);
    std::string line;
    int index = 0;
    while (std::getline(in, line)) {
        // Only empty lines and lines whose first character is # are skipped here; rows with fewer
        // than six fields are dropped below.
        if (line.empty() || line[0] == '#')
            continue;
        auto f = splitTabs(line);
        if (f.size() < 6)
            continue;
        PrankOptionInfo o;
        o.shortname = f[0];
        o.catname = f[1];
        o.title = f[2];
        // A number that does not parse becomes 0 here and in the next fields, so the row is still
        // listed.
        o.count = static_cast<int>(parseInt(f[3]).value_or(0));
        o.rating = parseDouble(f[4]).value_or(0);
        // The sixth column is an age in days. Each accepted row is put one more hour back, so rows
        // of equal age get different times and keep catalogue order under "new". For example, the
        // first row with age 2 is dated 172800 + 3600 seconds ago, and a second row with age 2 is
        // dated 172800 + 7200 seconds ago.
        o.timestamp = now - parseInt(f[5]).value_or(0) * 86400 - 3600LL * (++index);
        m_options.push_back(o);
    }

    // One account with tokens and one without, under fixed ids, so both a successful call and the
    // "10" refusal can be tried right after a start or reset.
    m_accounts["DEMO123456"] = Account{25, "", {}};
    m_accounts["EMPTY00000"] = Account{0, "", {}};

    struct PastCall {
        const char* shortname;
        const char* phone;
        const char* phone2;
        bool record;
        // Age in seconds, subtracted from the start time.
        long long ago;
    };
    const PastCall past[] = {
        {"robotvoice", "5552223333", "5554445555", true, 21 * 86400},
        {"pizzamixup", "5551234567", "", true, 2 * 86400},
        {"gameshow", "5559876543", "", false, 5 * 3600},
    };
    // The table runs from oldest to newest because m_callOrder and the account's list are both
    // kept in order of placement, and history() walks the latter backwards. These calls bypass
    // placeCall, so they cost no tokens and leave the option counts and totals alone.
    for (const auto& p : past) {
        Call c;
        c.id = randomHex(6);
        c.identity = "DEMO123456";
        c.signedIn = true;
        c.phone = p.phone;
        c.phone2 = p.phone2;
        c.shortname = p.shortname;
        c.record = p.record;
        c.placedAt = start - static_cast<double>(p.ago);
        m_calls[c.id] = c;
        m_callOrder.push_back(c.id);
        m_accounts["DEMO123456"].calls.push_back(c.id);
    }

    struct SeedShared {
        const char* shortname;
        const char* user;
        const char* phone;
        long long ago;
        int hits;
        std::vector<int> ratings;
    };
    const SeedShared shared[] = {
        {"radiowinner", "mike_t", "555XXX0142", 1200, 87, {100, 80, 100}},
        {"pizzamixup", "sarahk", "555XXX9931", 5400, 41, {80, 60}},
        {"zombiealert", "prankster99", "555XXX4410", 3 * 3600, 19, {}},
        {"hiccups", "jen", "555XXX2208", 9 * 3600, 33, {60, 40, 80, 60}},
        {"birthdaysong", "dave.o", "555XXX7720", 2 * 86400, 412, {100, 100, 80, 100, 80}},
        {"gameshow", "lola", "555XXX3315", 3 * 86400, 260, {80, 60, 80}},
        {"robotvoice", "the_caller", "555XXX8872", 5 * 86400, 198, {60, 80}},
        {"spacecaptain", "mike_t", "555XXX0191", 8 * 86400, 151, {}},
        {"wrongnumber", "benny", "555XXX6604", 12 * 86400, 377, {40, 60, 60}},
        {"slowtalker", "gwen", "555XXX5123", 17 * 86400, 95, {80}},
        {"rapvoicemail", "sarahk", "555XXX9902", 26 * 86400, 533, {100, 80, 100, 100}},
        {"detectivecase", "oscar", "555XXX1177", 34 * 86400, 120, {60}},
        {"knockknock", "jen", "555XXX2290", 45 * 86400, 64, {20, 40}},
        {"lostdog", "prankster99", "555XXX4488", 60 * 86400, 289, {100, 80}},
        {"operaorder", "lola", "555XXX3301", 75 * 86400, 47, {}},
        {"westernduel", "benny", "555XXX6671", 90 * 86400, 22, {40}},
    };
    // Ids follow the order of the table, starting at 101. The comments further down refer to them
    // by number (105 is "birthdaysong", 111 is "rapvoicemail"), so inserting or moving a row
    // attaches those comments to another prank.
    int id = 101;
    for (const auto& s : shared) {
        Shared p;
        p.id = id++;
        p.shortname = s.shortname;
        // The title is copied from the catalogue, so the options must be loaded first. It stays
        // empty when no option has that short name.
        for (const auto& o : m_options)
            if (o.shortname == p.shortname)
                p.title = o.title;
        p.user = s.user;
        p.phone = s.phone;
        p.timestamp = now - s.ago;
        p.hits = s.hits;
        int r = 0;
        // Ratings are stored per rater, so each seeded value needs a name of its own ("seed-1",
        // "seed-2"). Under a shared name the values would overwrite each other and only the last
        // would count.
        for (int value : s.ratings)
            p.ratings["seed-" + std::to_string(++r)] = value;
        m_library.push_back(p);
    }
    // Appends to the end, while comments() reads from the end. The calls for one prank therefore
    // have to run from oldest to newest, as with 600 and then 300 seconds ago. An id that matches
    // no prank adds nothing.
    auto comment = [&](int prank, const char* name, const char* text, long long ago) {
        for (auto& p : m_library)
            if (p.id == prank)
                p.comments.push_back({name, text, now - ago});
    };
    comment(101, "sarahk", "I can't believe he fell for it!", 600);
    comment(101, "benny", "The part where he asks about the prize money is gold.", 300);
    comment(105, "jen", "My grandma loved this one.", 86400);
    comment(105, "oscar", "Sent it to my brother on his birthday, he sang along.", 40000);
    comment(105, "lola", "classic", 7200);
    comment(109, "gwen", "Wrong number, right laugh.", 9 * 86400);
    comment(111, "mike_t", "Best voicemail ever recorded. Ten out of ten.", 20 * 86400);
}

// --- catalogue

std::vector<PrankOptionInfo> State::options(const std::string& category) const {
    std::lock_guard lock(m_mutex);
    std::vector<PrankOptionInfo> out;
    if (category.empty())
        return m_options;
    if (category == "new" || category == "New Pranks" || category == "pop" || category == "Popular Pranks") {
        out = m_options;
        bool byNew = category == "new" || category == "New Pranks";
        // Sorts a copy, so m_options keeps catalogue order, and stable sorting leaves ties in that
        // order. The popular list shifts as calls are placed, because placeCall raises count.
        std::stable_sort(out.begin(), out.end(), [&](const auto& a, const auto& b) {
            return byNew ? a.timestamp > b.timestamp : a.count > b.count;
        });
        if (out.size() > 10)
            out.resize(10);
        return out;
    }
    // Options carry the category's title, so a dbname is translated first: "tvmovies" becomes
    // "TV/Movies". Text that matches no dbname is compared as it stands, which is how titles work
    // too.
    std::string wanted = category;
    for (const auto& c : categories())
        if (c.dbname == category)
            wanted = c.title;
    for (const auto& o : m_options)
        if (o.catname == wanted)
            out.push_back(o);
    return out;
}

// Takes no lock because it reads no members. options() calls it while holding the mutex, so
// locking here would hang that call.
std::vector<CategoryInfo> State::categories() const {
    return {{"New Pranks", "new"},     {"Popular Pranks", "pop"}, {"Conversators", "conversators"},
            {"Songs", "songs"},        {"TV/Movies", "tvmovies"}, {"Annoying/Funny", "annoyingf"}};
}

std::optional<PrankOptionInfo> State::option(const std::string& shortname) const {
    std::lock_guard lock(m_mutex);
    for (const auto& o : m_options)
        if (o.shortname == shortname)
            return o;
    return std::nullopt;
}

// --- calls

long long State::today() const {
    // Numbers the days since 1970 in UTC: second 86399 is day 0 and second 86400 is day 1. Free
    // tokens therefore renew at midnight UTC, whatever the local time zone.
    return static_cast<long long>(std::floor(nowLocked() / 86400.0));
}

// Finds or creates today's usage entry for an id that has already been through key(). The
// reference points into m_devices, and a later call for another device may erase that entry, so
// use it at once and only under the lock.
State::DeviceUse& State::deviceUse(const std::string& deviceId) {
    long long day = today();
    auto it = m_devices.find(deviceId);
    if (it == m_devices.end()) {
        if (m_devices.size() >= kMaxDevices) {
            // Entries from other days can go first without changing an answer, since they would be
            // reset to zero on their next use. If the table is still full, the entry with the
            // lowest key makes room, and that device starts the day afresh.
            std::erase_if(m_devices, [&](const auto& kv) { return kv.second.day != day; });
            if (m_devices.size() >= kMaxDevices)
                m_devices.erase(m_devices.begin());
        }
        it = m_devices.emplace(deviceId, DeviceUse{day, 0}).first;
    }
    // The first use on a new day clears the count here, so no midnight job is needed.
    if (it->second.day != day)
        it->second = DeviceUse{day, 0};
    return it->second;
}

// Not const, because asking may create the device's entry or reset it for a new day.
int State::freeTokensLeft(const std::string& deviceId) {
    std::lock_guard lock(m_mutex);
    return std::max(0, m_config.dailyFreeTokens - deviceUse(key(deviceId)).used);
}

int State::countFor(const std::string& identity, bool signedIn) {
    std::lock_guard lock(m_mutex);
    if (signedIn) {
        auto it = m_accounts.find(identity);
        // An unknown account counts as zero here, whereas tokens() reports it as missing.
        return it == m_accounts.end() ? 0 : it->second.tokens;
    }
    return std::max(0, m_config.dailyFreeTokens - deviceUse(key(identity)).used);
}

// The identity is resolved first so that later refusals can report its count. Nothing is charged
// or counted until all checks have passed, so a refused call costs nothing. A successful answer
// carries the count from before the charge: an account with 25 tokens gets 25 back and has 24
// left.
State::CallAnswer State::placeCall(const CallRequest& r, bool neverConnects, bool noRecording) {
    std::lock_guard lock(m_mutex);
    Account* account = nullptr;
    int count;
    if (r.signedIn) {
        auto it = m_accounts.find(r.identity);
        if (it == m_accounts.end())
            return {"3", 0};
        account = &it->second;
        count = account->tokens;
    } else {
        count = std::max(0, m_config.dailyFreeTokens - deviceUse(key(r.identity)).used);
    }

    std::string phone = r.phone;
    // Drops the leading country digit, so "15551234567" and "5551234567" are checked, blocked and
    // stored as the same number.
    if (phone.size() == 11 && phone[0] == '1')
        phone.erase(0, 1);
    if (phone.size() != 10 || !isDigits(phone))
        return {"1", count};
    std::string cid = r.callerId;
    // The caller id is optional. When given, it may start with a plus sign, which counts towards
    // the 20 characters.
    if (cid.size() > 20 || (!cid.empty() && !isDigits(cid[0] == '+' ? cid.substr(1) : cid)))
        return {"1", count};
    // Points into m_options and is used again at the end to raise the count. It stays valid
    // because the lock is held and the vector is not resized in between.
    PrankOptionInfo* opt = nullptr;
    for (auto& o : m_options)
        if (o.shortname == r.shortname)
            opt = &o;
    if (!opt)
        return {"1", count};

    // The phone has ten digits by now, so a blocked entry matches whether it was configured with
    // or without the leading 1.
    for (const auto& blocked : m_config.blockedNumbers)
        if (blocked == phone || blocked == "1" + phone)
            return {"20", count};

    // Applies to device calls only, and a negative quietStart turns the check off. Calls pass from
    // hour quietStart up to, but not including, hour quietEnd, in the server's local time. With 8
    // and 21, a call at 07:59 gets "30" and one at 21:00 gets "31".
    if (!r.signedIn && m_config.quietStart >= 0) {
        std::time_t t = static_cast<std::time_t>(nowLocked());
        std::tm local{};
        localtime_r(&t, &local);
        if (local.tm_hour < m_config.quietStart)
            return {"30", count};
        if (local.tm_hour >= m_config.quietEnd)
            return {"31", count};
    }

    // Comes after the other checks, so a blocked number or a quiet hour is reported even to
    // somebody without tokens. It also keeps the charge below from taking a balance under zero.
    if (count <= 0)
        return {"10", 0};

    if (account) {
        --account->tokens;
        ++m_totals.tokensSpent;
    } else {
        ++deviceUse(key(r.identity)).used;
        ++m_totals.freeTokensUsed;
    }

    Call c;
    c.id = randomHex(6);
    c.identity = r.identity;
    c.signedIn = r.signedIn;
    c.phone = phone;
    c.callerId = cid;
    c.shortname = r.shortname;
    c.record = r.record;
    c.neverConnects = neverConnects;
    c.noRecording = noRecording;
    c.placedAt = nowLocked();
    // Drops the oldest call from both containers together. Its id stays in the account's own list,
    // and history() skips ids it can no longer find.
    if (m_callOrder.size() >= kMaxCalls) {
        m_calls.erase(m_callOrder.front());
        m_callOrder.pop_front();
    }
    m_calls[c.id] = c;
    m_callOrder.push_back(c.id);
    if (account)
        account->calls.push_back(c.id);
    ++opt->count;
    ++m_totals.callsPlaced;
    return {c.id, count};
}

// Works the status out from the call's age on each request. With connectAfter at 5 and
// completeAfter at 20, a call is "" at 3 seconds, "connected" at 10 and "tcaller" from 20 on. A
// call marked neverConnects stays at "" for good.
std::string State::statusOf(const Call& c) const {
    double elapsed = nowLocked() - c.placedAt;
    if (c.neverConnects || elapsed < m_config.connectAfter)
        return "";
    if (elapsed < m_config.completeAfter)
        return "connected";
    return "tcaller";
}

bool State::hasRecording(const Call& c) const {
    return c.record && !c.noRecording && statusOf(c) == "tcaller";
}

std::optional<CallView> State::call(const std::string& callId) {
    std::lock_guard lock(m_mutex);
    auto it = m_calls.find(callId);
    if (it == m_calls.end())
        return std::nullopt;
    Call& c = it->second;
    // The refund happens while the status is read, which is why this method is not const. Only
    // signed-in calls qualify; a device does not get its free token back.
    if (c.neverConnects && c.signedIn && !c.refunded && nowLocked() - c.placedAt >= m_config.completeAfter) {
        auto acc = m_accounts.find(c.identity);
        if (acc != m_accounts.end()) {
            ++acc->second.tokens;
            ++m_totals.tokensRefunded;
        }
        // Marks the refund as settled, so repeated status requests return one token and no more.
        c.refunded = true;
    }
    CallView v;
    v.id = c.id;
    v.phone = c.phone;
    v.shortname = c.shortname;
    for (const auto& o : m_options)
        if (o.shortname == c.shortname)
            v.title = o.title;
    v.timestamp = static_cast<long long>(c.placedAt);
    v.status = statusOf(c);
    // Both paths stay empty until the recording is finished, so a client can poll and look for a
    // path to appear.
    if (hasRecording(c)) {
        v.recordingPath = "/recordings/" + c.id + ".mp3";
        v.sharePath = "/p/" + c.id;
    }
    return v;
}

std::optional<std::string> State::recording(const std::string& callId) const {
    std::lock_guard lock(m_mutex);
    auto it = m_calls.find(callId);
    // An unknown call and a call without a finished recording give the same empty result.
    if (it == m_calls.end() || !hasRecording(it->second))
        return std::nullopt;
    return it->second.shortname;
}

// --- accounts

std::optional<int> State::tokens(const std::string& tokenId) const {
    std::lock_guard lock(m_mutex);
    auto it = m_accounts.find(tokenId);
    if (it == m_accounts.end())
        return std::nullopt;
    return it->second.tokens;
}

void State::setAccount(const std::string& tokenId, int tokens) {
    std::lock_guard lock(m_mutex);
    // Creates the account if it does not exist. For an existing one only the balance is replaced,
    // while its e-mail address and calls remain.
    m_accounts[key(tokenId)].tokens = tokens;
}

// Draws again until the id is unused. The caller has to insert the account under the same lock, or
// another thread could take the id in between.
std::string State::newTokenId() const {
    for (;;) {
        std::string id = randomAlnum(10);
        if (!m_accounts.contains(id))
            return id;
    }
}

std::string State::createAccount(int tokens, const std::string& email) {
    std::lock_guard lock(m_mutex);
    std::string id = newTokenId();
    m_accounts[id] = Account{tokens, email, {}};
    return id;
}

std::vector<HistoryView> State::history(const std::string& tokenId) const {
    std::lock_guard lock(m_mutex);
    std::vector<HistoryView> out;
    auto acc = m_accounts.find(tokenId);
    if (acc == m_accounts.end())
        return out;
    // Calls are appended as they are placed, so walking backwards lists the newest first.
    for (auto it = acc->second.calls.rbegin(); it != acc->second.calls.rend(); ++it) {
        auto c = m_calls.find(*it);
        if (c == m_calls.end())
            continue;
        HistoryView h;
        h.phone = c->second.phone;
        h.phone2 = c->second.phone2;
        h.shortname = c->second.shortname;
        for (const auto& o : m_options)
            if (o.shortname == h.shortname)
                h.title = o.title;
        h.timestamp = static_cast<long long>(c->second.placedAt);
        if (hasRecording(c->second)) {
            h.recordingPath = "/recordings/" + c->second.id + ".mp3";
            h.sharePath = "/p/" + c->second.id;
        }
        out.push_back(h);
    }
    return out;
}

// --- sign-in

std::string State::newCaptcha(const std::string& tokenIdIn) {
    std::lock_guard lock(m_mutex);
    std::string tokenId = key(tokenIdIn);
    std::string code = m_config.captchaCode;
    // A code set in the configuration makes captchas predictable; otherwise five random digits are
    // drawn.
    if (code.empty())
        for (int i = 0; i < 5; ++i)
            code.push_back(static_cast<char>('0' + randomNumber(10)));
    std::string k = randomHex(8);
    // A token id has one captcha at a time, so the previous key stops resolving. That key stays in
    // m_captchaOrder until it reaches the front, where erasing it again does nothing.
    auto old = m_captchaByToken.find(tokenId);
    if (old != m_captchaByToken.end())
        m_captchaCodeByKey.erase(old->second.key);
    m_captchaByToken[tokenId] = Captcha{k, code};
    m_captchaCodeByKey[k] = code;
    m_captchaOrder.push_back(k);
    // The queue counts captchas issued, including replaced or used ones, so it bounds both maps.
    // Entries in m_captchaByToken are matched by captcha key, which spares a token id that has
    // since been given a newer captcha.
    while (m_captchaOrder.size() > kMaxCaptchas) {
        std::string oldest = m_captchaOrder.front();
        m_captchaOrder.pop_front();
        m_captchaCodeByKey.erase(oldest);
        std::erase_if(m_captchaByToken, [&](const auto& kv) { return kv.second.key == oldest; });
    }
    return k;
}

std::optional<std::string> State::captchaByKey(const std::string& k) const {
    std::lock_guard lock(m_mutex);
    auto it = m_captchaCodeByKey.find(k);
    if (it == m_captchaCodeByKey.end())
        return std::nullopt;
    return it->second;
}

std::optional<std::string> State::captchaFor(const std::string& tokenId) const {
    std::lock_guard lock(m_mutex);
    auto it = m_captchaByToken.find(key(tokenId));
    if (it == m_captchaByToken.end())
        return std::nullopt;
    return it->second.code;
}

State::LoginAnswer State::login(const std::string& tokenId, const std::string& code) {
    std::lock_guard lock(m_mutex);
    auto it = m_captchaByToken.find(key(tokenId));
    // Compared before the erase below, which invalidates the iterator. Without a pending captcha
    // the code counts as wrong, and white space around the typed code is ignored.
    bool codeOk = it != m_captchaByToken.end() && trim(code) == it->second.code;
    // A captcha answers one attempt only, right or wrong.
    if (it != m_captchaByToken.end()) {
        m_captchaCodeByKey.erase(it->second.key);
        m_captchaByToken.erase(it);
    }
    // The code is judged before the account is looked up, so a wrong code gives 3 whether or not
    // the token id exists. Result 2 needs a right code.
    if (!codeOk)
        return {3, 0};
    auto acc = m_accounts.find(tokenId);
    if (acc == m_accounts.end())
        return {2, 0};
    return {1, acc->second.tokens};
}

// --- purchases

State::Purchase State::purchase(const std::string& tokenId, int tokens, const std::string& email) {
    std::lock_guard lock(m_mutex);
    m_totals.tokensBought += tokens;
    // The returned id can differ from the one passed in, because a new account gets a fresh id.
    // Callers have to go on with the returned one.
    auto it = tokenId.empty() ? m_accounts.end() : m_accounts.find(tokenId);
    if (it == m_accounts.end()) {
        std::string id = newTokenId();
        m_accounts[id] = Account{tokens, email, {}};
        return {id, tokens};
    }
    it->second.tokens += tokens;
    // An empty address leaves the stored one alone, which approveOrder relies on when it passes
    // "".
    if (!email.empty())
        it->second.email = email;
    return {it->first, it->second.tokens};
}

std::string State::createOrder(const std::string& tokenId, int tokens) {
    std::lock_guard lock(m_mutex);
    // Order ids are random and the map is sorted by id, so the entry dropped here is an arbitrary
    // one and not the oldest.
    if (m_orders.size() >= kMaxOrders)
        m_orders.erase(m_orders.begin());
    std::string order = randomHex(8);
    m_orders[order] = Order{key(tokenId), tokens};
    return order;
}

// Takes the order out under the lock, so two approvals of the same order cannot both credit it.
// The inner block then releases the lock, because purchase() locks the mutex itself.
std::optional<State::Purchase> State::approveOrder(const std::string& order) {
    Order o;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_orders.find(order);
        if (it == m_orders.end())
            return std::nullopt;
        o = it->second;
        m_orders.erase(it);
    }
    return purchase(o.tokenId, o.tokens, "");
}

// --- verification

State::VerifyAnswer State::verifyStep1(const std::string& phone) {
    std::lock_guard lock(m_mutex);
    auto it = m_verifications.find(phone);
    if (it != m_verifications.end() && it->second.verified)
        return {true, "20"};
    // Room is needed only for a number not yet in the map, since a repeated request overwrites its
    // own entry.
    if (it == m_verifications.end() && m_verifications.size() >= kMaxVerifications)
        m_verifications.erase(m_verifications.begin());
    // Asking again before verification gives a new PIN and restarts the waiting time. Adding 1000
    // rules out PINs shorter than four digits.
    Verification v;
    v.pin = 1000 + static_cast<int>(randomNumber(9000));
    v.startedAt = nowLocked();
    m_verifications[phone] = v;
    return {false, std::to_string(v.pin)};
}

State::VerifyAnswer State::verifyStep2(const std::string& phone) {
    std::lock_guard lock(m_mutex);
    auto it = m_verifications.find(phone);
    if (it == m_verifications.end())
        return {true, "4"};
    // Elapsed time alone decides here; the PIN plays no part. Once set, verified stays set, so
    // moving the clock back does not undo it.
    if (!it->second.verified && nowLocked() - it->second.startedAt >= m_config.verifyAfter)
        it->second.verified = true;
    return {false, it->second.verified ? "1" : "0"};
}

// --- e-mail

void State::registerEmail(const std::string& email, const std::string& tokenId, const std::string& deviceId) {
    std::lock_guard lock(m_mutex);
    // Registering a known address replaces its entry and needs no extra room.
    if (!m_emails.contains(email) && m_emails.size() >= kMaxEmails)
        m_emails.erase(m_emails.begin());
    m_emails[email] = {key(tokenId), key(deviceId)};
    auto acc = m_accounts.find(tokenId);
    if (acc != m_accounts.end())
        acc->second.email = email;
    // Counts registrations, repeats included, so this total can exceed the number of addresses in
    // m_emails.
    ++m_totals.emails;
}

std::optional<std::string> State::tokenIdForEmail(const std::string& email) const {
    std::lock_guard lock(m_mutex);
    auto it = m_emails.find(email);
    if (it == m_emails.end())
        return std::nullopt;
    return it->second.first;
}

// --- library

SharedView State::view(const Shared& s) const {
    // Averages the ratings afresh on each call, so 80 and 60 give 70. An unrated prank keeps 0,
    // which library() tells apart from a real average.
    SharedView v;
    v.id = s.id;
    v.title = s.title;
    v.shortname = s.shortname;
    v.phone = s.phone;
    v.phone2 = s.phone2;
    v.user = s.user;
    v.timestamp = s.timestamp;
    v.hits = s.hits;
    if (!s.ratings.empty()) {
        double sum = 0;
        for (const auto& [who, r] : s.ratings)
            sum += r;
        v.rating = sum / static_cast<double>(s.ratings.size());
    }
    return v;
}

std::vector<SharedView> State::library(const std::string& type, const std::string& poptype,
                                       const std::string& time) const {
    std::lock_guard lock(m_mutex);
    std::vector<SharedView> out;
    if (type != "new" && type != "pop")
        return out;
    double now = nowLocked();
    // "today" means the last 86400 seconds, not the calendar day, and it narrows only the "pop"
    // list.
    for (const auto& s : m_library)
        if (type == "new" || time != "today" || static_cast<double>(s.timestamp) >= now - 86400)
            out.push_back(view(s));
    if (type == "new") {
        std::stable_sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.timestamp > b.timestamp; });
    } else if (poptype == "overall") {
        // The overall score weighs the hits by the rating; unrated counts as middling.
        auto score = [](const SharedView& v) { return v.hits * (v.rating > 0 ? v.rating / 100.0 : 0.5); };
        // Good ratings can outweigh hits. In the seeded data "lostdog" has 289 hits at 90 and
        // scores 260.1, ahead of "wrongnumber" with 377 hits at about 53.3 and a score near 201.
        std::stable_sort(out.begin(), out.end(), [&](auto& a, auto& b) { return score(a) > score(b); });
    } else {
        // Handles "hits" and any other poptype except "overall".
        std::stable_sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.hits > b.hits; });
    }
    if (out.size() > 25)
        out.resize(25);
    return out;
}

// Reading the details leaves the hits unchanged; only listen() raises them.
std::optional<SharedView> State::shared(int id) const {
    std::lock_guard lock(m_mutex);
    for (const auto& s : m_library)
        if (s.id == id)
            return view(s);
    return std::nullopt;
}

std::optional<std::string> State::listen(int id) {
    std::lock_guard lock(m_mutex);
    for (auto& s : m_library)
        if (s.id == id) {
            ++s.hits;
            return s.shortname;
        }
    return std::nullopt;
}

// Stores the rating as given, so the caller has to keep it within 20 to 100, the range that the
// average and the overall score build on. Returns false only when no prank has the id.
bool State::rate(int id, int rating, const std::string& rater) {
    std::lock_guard lock(m_mutex);
    for (auto& s : m_library) {
        if (s.id != id)
            continue;
        std::string who = key(rater);
        // A rater who rates again replaces the earlier rating.
        if (s.ratings.contains(who) || s.ratings.size() < kMaxRatersPerPrank)
            s.ratings[who] = rating;
        ++m_totals.ratings;
        return true;
    }
    return false;
}

std::optional<std::vector<CommentInfo>> State::comments(int id) const {
    std::lock_guard lock(m_mutex);
    for (const auto& s : m_library)
        if (s.id == id) {
            // Comments are stored oldest first and returned newest first. An existing prank
            // without comments gives an empty list, while an unknown id gives no value.
            std::vector<CommentInfo> out(s.comments.rbegin(), s.comments.rend());
            return out;
        }
    return std::nullopt;
}

bool State::addComment(int id, const std::string& name, const std::string& text) {
    std::lock_guard lock(m_mutex);
    for (auto& s : m_library) {
        if (s.id != id)
            continue;
        // The front of the vector holds the oldest comment, which makes room for the new one.
        if (s.comments.size() >= kMaxCommentsPerPrank)
            s.comments.erase(s.comments.begin());
        s.comments.push_back({name, text, static_cast<long long>(nowLocked())});
        ++m_totals.comments;
        return true;
    }
    return false;
}

// --- offer wall

const std::vector<OfferInfo>& State::offers() {
    // Built once on first use, which C++ guarantees even when threads arrive together, and
    // constant afterwards. It takes no lock, so completeOffer can read it while holding the mutex.
    static const std::vector<OfferInfo> list = {
        {1, "Install Word Blast", "Install the word game and open it once.", 5},
        {2, "Watch a short video", "Watch a 30-second trailer to the end.", 1},
        {3, "Take a quick survey", "Answer five questions about your phone.", 3},
        {4, "Join Deals Daily", "Sign up for the daily deals newsletter.", 10},
    };
    return list;
}

const std::vector<GoodInfo>& State::goods() {
    static const std::vector<GoodInfo> list = {
        {1, "Golden Phone", "A shiny golden phone for your profile.", 10},
        {2, "Extra Click Time", "Five more seconds in the click game.", 5},
        {3, "Prank Master Badge", "Show everyone who is in charge.", 25},
    };
    return list;
}

int State::points(const std::string& user) const {
    std::lock_guard lock(m_mutex);
    auto it = m_offerUsers.find(key(user));
    return it == m_offerUsers.end() ? 0 : it->second.points;
}

std::vector<int> State::ownedGoods(const std::string& user) const {
    std::lock_guard lock(m_mutex);
    auto it = m_offerUsers.find(key(user));
    return it == m_offerUsers.end() ? std::vector<int>{} : it->second.owned;
}

bool State::offerDone(const std::string& user, int offerId) const {
    std::lock_guard lock(m_mutex);
    auto it = m_offerUsers.find(key(user));
    return it != m_offerUsers.end() && it->second.completed.contains(offerId);
}

bool State::completeOffer(const std::string& userIn, int offerId) {
    std::lock_guard lock(m_mutex);
    std::string user = key(userIn);
    const OfferInfo* offer = nullptr;
    for (const auto& o : offers())
        if (o.id == offerId)
            offer = &o;
    // Checked before the user entry is created, so unknown offer ids leave nothing behind in
    // m_offerUsers.
    if (!offer)
        return false;
    if (!m_offerUsers.contains(user) && m_offerUsers.size() >= kMaxOfferUsers)
        m_offerUsers.erase(m_offerUsers.begin());
    OfferUser& u = m_offerUsers[user];
    if (u.completed.contains(offerId))
        return false;
    u.completed.insert(offerId);
    u.points += offer->points;
    // The user name is tried as a registered e-mail address. If its token id has an account, offer
    // 4, for instance, adds 10 points here and 10 tokens there; otherwise only the points count.
    auto email = m_emails.find(user);
    if (email != m_emails.end()) {
        auto acc = m_accounts.find(email->second.first);
        if (acc != m_accounts.end())
            acc->second.tokens += offer->points;
    }
    return true;
}

bool State::buyGood(const std::string& user, int goodId) {
    std::lock_guard lock(m_mutex);
    const GoodInfo* good = nullptr;
    for (const auto& g : goods())
        if (g.id == goodId)
            good = &g;
    auto it = m_offerUsers.find(key(user));
    // The order of the tests matters: the good and the user must both be known to exist before
    // price and points are read.
    if (!good || it == m_offerUsers.end() || it->second.points < good->price)
        return false;
    it->second.points -= good->price;
    // Buying the same good again is allowed and adds a second entry. With 30 points, good 3 leaves
    // 5, so another one is refused.
    it->second.owned.push_back(goodId);
    return true;
}

// --- ads

const std::vector<AdInfo>& State::ads() {
    static const std::vector<AdInfo> list = {
        {1, "Spicy Wings: 2 for 1 tonight", "Two plates of wings for the price of one, every night this week."},
        {2, "Word Blast - free word game", "Swap letters, blast words, beat your friends."},
        {3, "Deals Daily: 50% off gadgets", "One gadget a day at half the price."},
        {4, "Get 25 Jestocall tokens", "More pranks, no waiting: buy tokens in the app."},
        {5, "Sunny Car Wash - 5$ off", "Show this ad at the counter."},
    };
    return list;
}

AdInfo State::nextAd() {
    std::lock_guard lock(m_mutex);
    // Goes round the list for all clients together. With five ads, the sixth request gets the
    // first ad again.
    const AdInfo& ad = ads()[m_nextAd++ % ads().size()];
    ++m_adStats[ad.id].first;
    return ad;
}

void State::clickAd(int id) {
    std::lock_guard lock(m_mutex);
    // Counts clicks for listed ads only, so made-up ids cannot add entries to m_adStats.
    for (const auto& ad : ads())
        if (ad.id == id)
            ++m_adStats[id].second;
}

Totals State::totals() const {
    std::lock_guard lock(m_mutex);
    return m_totals;
}

nlohmann::ordered_json State::summary() const {
    using Json = nlohmann::ordered_json;
    // Held for the whole report so that its figures belong to the same moment. That is also why
    // view() and nowLocked() are used here and not the public methods, which would lock again.
    std::lock_guard lock(m_mutex);
    Json accounts = Json::array();
    for (const auto& [id, a] : m_accounts) {
        // Lists at most the first 1000 accounts in id order; accountCount below still gives the
        // full number.
        if (accounts.size() == 1000)
            break;
        accounts.push_back({{"tokenid", id}, {"tokens", a.tokens}, {"email", a.email}, {"calls", a.calls.size()}});
    }
    Json library = Json::array();
    for (const auto& s : m_library) {
        SharedView v = view(s);
        library.push_back({{"id", v.id},
                           {"hits", v.hits},
                           {"rating", v.rating},
                           {"ratings", s.ratings.size()},
                           {"comments", s.comments.size()}});
    }
    Json ads = Json::array();
    for (const auto& [id, st] : m_adStats)
        ads.push_back({{"id", id}, {"shown", st.first}, {"clicked", st.second}});
    Json o = {{"now", static_cast<long long>(nowLocked())},
              {"clockOffset", m_offset},
              {"accounts", accounts},
              {"accountCount", m_accounts.size()},
              {"calls", m_calls.size()},
              {"devices", m_devices.size()},
              {"verifications", m_verifications.size()},
              {"emails", m_emails.size()},
              {"library", library},
              {"offerwall", m_offerUsers.size()},
              {"ads", ads},
              {"totals",
               {{"callsPlaced", m_totals.callsPlaced},
                {"ratings", m_totals.ratings},
                {"comments", m_totals.comments},
                {"emails", m_totals.emails},
                {"freeTokensUsed", m_totals.freeTokensUsed},
                {"tokensSpent", m_totals.tokensSpent},
                {"tokensBought", m_totals.tokensBought},
                {"tokensRefunded", m_totals.tokensRefunded}}}};
    return o;
}

}  // namespace jc::sim
