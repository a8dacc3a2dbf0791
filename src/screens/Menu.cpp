/*
 * Builds a two-button menu in code and lays the views that OfferWallClient returns over it.
 * viewDidLoad makes the root view, the game controller and the buttons, which call showOffers and
 * showVGGoods. The client is asked for at each use, and nothing happens when there is none.
 * newGame pushes the game, but neither button leads to it.
 */
#include "screens/Menu.h"

#include "clients/OfferWallClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "screens/Game.h"

namespace jc {

namespace {
constexpr unsigned kFlexibleSize = AutoresizingFlexibleWidth | AutoresizingFlexibleHeight;
constexpr unsigned kFlexibleAcross =
    AutoresizingFlexibleLeftMargin | AutoresizingFlexibleWidth | AutoresizingFlexibleRightMargin;
}  // namespace

void Menu::viewDidLoad() {
    ViewController::viewDidLoad();
    // loadView is overridden to do nothing, so the root view is made here, before anything is
    // added to it.
    setView(View::initWithFrame(Screen::applicationFrame()));
    view()->setBackgroundColor(Color::white());
    m_gameViewController = Game::create();
    m_gameViewController->view()->setAutoresizingMask(kFlexibleSize);

    auto addButton = [this](const std::string& title, Point center, void (Menu::*action)(const std::shared_ptr<View>&),
                            const std::string& name) {
        auto button = Button::buttonWithType(ButtonType::RoundedRect);
        button->setFrame({0, 0, 120, 30});
        // Moves the frame set at the origin: centred on 160,160, the 120 by 30 button covers x 100
        // to 220 and y 145 to 175.
        button->setCenter(center);
        button->setAutoresizingMask(kFlexibleAcross);
        button->setTitleForState(title, ControlStateNormal);
        // A weak target, since the menu owns the view that holds the button and a strong one would
        // form a cycle.
        button->addTarget(std::weak_ptr<Menu>(self()), action, ControlEventTouchUpInside, name);
        view()->addSubview(button);
    };
    addButton("Show Offers", {160, 160}, &Menu::showOffers, "showOffers:");
    addButton("Virtual Goods", {160, 200}, &Menu::showVGGoods, "showVGGoods:");
    view()->setAutoresizingMask(kFlexibleSize);
    view()->setBackgroundColor(Color::white());
}

void Menu::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    if (auto client = OfferWallClient::requestOfferWallClient())
        client->enableOfferWallOrientation(self());
}

// Pushes the same Game object each time, so its state carries over from one visit to the next.
void Menu::newGame(const std::shared_ptr<View>&) {
    if (auto nav = navigationController(); nav && m_gameViewController)
        nav->pushViewController(m_gameViewController, true);
}

void Menu::showOffers(const std::shared_ptr<View>&) {
    if (auto client = OfferWallClient::requestOfferWallClient())
        if (auto wall = client->showOfferWall("UserID"))
            view()->addSubview(wall);
}

void Menu::showVGGoods(const std::shared_ptr<View>&) {
    if (auto client = OfferWallClient::requestOfferWallClient())
        if (auto store = client->showOfferWallGoodsStore())
            view()->addSubview(store);
}

}  // namespace jc
