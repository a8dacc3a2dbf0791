/*
 * Keeps one shared client that signs page addresses, fetches the balance and the owned goods, and
 * builds the panels for the wall and the store. Creation runs straight into start(), which fills
 * the identity fields that pageUrl() reads and queues the first goods fetch. Fetches run on the
 * worker and hold the client only weakly. A balance returns through the main run loop and goes out
 * as a notification, while goods are stored under a mutex from the worker itself, so that a
 * waiting caller can be woken.
 */
#include "clients/OfferWallClient.h"

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <map>
#include <optional>

#include "clients/ClientSupport.h"
#include "clients/OfferWallPanel.h"
#include "platform/core/Device.h"
#include "platform/core/Http.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"

namespace jc {

namespace {

std::shared_ptr<OfferWallClient>& sharedClient() {
    static std::shared_ptr<OfferWallClient> client;
    return client;
}

// A whole non-negative decimal integer, or nothing.
std::optional<int> parseCount(const std::string& text) {
    std::string t = text;
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back())))
        t.pop_back();
    // The largest accepted value, 2147483647, has ten digits, so longer text is refused before
    // conversion. Where long has 64 bits, 2147483648 passes this test and fails the range test
    // below.
    if (t.empty() || t.size() > 10)
        return std::nullopt;
    char* end = nullptr;
    long v = std::strtol(t.c_str(), &end, 10);
    if (*end != '\0' || v < 0 || v > 2147483647L)
        return std::nullopt;
    return static_cast<int>(v);
}

std::optional<int> parseBalance(const std::string& answer) {
    std::vector<std::map<std::string, std::string>> records;
    // Exactly one record must be present; an answer with none or several counts as a failed
    // request, not as a balance of 0.
    if (!clients::readRecords(answer, "points", records) || records.size() != 1)
        return std::nullopt;
    auto it = records[0].find("balance");
    if (it == records[0].end())
        return std::nullopt;
    return parseCount(it->second);
}

std::vector<OfferWallStoreItem> parseGoods(const std::string& answer) {
    std::vector<std::map<std::string, std::string>> records;
    std::vector<OfferWallStoreItem> goods;
    if (!clients::readRecords(answer, "item", records))
        return goods;
    for (auto& r : records) {
        // Indexing the map yields an empty string for a missing field. A missing or unreadable
        // price becomes 0 and the item stays, but an item without an id is dropped.
        OfferWallStoreItem item{r["id"], r["name"], r["description"], parseCount(r["price"]).value_or(0)};
        if (!item.itemID.empty())
            goods.push_back(std::move(item));
    }
    return goods;
}

}  // namespace

std::shared_ptr<OfferWallClient> OfferWallClient::requestOfferWallClient(
    std::shared_ptr<OfferWallConnectDelegate> config) {
    auto& client = sharedClient();
    if (!client && config) {
        client.reset(new OfferWallClient(std::move(config)));
        // Kept out of the constructor because fetchGoods() calls shared_from_this(), which works
        // only once a shared_ptr owns the object.
        client->start();
    }
    return client;
}

void OfferWallClient::resetForTests() {
    auto& client = sharedClient();
    if (client)
        client->waitForFetches();
    client.reset();
}

OfferWallClient::OfferWallClient(std::shared_ptr<OfferWallConnectDelegate> config)
    : m_config(std::move(config)), m_worker(OperationQueue::create(1)) {}

OfferWallClient::~OfferWallClient() = default;

void OfferWallClient::start() {
    m_appID = m_config->appID();
    m_password = m_config->appPassword();
    m_version = m_config->appVersion();
    m_user = device::uniqueIdentifier();
    m_base = clients::hostUrl("JESTOCALL_OFFERWALL_URL");
    m_connected = true;
    log::debug("Offer wall client started, version " + m_version);
    fetchGoods();
}

// The signature is computed over the raw user, while the query carries the escaped one. The page
// name goes in unescaped, so it must already be fit for a path.
std::string OfferWallClient::pageUrl(const std::string& page, const std::string& user) const {
    return m_base + "/offerwall/" + page + "?appid=" + clients::escape(m_appID) + "&user=" + clients::escape(user) +
           "&sig=" + clients::signature(m_appID, user, m_password);
}

void OfferWallClient::setOfferWallTransitionEffect(int effect) { m_transitionEffect = effect; }

void OfferWallClient::requestOfferWallPoints() {
    if (!m_connected)
        return;
    std::weak_ptr<OfferWallClient> weak = shared_from_this();
    std::string url = pageUrl("points", m_user);
    clients::run(*m_worker, [weak, url] {
        std::string answer = http::get(url);
        // Back on the main thread before members are touched, so m_lastBalance needs no lock.
        // After a balance of 12, a failed request posts 12 again.
        RunLoop::main().perform([weak, answer] {
            auto self = weak.lock();
            if (!self)
                return;
            auto balance = parseBalance(answer);
            if (balance)
                self->m_lastBalance = *balance;
            else
                log::debug("Offer wall points request failed");
            NotificationCenter::defaultCenter().post(OfferWallPointsResponse,
                                                     std::make_shared<int>(self->m_lastBalance));
        });
    });
}

void OfferWallClient::fetchGoods() {
    std::weak_ptr<OfferWallClient> weak = shared_from_this();
    std::string url = pageUrl("goods", m_user);
    clients::run(*m_worker, [weak, url] {
        auto goods = parseGoods(http::get(url));
        // Stored directly from the worker: offerWallOwnedGoods() may be blocking the main thread,
        // and a result sent through the main run loop could not arrive until that wait had ended.
        if (auto self = weak.lock()) {
            {
                std::lock_guard lock(self->m_goodsMutex);
                self->m_goods = std::move(goods);
                // Set even when the answer held no goods, so a waiter does not sit out the full
                // five seconds.
                self->m_firstGoodsAnswered = true;
            }
            self->m_goodsArrived.notify_all();
        }
    });
}

std::vector<OfferWallStoreItem> OfferWallClient::offerWallOwnedGoods() {
    std::unique_lock lock(m_goodsMutex);
    // The launch asks in the same turn as the client starts: let it see what
    // the host answers rather than the empty list of before the answer.
    if (m_connected && !m_firstGoodsAnswered)
        m_goodsArrived.wait_for(lock, std::chrono::duration<double>(kFirstGoodsWaitSeconds),
                                [this] { return m_firstGoodsAnswered; });
    return m_goods;
}

std::shared_ptr<View> OfferWallClient::showOfferWall(const std::string& userIdentity) {
    return OfferWallPanel::create(pageUrl("wall", userIdentity), m_transitionEffect, false);
}

std::shared_ptr<View> OfferWallClient::showOfferWallGoodsStore() {
    // An earlier store panel is taken out at once, without its slide, before the new one replaces
    // it.
    if (m_goodsStore)
        m_goodsStore->removeFromSuperview();
    m_goodsStore = OfferWallPanel::create(pageUrl("store", m_user), m_transitionEffect, true);
    // Bought goods show up in the owned list the next time it is asked for.
    fetchGoods();
    return m_goodsStore;
}

void OfferWallClient::enableOfferWallOrientation(const std::shared_ptr<ViewController>& screen) {
    m_orientationScreen = screen;
}

void OfferWallClient::updateOfferWallOrientation(const std::shared_ptr<ViewController>& screen) {
    m_orientationScreen = screen;
}

void OfferWallClient::disconnectOfferWall() {
    if (!m_connected)
        return;
    // Stops new balance requests and the wait for the first goods; fetches already queued still
    // deliver.
    m_connected = false;
    log::debug("Offer wall client disconnected");
}

void OfferWallClient::waitForFetches() { m_worker->waitUntilAllOperationsAreFinished(); }

}  // namespace jc
