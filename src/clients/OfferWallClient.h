// Our offer-wall client: points balance, owned virtual goods, the offer wall
// and the goods store, all served by the offer-wall host (the service's base
// address unless JESTOCALL_OFFERWALL_URL is set).
//
// One shared client exists. The first requestOfferWallClient() with a
// configuration starts it and keeps the configuration for the program's life;
// later calls (with or without one) return the same client. All calls are made
// on the main thread; network fetches run on the client's own worker and
// their results come back on the main thread.
//
// Over the wire (every request a GET with appid, user and sig, where sig is
// the lower-case MD5 of "APPID:USER:PASSWORD", so the password itself never
// travels; values percent-escaped):
//   /offerwall/points?appid=A&user=U&sig=S
//       <points><user>U</user><balance>12</balance></points>
//   /offerwall/goods?appid=A&user=U&sig=S
//       <goods><item><id>1</id><name>..</name><description>..</description>
//       <price>10</price></item>...</goods>
//   /offerwall/wall?...    the offer wall page (HTML)
//   /offerwall/store?...   the goods store page (HTML)
// Its pages end with a link to "offerwall:close", which closes the panel.
// U is the device's identifier, except on the wall, where it is the user
// identity the caller passes.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace jc {

class OperationQueue;
class View;
class ViewController;

// Posted on the main thread with the balance (a std::shared_ptr<int>) as object.
inline constexpr const char* OfferWallPointsResponse = "OfferWallPointsResponse";
// Posted by the client's own panels; the click game listens for them.
inline constexpr const char* OfferWallMainMenuEvent = "OfferWallMainMenuEvent";
inline constexpr const char* OfferWallPlayAgainEvent = "OfferWallPlayAgainEvent";

// What the client asks of the program's configuration object.
class OfferWallConnectDelegate {
public:
    virtual ~OfferWallConnectDelegate() = default;
    virtual std::string appID() = 0;
    virtual std::string appPassword() = 0;
    virtual std::string appVersion() = 0;
    // Optional connection callbacks.
    virtual void offerWallConnectionSucceeded() {}
    virtual void offerWallConnectionFailed() {}
};

struct OfferWallStoreItem {
    std::string itemID;
    std::string name;
    std::string description;
    int price = 0;
};

class OfferWallClient : public std::enable_shared_from_this<OfferWallClient> {
public:
    // The shared client; the first call with a configuration starts it.
    // Without a started client and without a configuration: null.
    static std::shared_ptr<OfferWallClient> requestOfferWallClient(
        std::shared_ptr<OfferWallConnectDelegate> config = nullptr);
    // Drops the shared client (tests).
    static void resetForTests();

    ~OfferWallClient();

    // 1: the client's views slide in from the top edge over 0.5 s and leave
    // the same way; 0: they appear and go at once.
    void setOfferWallTransitionEffect(int effect);
    int offerWallTransitionEffect() const { return m_transitionEffect; }

    // Returns at once; the balance is posted later as OfferWallPointsResponse
    // (the last known balance, 0 when none, if the fetch fails).
    void requestOfferWallPoints();
    // A new list of the goods the host says are owned (empty until some were
    // bought). Asked while the list the client fetches when it starts is
    // still under way, it waits for that answer, up to
    // kFirstGoodsWaitSeconds; a host slower than that leaves the list empty.
    std::vector<OfferWallStoreItem> offerWallOwnedGoods();
    static constexpr double kFirstGoodsWaitSeconds = 5.0;

    // A view framed for the screen (0, 0, 320, 460), already loading the
    // offer wall for the identity; it shows itself when added to a view and
    // removes itself when the user closes it.
    std::shared_ptr<View> showOfferWall(const std::string& userIdentity);
    // The goods store view; the client holds it (one at a time).
    std::shared_ptr<View> showOfferWallGoodsStore();

    // The screen whose orientation the client follows and into whose view it
    // puts the panels it opens by itself.
    void enableOfferWallOrientation(const std::shared_ptr<ViewController>& screen);
    void updateOfferWallOrientation(const std::shared_ptr<ViewController>& screen);
    std::shared_ptr<ViewController> orientationScreen() const { return m_orientationScreen.lock(); }

    void disconnectOfferWall();
    bool isConnected() const { return m_connected; }

    // The address of a page of the offer-wall host for a user (tests and the views).
    std::string pageUrl(const std::string& page, const std::string& user) const;
    // Waits for the client's fetches (tests).
    void waitForFetches();

private:
    explicit OfferWallClient(std::shared_ptr<OfferWallConnectDelegate> config);
    void start();
    void fetchGoods();

    std::shared_ptr<OfferWallConnectDelegate> m_config;
    std::string m_appID;
    std::string m_password;
    std::string m_version;
    std::string m_user;
    std::string m_base;
    std::shared_ptr<OperationQueue> m_worker;
    int m_transitionEffect = 0;
    bool m_connected = false;
    int m_lastBalance = 0;
    std::mutex m_goodsMutex;
    std::condition_variable m_goodsArrived;
    bool m_firstGoodsAnswered = false;
    std::vector<OfferWallStoreItem> m_goods;
    std::shared_ptr<View> m_goodsStore;
    std::weak_ptr<ViewController> m_orientationScreen;
};

}  // namespace jc
