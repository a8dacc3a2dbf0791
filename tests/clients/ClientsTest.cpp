// The two outside clients against an ad and offer-wall host on loopback.
#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdlib>
#include <mutex>
#include <thread>

#include "clients/BannerAdClient.h"
#include "clients/OfferWallClient.h"
#include "clients/OfferWallPanel.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/ui/Image.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

namespace jc {
namespace {

// Runs an HTTP server on its own thread and points both clients at it through the environment. The
// handlers read the answer strings at each request, so a test changes what the host says by
// assigning them between requests. The mutex guards the recorded targets, which the handlers write
// and the tests read.
class ClientHost : public ::testing::Test {
protected:
    void SetUp() override {
        RunLoop::main().reset(std::make_shared<ManualClock>());
        server.Get("/ads/banner", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard l(mutex);
            adRequests.push_back(req.target);
            res.set_content(adAnswer, "text/plain");
        });
        server.Get("/ads/image/3.png", [](const httplib::Request&, httplib::Response& res) {
            auto png = files::readFile(files::join(files::resourcesDir(), "images/No-Connection.png"));
            res.set_content(png.value_or(""), "image/png");
        });
        // The captured word picks the answer: points and goods have their own bodies, and any
        // other page gets an empty HTML document.
        server.Get(R"(/offerwall/(\w+))", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard l(mutex);
            wallRequests.push_back(req.target);
            std::string page = req.matches[1];
            res.set_content(page == "points" ? pointsAnswer : page == "goods" ? goodsAnswer : "<html></html>",
                            "text/plain");
            // The reply is sent after the handler returns, so sleeping here delays the whole
            // answer. The lock is still held, so other recorded requests wait as well.
            if (page == "goods")
                std::this_thread::sleep_for(goodsDelay);
        });
        server.set_keep_alive_max_count(1);  // the program keeps connections open
        // The system picks a free port, which must be known before the base address can be built.
        // The loop below holds the test until the server is listening, so the first request cannot
        // come too early.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running())
            std::this_thread::yield();
        base = "http://127.0.0.1:" + std::to_string(port);
        setenv("JESTOCALL_ADS_URL", base.c_str(), 1);
        setenv("JESTOCALL_OFFERWALL_URL", base.c_str(), 1);
    }
    void TearDown() override {
        // Fetches are finished while the server can still answer them, and the drain then runs
        // what they posted. The server stops before the join, because the thread stays inside
        // listen_after_bind() until then, and a std::thread that is still joinable when destroyed
        // ends the process.
        BannerAdClient::waitForFetches();
        OfferWallClient::resetForTests();
        RunLoop::main().drain();
        NotificationCenter::defaultCenter().removeAll();
        server.stop();
        thread.join();
        unsetenv("JESTOCALL_ADS_URL");
        unsetenv("JESTOCALL_OFFERWALL_URL");
    }
    std::vector<std::string> ads() {
        // Returns a copy made under the lock, so the caller can compare it while the server goes
        // on recording.
        std::lock_guard l(mutex);
        return adRequests;
    }

    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::string base;
    std::mutex mutex;
    std::vector<std::string> adRequests, wallRequests;
    std::string adAnswer = "<ad><id>3</id><text>Buy more tokens</text><click>http://ads.example/go</click></ad>";
    std::chrono::milliseconds goodsDelay{0};
    std::string pointsAnswer = "<points><user>u</user><balance>42</balance></points>";
    // The middle item has no id and must be dropped, so three items here make two goods in the
    // tests.
    std::string goodsAnswer =
        "<goods><item><id>g1</id><name>Gold hat</name><description>Shiny</description><price>2</price></item>"
        "<item><name>no id</name></item><item><id>g2</id><name>Silver cane</name><price>1</price></item></goods>";
};

// Writes down the reports in order, so a test can check both which came and how many. With
// givePresenter off it plays a holder without a screen.
struct Delegate : BannerAdDelegate {
    std::shared_ptr<ViewController> presenter;
    bool givePresenter = true;
    std::vector<std::string> calls;
    std::string publisherIdForBanner(BannerAdView&) override { return "a14d2e9f0b3c7e1"; }
    // The aliasing constructor makes a pointer that owns nothing yet compares as non-null. It must
    // not be dereferenced, so this works as long as the client does no more than test it.
    std::shared_ptr<ViewController> presentingViewControllerForBanner(BannerAdView&) override {
        // Any non-null screen will do for the client; it only checks there is one.
        return givePresenter ? std::shared_ptr<ViewController>(std::shared_ptr<int>(), reinterpret_cast<ViewController*>(1))
                             : nullptr;
    }
    void bannerDidReceiveAd(BannerAdView&) override { calls.push_back("received"); }
    void bannerDidFailToReceiveAd(BannerAdView&) override { calls.push_back("failed"); }
};

TEST_F(ClientHost, FirstAdIsReportedOnceAndFreshAdsReplaceItQuietly) {
    auto delegate = std::make_shared<Delegate>();
    auto banner = BannerAdClient::requestBannerAdView(delegate);
    EXPECT_EQ(banner->frame(), (Rect{0, 0, 320, 48}));
    // The request waits for a turn of the run loop, which gives the caller time to store the
    // returned view before any report arrives.
    EXPECT_TRUE(delegate->calls.empty()) << "nothing is asked before the holder has the view";
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !delegate->calls.empty(); }));
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"received"});
    ASSERT_TRUE(banner->currentAd());
    EXPECT_EQ(banner->currentAd()->text, "Buy more tokens");
    EXPECT_EQ(banner->backgroundColor(), Color::black());
    // The publisher id comes from the delegate and the size from the banner's default frame of 320
    // by 48.
    EXPECT_EQ(ads(), std::vector<std::string>{"/ads/banner?pub=a14d2e9f0b3c7e1&w=320&h=48"});
    EXPECT_EQ(banner->currentAd()->clickUrl, "http://ads.example/go");
    EXPECT_FALSE(banner->currentAd()->image) << "no picture named";

    // The picture address needs the port chosen in SetUp(), so this answer is built here and not
    // in the member's default.
    adAnswer = "<ad><id>3</id><image>" + base + "/ads/image/3.png</image><text>Picture ad</text></ad>";
    BannerAdClient::requestFreshBannerAd(banner);
    // Fresh ads make no call to the delegate, so the end of loading is what can be waited for.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !banner->isLoading(); }));
    ASSERT_TRUE(banner->currentAd()->image);
    EXPECT_EQ(banner->currentAd()->image->size(), (Size{30, 26}));

    adAnswer = "<ad><id>4</id><text>Second ad</text></ad>";
    BannerAdClient::requestFreshBannerAd(banner);
    BannerAdClient::requestFreshBannerAd(banner);  // ignored: one is under way
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !banner->isLoading(); }));
    EXPECT_EQ(banner->currentAd()->text, "Second ad");
    // The first ad, the picture ad and the second ad make three; the doubled call added none, and
    // picture downloads are not recorded.
    EXPECT_EQ(ads().size(), 3u);

    adAnswer = "";  // a fresh request that brings nothing keeps the shown ad
    BannerAdClient::requestFreshBannerAd(banner);
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !banner->isLoading(); }));
    EXPECT_EQ(banner->currentAd()->text, "Second ad");
    // Still the single report of the first ad: neither the replacements nor the empty answer
    // reached the delegate.
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"received"});
}

TEST_F(ClientHost, FirstAdFailsWithoutAnAnswerOrWithoutAPresentingScreen) {
    adAnswer = "<error>unknown publisher</error>";
    auto delegate = std::make_shared<Delegate>();
    auto banner = BannerAdClient::requestBannerAdView(delegate);
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !delegate->calls.empty(); }));
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"failed"});
    // A banner that never got its first ad cannot be refreshed, so the request count stays at 1.
    BannerAdClient::requestFreshBannerAd(banner);  // no first ad: ignored
    EXPECT_EQ(ads().size(), 1u);

    auto lonely = std::make_shared<Delegate>();
    lonely->givePresenter = false;
    auto banner2 = BannerAdClient::requestBannerAdView(lonely, {300, 250});
    // Draining is enough here, with no wait for the network, since the missing screen is noticed
    // before anything is sent.
    RunLoop::main().drain();
    EXPECT_EQ(lonely->calls, std::vector<std::string>{"failed"});
    EXPECT_EQ(ads().size(), 1u) << "no request without a presenting screen";
}

TEST_F(ClientHost, ABannerWhoseDelegateWentAwayAsksNothing) {
    auto delegate = std::make_shared<Delegate>();
    auto banner = BannerAdClient::requestBannerAdView(delegate);
    // This was the test's reference to the delegate, and the banner does not keep it alive, so the
    // postponed request finds nobody to ask for a publisher id.
    delegate.reset();
    RunLoop::main().drain();
    EXPECT_TRUE(ads().empty());
}

// Supplies the identity the client starts with. The start of the password is searched for in the
// recorded requests, so the two must be changed together.
struct PointsDelegate : OfferWallConnectDelegate {
    std::string appID() override { return "6f1c2a9e-3b4d-4e8f-9a10-7c2d5e6f8a01"; }
    std::string appPassword() override { return "b7e3d1f0-9c8a-4b6e-8d2f-1a3c5e7f9b02"; }
    std::string appVersion() override { return "1.0"; }
};

TEST_F(ClientHost, OfferWallStartsOnceAndPostsTheBalance) {
    EXPECT_EQ(OfferWallClient::requestOfferWallClient(), nullptr) << "not started yet";
    auto client = OfferWallClient::requestOfferWallClient(std::make_shared<PointsDelegate>());
    ASSERT_TRUE(client);
    EXPECT_EQ(OfferWallClient::requestOfferWallClient(), client);
    // Once started, the client stays the same; passing another delegate does not replace it.
    EXPECT_EQ(OfferWallClient::requestOfferWallClient(std::make_shared<PointsDelegate>()), client);

    std::vector<int> balances;
    // The balance travels as a shared int in the notification's object, so the cast here must
    // match the type that is posted.
    NotificationCenter::defaultCenter().addObserver(OfferWallPointsResponse, [&](const Notification& n) {
        balances.push_back(*std::static_pointer_cast<int>(n.object));
    });
    client->requestOfferWallPoints();
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !balances.empty(); }));
    EXPECT_EQ(balances, std::vector<int>{42});

    // A failed balance request posts the last known balance.
    pointsAnswer = "<error>bad signature</error>";
    // The host now answers with an error, and the 42 from the first answer must come again, so an
    // observer hears about every request made here.
    client->requestOfferWallPoints();
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return balances.size() == 2; }));
    EXPECT_EQ(balances[1], 42);

    // The goods are fetched on a separate path from the balance, so their arrival is waited for
    // before the list is read.
    client->waitForFetches();
    auto goods = client->offerWallOwnedGoods();
    ASSERT_EQ(goods.size(), 2u);
    EXPECT_EQ(goods[0].name, "Gold hat");
    EXPECT_EQ(goods[0].price, 2);
    EXPECT_EQ(goods[0].description, "Shiny");
    EXPECT_EQ(goods[1].itemID, "g2");

    std::lock_guard l(mutex);
    for (const auto& r : wallRequests)
        EXPECT_EQ(r.find("b7e3d1f0"), std::string::npos) << "the password never travels: " << r;
}

// The launch asks for the owned goods in the turn that starts the client.
TEST_F(ClientHost, OwnedGoodsAskedAsTheClientStartsAreWhatTheHostSays) {
    // Set before the client starts, so its goods fetch is still under way when the list is asked
    // for. No run loop turn lies between the two calls, so offerWallOwnedGoods() has to wait for
    // the answer itself or it would return an empty list.
    goodsDelay = std::chrono::milliseconds(300);
    auto client = OfferWallClient::requestOfferWallClient(std::make_shared<PointsDelegate>());
    ASSERT_TRUE(client);
    auto goods = client->offerWallOwnedGoods();
    ASSERT_EQ(goods.size(), 2u);
    EXPECT_EQ(goods[0].itemID, "g1");
    EXPECT_EQ(goods[1].name, "Silver cane");
}

TEST_F(ClientHost, OfferWallPanelSlidesInAndRemovesItselfWhenClosed) {
    auto client = OfferWallClient::requestOfferWallClient(std::make_shared<PointsDelegate>());
    // With the effect on, a panel slides over half a second; the setting is made before the panel
    // is created.
    client->setOfferWallTransitionEffect(1);
    auto panel = std::dynamic_pointer_cast<OfferWallPanel>(client->showOfferWall("me@example.com"));
    ASSERT_TRUE(panel);
    EXPECT_NE(panel->url().find("/offerwall/wall?"), std::string::npos);
    EXPECT_NE(panel->url().find("user=me%40example.com"), std::string::npos);

    auto window = Window::create();
    auto screen = View::initWithFrame({0, 0, 320, 460});
    window->addSubview(screen);
    // Joining a view 460 high places the panel one full height above it, at y = -460. It is
    // somewhere between at 0.25 seconds and rests at 0 after 0.5.
    screen->addSubview(panel);
    EXPECT_EQ(panel->frame().y, -460) << "starts above the top edge";
    RunLoop::main().advance(0.25);
    EXPECT_GT(panel->frame().y, -460);
    EXPECT_LT(panel->frame().y, 0);
    RunLoop::main().advance(0.25);
    EXPECT_EQ(panel->frame(), (Rect{0, 0, 320, 460}));

    // Closing runs the slide backwards, so the panel keeps its superview until the half second is
    // over.
    panel->close();
    EXPECT_EQ(panel->superview(), screen) << "still leaving";
    RunLoop::main().advance(0.5);
    EXPECT_EQ(panel->superview(), nullptr);

    // The page's own close link closes the panel instead of loading.
    auto again = std::static_pointer_cast<OfferWallPanel>(client->showOfferWall("me@example.com"));
    screen->addSubview(again);
    RunLoop::main().advance(0.5);
    // An ordinary page address is let through with true. The offerwall:close address returns
    // false, so nothing loads, and starts the closing slide instead.
    EXPECT_TRUE(again->webViewShouldStartLoadWithRequestNavigationType(
        again->webView(), URLRequest::requestWithURL(base + "/offerwall/complete?offer=1"), WebViewNavigationType::LinkClicked));
    EXPECT_FALSE(again->webViewShouldStartLoadWithRequestNavigationType(
        again->webView(), URLRequest::requestWithURL("offerwall:close"), WebViewNavigationType::LinkClicked));
    RunLoop::main().advance(0.5);
    EXPECT_EQ(again->superview(), nullptr);

    // Without the effect close() removes the panel within the call, which is why the clock is not
    // moved before the check.
    client->setOfferWallTransitionEffect(0);
    auto store = client->showOfferWallGoodsStore();
    screen->addSubview(store);
    std::static_pointer_cast<OfferWallPanel>(store)->close();
    EXPECT_EQ(store->superview(), nullptr) << "without the effect it goes at once";
}

}  // namespace
}  // namespace jc
