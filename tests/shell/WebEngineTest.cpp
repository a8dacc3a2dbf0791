// The real web engine against the contract every engine obeys, and laid
// over the model's web view on screen.
#include <httplib.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QWidget>
#include <cmath>
#include <thread>

#include "ScreenFixture.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TestDriver.h"
#include "platform/web/WebEngineContract.h"
#include "shell/Presenter.h"
#include "shell/QtRunLoopBackend.h"
#include "shell/QtAudioEngine.h"
#include "shell/QtWebEngine.h"

namespace jc::shell::testing {
namespace {

// Turns Qt's event loop, where the engine's answers arrive, and the run loop.
bool spinUntil(const std::function<bool()>& condition, double seconds) {
    QElapsedTimer t;
    t.start();
    while (!condition() && t.elapsed() < seconds * 1000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        RunLoop::main().processPending();
    }
    return condition();
}

const bool registered = (registerWebEngineContract(
                             "Qt", [](WebEngineClient& client) { return std::make_unique<QtWebEngine>(client); },
                             spinUntil),
                         true);

class WebViewOnScreenTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        RunLoop::main().reset(std::make_shared<SteadyClock>());
        backend = std::make_unique<QtRunLoopBackend>();
        installEngines();
    }
    void TearDown() override {
        web.reset();
        ScreenFixture::TearDown();
        WebEngine::setFactory({});
        AudioEngine::setFactory({});
        backend.reset();
    }
    std::unique_ptr<QtRunLoopBackend> backend;
    contract::PageServer server;
    std::shared_ptr<WebView> web;
};

TEST_F(WebViewOnScreenTest, ThePageLiesOverTheModelsWebViewUntilAnAlertCoversIt) {
    auto& s = makeScreen(2.0);
    web = WebView::initWithFrame({0, 64, 320, 372});
    window->addSubview(web);
    auto recorder = std::make_shared<contract::Recorder>();
    web->setDelegate(recorder);
    s.modelChanged();
    // Nothing loaded yet: no engine view at all.
    EXPECT_TRUE(QtWebEngine::all().empty());

    web->loadRequest(URLRequest::requestWithURL(server.url("/page1")));
    ASSERT_TRUE(spinUntil([&] { return recorder->finished > 0; }, 20));
    s.modelChanged();
    auto* engine = dynamic_cast<QtWebEngine*>(&web->engine());
    ASSERT_TRUE(engine && engine->widget());
    QWidget* page = engine->widget();
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(page->geometry(), QRect(0, 128, 640, 744));
    EXPECT_EQ(page->parentWidget(), screen.get());
    // A screenshot shows the page itself (its text is ink on white).
    spinUntil([&] { return inkPixels(screen->render(1.0), QRect(0, 64, 320, 100), Qt::white) > 50; }, 5);
    EXPECT_GT(inkPixels(screen->render(1.0), QRect(0, 64, 320, 100), Qt::white), 50);

    // A busy indicator in front of the page: the page shows around it, not under it.
    auto spinner = View::initWithFrame({140, 160, 40, 40});
    spinner->setBackgroundColor({0.5, 0.5, 0.5, 1});
    window->addSubview(spinner);
    s.modelChanged();
    EXPECT_TRUE(page->isVisible());
    EXPECT_FALSE(page->mask().contains(QPoint(320, 360 - 128)));
    EXPECT_TRUE(page->mask().contains(QPoint(10, 10)));
    spinner->removeFromSuperview();
    s.modelChanged();
    EXPECT_TRUE(page->mask().isEmpty()) << "nothing in front: no mask";

    // An alert lies over the page: the Qt view gives way, the model's views show.
    auto alert = AlertView::initWithTitle("Error", "There was an error.", {}, "OK");
    alert->show();
    s.modelChanged();
    EXPECT_FALSE(page->isVisible());
    ASSERT_TRUE(driver::pressAlertButton("OK"));
    s.modelChanged();
    EXPECT_TRUE(page->isVisible());

    // Taken off the screen, it hides.
    web->removeFromSuperview();
    s.modelChanged();
    EXPECT_FALSE(page->isVisible());
}

TEST_F(WebViewOnScreenTest, APageWiderThanTheViewIsScaledToFitWhenTheViewAsks) {
    httplib::Server pages;
    pages.Get("/wide", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("<html><body style=\"margin:0\"><div style=\"width:960px;height:50px\">wide</div></body></html>",
                        "text/html");
    });
    pages.Get("/narrow", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("<html><body style=\"margin:0\"><p>narrow</p></body></html>", "text/html");
    });
    pages.set_keep_alive_max_count(1);
    int port = pages.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { pages.listen_after_bind(); });
    auto base = "http://127.0.0.1:" + std::to_string(port);

    auto& s = makeScreen(2.0);
    web = WebView::initWithFrame({0, 64, 320, 372});
    window->addSubview(web);
    auto recorder = std::make_shared<contract::Recorder>();
    web->setDelegate(recorder);
    auto zoomOf = [&] {
        s.modelChanged();
        auto* engine = dynamic_cast<QtWebEngine*>(&web->engine());
        return engine && engine->widget() ? engine->widget()->property("zoomFactor").toDouble() : 0.0;
    };
    auto load = [&](const std::string& path) {
        int before = recorder->finished;
        web->loadRequest(URLRequest::requestWithURL(base + path));
        return spinUntil([&] { return recorder->finished > before; }, 20);
    };

    // Without the flag a wide page keeps the screen's zoom (and scrolls sideways).
    ASSERT_TRUE(load("/wide"));
    spinUntil([&] { return false; }, 0.3);
    EXPECT_DOUBLE_EQ(zoomOf(), 2.0);

    // With it the whole 960 points show in the view's 320: a third of the zoom.
    web->setScalesPageToFit(true);
    ASSERT_TRUE(load("/wide"));
    EXPECT_TRUE(spinUntil([&] { return std::abs(zoomOf() - 2.0 / 3.0) < 0.01; }, 5)) << zoomOf();

    // A page that fits is shown at the screen's zoom again.
    ASSERT_TRUE(load("/narrow"));
    EXPECT_TRUE(spinUntil([&] { return std::abs(zoomOf() - 2.0) < 0.01; }, 5)) << zoomOf();

    web->removeFromSuperview();
    web.reset();
    pages.stop();
    serving.join();
}

}  // namespace
}  // namespace jc::shell::testing

#include "Audio.h"

namespace jc::shell::testing {
namespace {

TEST_F(WebViewOnScreenTest, AnMp3AddressPlaysThroughQtMultimediaUntilTheWebViewGoes) {
    httplib::Server audio;
    audio.Get("/sarchive/pizzamixup.mp3", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(sim::silentMp3(4.0), "audio/mpeg");
    });
    int port = audio.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { audio.listen_after_bind(); });

    makeScreen();
    size_t engines = QtWebEngine::all().size();
    web = WebView::initWithFrame({0, 0, 1, 1});
    window->addSubview(web);
    auto recorder = std::make_shared<contract::Recorder>();
    web->setDelegate(recorder);
    std::string url = "http://127.0.0.1:" + std::to_string(port) + "/sarchive/pizzamixup.mp3";
    web->loadRequest(URLRequest::requestWithURLCachePolicyTimeoutInterval(
        url, URLRequestCachePolicy::UseProtocolCachePolicy, 100));
    EXPECT_TRUE(
        spinUntil([&] { return QtAudioEngine::playingCount() == 1 && recorder->events.size() == 2; }, 20));
    ASSERT_TRUE(web->audioEngine());
    EXPECT_TRUE(web->audioEngine()->isPlaying());
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"start", "finish " + url}));
    // No page engine was made for audio.
    EXPECT_EQ(QtWebEngine::all().size(), engines);

    web->removeFromSuperview();
    web.reset();
    EXPECT_EQ(QtAudioEngine::playingCount(), 0);
    audio.stop();
    serving.join();
}

}  // namespace
}  // namespace jc::shell::testing
