/*
 * Shows the outcome of one game, built once from values handed in beforehand. loadView reads
 * m_clicks and m_colorMode while it creates the labels, so later changes to either do not reach
 * the screen. The two actions differ in how far they go back: mainMenu returns to the bottom of
 * the navigation stack, playAgain only to the screen beneath.
 */
#include "screens/GameOver.h"

#include "clients/OfferWallClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace jc {

void GameOver::loadView() {
    // Comes first because the later steps add to and colour view().
    setView(View::initWithFrame(Screen::applicationFrame()));
    if (auto client = OfferWallClient::requestOfferWallClient())
        client->updateOfferWallOrientation(self());

    auto button = Button::buttonWithType(ButtonType::RoundedRect);
    button->setFrame({0, 0, 150, 30});
    button->setCenter({160, 100});
    // Flexible margins and width together spread a change in the parent's width over both sides
    // and the button itself.
    button->setAutoresizingMask(AutoresizingFlexibleLeftMargin | AutoresizingFlexibleWidth |
                                AutoresizingFlexibleRightMargin);
    button->setTitleForState(std::string("Main Menu"), ControlStateNormal);
    button->addTarget(std::weak_ptr<GameOver>(self()), &GameOver::mainMenu, ControlEventTouchUpInside, "mainMenu:");
    view()->addSubview(button);

    auto result = Label::initWithFrame({10, 10, 300, 40});
    result->setBackgroundColor(Color::clear());
    result->setText("You win with " + std::to_string(m_clicks) + " clicks");
    view()->addSubview(result);

    auto colorLabel = Label::initWithFrame({10, 50, 300, 40});
    colorLabel->setBackgroundColor(Color::clear());
    // The codes are those of Game::color. The background and the sentence are set together so that
    // they cannot disagree.
    switch (m_colorMode) {
    case 0:
        view()->setBackgroundColor(Color::white());
        colorLabel->setText("The Color is White");
        break;
    case 1:
        view()->setBackgroundColor(Color::yellow());
        colorLabel->setText("The Color is Yellow");
        break;
    case 2:
        view()->setBackgroundColor(Color::greenColor());
        colorLabel->setText("The Color is Green");
        break;
    // Another code leaves the background unset and the colour label without text; the label is
    // still added.
    default:
        break;
    }
    view()->addSubview(colorLabel);
    view()->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
}

// Nothing here observes the offer wall's menu and play-again events, so
// there is nothing to stop observing before leaving.
void GameOver::mainMenu(const std::shared_ptr<View>&) {
    if (auto nav = navigationController())
        nav->popToRootViewControllerAnimated(true);
}

void GameOver::playAgain(const std::shared_ptr<View>&) {
    // Game pushed this screen, so popping one level returns to it, with its count already back at
    // 0.
    if (auto nav = navigationController())
        nav->popViewControllerAnimated(true);
}

}  // namespace jc
