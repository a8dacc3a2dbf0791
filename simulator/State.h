// Everything the simulated service remembers: the catalogue, accounts and
// their tokens, free tokens per device and day, calls, captchas, own-number
// verifications, registered e-mail addresses, the shared-prank library, the
// offer wall and the banner ads. Every public operation takes the one lock,
// so any number of server threads may call at once.
#pragma once

#include "Config.h"

#include <nlohmann/json.hpp>

#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace jc::sim {

struct PrankOptionInfo {
    std::string shortname, catname, title;
    long long timestamp = 0;
    int count = 0;
    double rating = 0;
};

struct CategoryInfo {
    std::string title, dbname;
};

// Paths in the views below are service paths ("/recordings/x.mp3"); the
// service turns them into absolute addresses.
struct CallView {
    std::string id, title, phone, shortname;
    long long timestamp = 0;
    std::string status;           // "", "connected" or "tcaller"
    std::string recordingPath;    // empty when there is no recording (yet)
    std::string sharePath;        // empty when there is nothing to share
};

struct HistoryView {
    std::string title, phone, phone2, shortname, recordingPath, sharePath;
    long long timestamp = 0;
};

struct CommentInfo {
    std::string name, text;
    long long timestamp = 0;
};

struct SharedView {
    int id = 0;
    std::string title, shortname, phone, phone2, user;
    long long timestamp = 0;
    int hits = 0;
    double rating = 0;  // average of the ratings (20 to 100), 0 when unrated
};

struct OfferInfo {
    int id;
    std::string title, description;
    int points;
};

struct GoodInfo {
    int id;
    std::string name, description;
    int price;
};

struct AdInfo {
    int id;
    std::string text, landing;
};

struct Totals {
    long long callsPlaced = 0;
    long long ratings = 0;
    long long comments = 0;
    long long emails = 0;
    long long freeTokensUsed = 0;
    long long tokensSpent = 0;
    long long tokensBought = 0;
    long long tokensRefunded = 0;
};

class State {
public:
    explicit State(Config config);

    const Config& config() const { return m_config; }
    void reset();

    // Seconds since 1970, moved forward by advance() (tests and demos).
    double now() const;
    void advance(double seconds);

    // --- catalogue
    // The options of a category, by dbname or title; "" gives all of them,
    // "new" / "New Pranks" the ten newest, "pop" / "Popular Pranks" the ten
    // most sent. An unknown category gives none.
    std::vector<PrankOptionInfo> options(const std::string& category) const;
    std::vector<CategoryInfo> categories() const;
    std::optional<PrankOptionInfo> option(const std::string& shortname) const;

    // --- calls
    int freeTokensLeft(const std::string& deviceId);
    struct CallRequest {
        std::string identity;  // token id or device id
        bool signedIn = false;
        std::string phone, callerId, shortname;
        bool record = false;
    };
    struct CallAnswer {
        std::string cid;  // the call id, or a refusal code
        int number = 0;   // the count before this call
    };
    // Checks the account or device, the number and the option, then places
    // the call. Codes: 1 bad request, 3 unknown identity, 10 no tokens,
    // 20 blocked number, 30 / 31 quiet hours.
    CallAnswer placeCall(const CallRequest& request, bool neverConnects, bool noRecording);
    // The count that a refusal carries: tokens of an account, free tokens of a device.
    int countFor(const std::string& identity, bool signedIn);
    // A token call that never connected gets its token back once it has
    // timed out (after the complete-after time), when its status is asked.
    std::optional<CallView> call(const std::string& callId);
    // The option's short name when the call has a finished recording.
    std::optional<std::string> recording(const std::string& callId) const;

    // --- accounts
    std::optional<int> tokens(const std::string& tokenId) const;
    void setAccount(const std::string& tokenId, int tokens);
    std::string createAccount(int tokens, const std::string& email);
    std::vector<HistoryView> history(const std::string& tokenId) const;

    // --- sign-in: a new captcha for a token id (known or not); gives its key.
    std::string newCaptcha(const std::string& tokenId);
    std::optional<std::string> captchaByKey(const std::string& key) const;
    std::optional<std::string> captchaFor(const std::string& tokenId) const;
    struct LoginAnswer {
        int result = 0;  // 1 signed in, 2 wrong token id, 3 wrong code
        int tokens = 0;
    };
    LoginAnswer login(const std::string& tokenId, const std::string& code);

    // --- purchases
    struct Purchase {
        std::string tokenId;
        int total = 0;
    };
    // Adds tokens to the account, or to a new one when the token id is
    // empty or unknown.
    Purchase purchase(const std::string& tokenId, int tokens, const std::string& email);
    std::string createOrder(const std::string& tokenId, int tokens);
    std::optional<Purchase> approveOrder(const std::string& order);

    // --- own-number verification: the PIN or an error code of step 1, and
    // the status of step 2 ("1" verified, "0" not yet) or its error code.
    struct VerifyAnswer {
        bool error = false;
        std::string value;
    };
    VerifyAnswer verifyStep1(const std::string& phone);
    VerifyAnswer verifyStep2(const std::string& phone);

    // --- free tokens by e-mail
    void registerEmail(const std::string& email, const std::string& tokenId, const std::string& deviceId);
    std::optional<std::string> tokenIdForEmail(const std::string& email) const;

    // --- library
    // type "pop" with poptype "hits" or "overall" and time "today" or "all",
    // or type "new".
    std::vector<SharedView> library(const std::string& type, const std::string& poptype,
                                    const std::string& time) const;
    std::optional<SharedView> shared(int id) const;
    // Counts one listen and gives the shared prank's short name.
    std::optional<std::string> listen(int id);
    bool rate(int id, int rating, const std::string& rater);
    std::optional<std::vector<CommentInfo>> comments(int id) const;
    bool addComment(int id, const std::string& name, const std::string& text);

    // --- offer wall
    static const std::vector<OfferInfo>& offers();
    static const std::vector<GoodInfo>& goods();
    int points(const std::string& user) const;
    std::vector<int> ownedGoods(const std::string& user) const;
    bool offerDone(const std::string& user, int offerId) const;
    // Credits an offer once per user; an e-mail user registered with a token
    // id gets the points as tokens too. False when unknown or done before.
    bool completeOffer(const std::string& user, int offerId);
    // False when the good is unknown or the points do not reach.
    bool buyGood(const std::string& user, int goodId);

    // --- banner ads
    static const std::vector<AdInfo>& ads();
    AdInfo nextAd();
    void clickAd(int id);

    Totals totals() const;
    // Accounts, counters and totals, for the control endpoint.
    nlohmann::ordered_json summary() const;

private:
    struct Account {
        int tokens = 0;
        std::string email;
        std::vector<std::string> calls;
    };
    struct DeviceUse {
        long long day = 0;
        int used = 0;
    };
    struct Call {
        std::string id, identity, phone, phone2, callerId, shortname;
        bool signedIn = false, record = false, neverConnects = false, noRecording = false, refunded = false;
        double placedAt = 0;
    };
    struct Captcha {
        std::string key, code;
    };
    struct Verification {
        int pin = 0;
        double startedAt = 0;
        bool verified = false;
    };
    struct Shared {
        int id = 0;
        std::string title, shortname, phone, phone2, user;
        long long timestamp = 0;
        int hits = 0;
        std::map<std::string, int> ratings;
        std::vector<CommentInfo> comments;
    };
    struct OfferUser {
        int points = 0;
        std::set<int> completed;
        std::vector<int> owned;
    };
    struct Order {
        std::string tokenId;
        int tokens = 0;
    };

    void seed();
    std::string statusOf(const Call& c) const;
    bool hasRecording(const Call& c) const;
    long long today() const;
    DeviceUse& deviceUse(const std::string& deviceId);
    std::string newTokenId() const;
    SharedView view(const Shared& s) const;
    double nowLocked() const;

    Config m_config;
    mutable std::mutex m_mutex;
    double m_offset = 0;
    double m_startedAt = 0;
    std::vector<PrankOptionInfo> m_options;
    std::map<std::string, Account> m_accounts;
    std::map<std::string, DeviceUse> m_devices;
    std::map<std::string, Call> m_calls;
    std::deque<std::string> m_callOrder;
    std::map<std::string, Captcha> m_captchaByToken;
    std::map<std::string, std::string> m_captchaCodeByKey;
    std::deque<std::string> m_captchaOrder;
    std::map<std::string, Verification> m_verifications;
    std::map<std::string, std::pair<std::string, std::string>> m_emails;  // e-mail -> token id, device id
    std::vector<Shared> m_library;
    std::map<std::string, OfferUser> m_offerUsers;
    std::map<std::string, Order> m_orders;
    std::map<int, std::pair<long long, long long>> m_adStats;  // id -> shown, clicked
    size_t m_nextAd = 0;
    Totals m_totals;
};

}  // namespace jc::sim
