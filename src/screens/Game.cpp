/*
 * Runs a small click counter whose screen is built by loadView, with each button wired to a method
 * of this class. Clicks raise m_clicks and the colour buttons change m_color; both live here until
 * endGame copies them into a new GameOver screen and starts the count again. Layout is kept apart
 * from construction: loadView gives the controls tags and first positions, and
 * deviceDidRotateSelector later finds them by tag and moves them. The orientation observer lives
 * from viewWillAppear to viewWillDisappear, with the destructor as a last stop.
 */
#include "screens/Game.h"

#include <cstdio>

#include "clients/OfferWallClient.h"
#include "platform/core/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "screens/GameOver.h"

namespace jc {

namespace {
constexpr unsigned kFlexibleSize = AutoresizingFlexibleWidth | AutoresizingFlexibleHeight;

// Where one tagged control goes in each of the two layouts.
struct Placement {
    int tag;
    Rect landscape, portrait;
};
// The tags must match those given in loadView: 100 to 104 are the buttons and 105 is the colour
// hint. In landscape the colour buttons are 130 wide at x 20, 175 and 330, which leaves gaps of
// 25; in portrait they are 80 wide with gaps of 20. The click count and the top hint have no entry
// and stay where loadView puts them.
constexpr Placement kPlacements[] = {
    {100, {140, 85, 180, 30}, {100, 85, 120, 30}},   {101, {140, 145, 180, 30}, {100, 195, 120, 30}},
    {102, {20, 265, 130, 30}, {20, 335, 80, 30}},    {103, {175, 265, 130, 30}, {120, 335, 80, 30}},
    {104, {330, 265, 130, 30}, {220, 335, 80, 30}},  {105, {10, 210, 300, 40}, {10, 290, 300, 40}},
};
}  // namespace

// Covers a screen destroyed without viewWillDisappear, which would otherwise leave its handler
// registered.
Game::~Game() { stopObservingOrientation(); }

void Game::loadView() {
    log::debug("Game Session Started");
    if (auto client = OfferWallClient::requestOfferWallClient())
        client->updateOfferWallOrientation(self());
    m_contentView = View::initWithFrame(Screen::applicationFrame());
    m_contentView->setAutoresizingMask(kFlexibleSize);
    setView(m_contentView);
    // Must follow the assignment of m_contentView, because setColor paints only a view that
    // exists. It also sets the colour back to white whenever the view is built.
    setWhite(nullptr);

    auto addButton = [this](const std::string& title, int tag, Size size, Point center,
                            void (Game::*action)(const std::shared_ptr<View>&), const std::string& name) {
        auto button = Button::buttonWithType(ButtonType::RoundedRect);
        button->setFrame({0, 0, size.width, size.height});
        // The frame above sets only the size and the centre then moves it: 120 by 30 centred on
        // (160, 100) starts at (100, 85), the same as the portrait entry for tag 100.
        button->setCenter(center);
        button->setTag(tag);
        button->setTitleForState(title, ControlStateNormal);
        // The target is held weakly: the screen owns the view and the view its buttons, so a
        // strong reference back would form a cycle.
        button->addTarget(std::weak_ptr<Game>(self()), action, ControlEventTouchUpInside, name);
        m_contentView->addSubview(button);
    };
    addButton("Click Me", 100, {120, 30}, {160, 100}, &Game::clickMe, "clickMe:");
    addButton("End Game", 101, {120, 30}, {160, 210}, &Game::endGame, "endGame:");
    addButton("White", 102, {80, 30}, {60, 350}, &Game::setWhite, "setWhite:");
    addButton("Yellow", 103, {80, 30}, {160, 350}, &Game::setYellow, "setYellow:");
    addButton("Green", 104, {80, 30}, {260, 350}, &Game::setGreen, "setGreen:");

    m_lClicks = Label::initWithFrame({0, 0, 120, 30});
    m_lClicks->setCenter({160, 70});
    m_lClicks->setBackgroundColor(Color::clear());
    m_contentView->addSubview(m_lClicks);
    // Comes after the label is created, since setClickText does nothing without one. The count
    // shown is the current one, so a rebuilt view does not start at 0.
    setClickText();

    auto hint = Label::initWithFrame({10, 10, 300, 40});
    hint->setBackgroundColor(Color::clear());
    hint->setText("Click the button to increase your score");
    // The line is wider than its frame at the system size: it shrinks to fit.
    hint->setAdjustsFontSizeToFitWidth(true);
    hint->setMinimumFontSize(12);
    m_contentView->addSubview(hint);

    auto colorHint = Label::initWithFrame({10, 290, 300, 40});
    colorHint->setTag(105);
    colorHint->setBackgroundColor(Color::clear());
    colorHint->setText("Choose your game color");
    m_contentView->addSubview(colorHint);
}

void Game::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // Notifications arrive only on a change, so the layout for the present orientation is applied
    // by hand with a made-up one.
    deviceDidRotateSelector(Notification{kDeviceOrientationDidChangeNotification, nullptr, {}});
    // Drops an earlier registration first, so appearing twice in a row does not leave two
    // observers with only one token known.
    stopObservingOrientation();
    // The notification centre may outlive this screen; a weak reference keeps the handler from
    // prolonging its life and turns a late call into nothing.
    std::weak_ptr<Game> weak = self();
    m_orientationObserver = NotificationCenter::defaultCenter().addObserver(
        kDeviceOrientationDidChangeNotification, [weak](const Notification& n) {
            if (auto s = weak.lock())
                s->deviceDidRotateSelector(n);
        });
}

void Game::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    stopObservingOrientation();
}

void Game::stopObservingOrientation() {
    if (m_orientationObserver)
        NotificationCenter::defaultCenter().removeObserver(m_orientationObserver);
    // 0 means not observing, so further calls do nothing.
    m_orientationObserver = 0;
}

void Game::clickMe(const std::shared_ptr<View>&) {
    ++m_clicks;
    setClickText();
}

void Game::setClickText() {
    if (m_lClicks)
        m_lClicks->setText("Clicks: " + std::to_string(m_clicks));
}

void Game::setColor(int color) {
    // `color` indexes this table unchecked and must be 0, 1 or 2; the three setters below pass
    // just these.
    static const Color colors[] = {Color::white(), Color::yellow(), Color::greenColor()};
    m_color = color;
    if (m_contentView)
        m_contentView->setBackgroundColor(colors[color]);
}

void Game::setWhite(const std::shared_ptr<View>&) { setColor(0); }
void Game::setYellow(const std::shared_ptr<View>&) { setColor(1); }
void Game::setGreen(const std::shared_ptr<View>&) { setColor(2); }

void Game::endGame(const std::shared_ptr<View>&) {
    log::debug("Game Session Ended");
    auto result = GameOver::create();
    // Colour and count have to be handed over before result->view() is called, because loading
    // that view reads them once. The count is also copied before it is reset: after 7 clicks the
    // result gets 7 and this screen returns to 0.
    result->setColorMode(m_color);
    result->setClicks(m_clicks);
    m_clicks = 0;
    setClickText();
    result->view()->setAutoresizingMask(kFlexibleSize);
    if (auto nav = navigationController())
        nav->pushViewController(result, true);
}

void Game::deviceDidRotateSelector(const Notification&) {
    // Read from the application and not from the notification, which is why viewWillAppear can
    // pass an empty one.
    const InterfaceOrientation o = Application::shared().deviceOrientation();
    m_currentOrientation = static_cast<int>(o);
    const bool landscape = o == InterfaceOrientation::LandscapeLeft || o == InterfaceOrientation::LandscapeRight;
    const bool portrait = o == InterfaceOrientation::Portrait || o == InterfaceOrientation::PortraitUpsideDown;
    // An orientation that is neither upright nor sideways is recorded above, but the controls keep
    // their last layout.
    if ((!landscape && !portrait) || !m_contentView)
        return;
    for (const auto& p : kPlacements)
        if (auto v = m_contentView->viewWithTag(p.tag))
            v->setFrame(landscape ? p.landscape : p.portrait);
}

void Game::printFrame(const std::shared_ptr<View>& view) {
    if (!view)
        return;
    const Rect f = view->frame();
    char line[128];
    // snprintf cuts the text to the buffer, terminator included, whatever the numbers are.
    std::snprintf(line, sizeof line, "frame: (%g, %g, %g, %g)", f.x, f.y, f.width, f.height);
    log::debug(line);
}

}  // namespace jc
