// The click game's menu: shows the offer wall and the virtual-goods store of
// the offer-wall client, and holds the game it would push. Built in code;
// nothing in the program creates one.
#pragma once

#include <memory>

#include "platform/ui/ViewController.h"

namespace jc {

class Game;

class Menu : public ViewController {
public:
    static std::shared_ptr<Menu> create() { return ViewController::make<Menu>(); }
    std::string className() const override { return "Menu"; }

    void loadView() override {}
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation) override { return true; }

    void newGame(const std::shared_ptr<View>& sender);
    void showOffers(const std::shared_ptr<View>& sender);
    void showVGGoods(const std::shared_ptr<View>& sender);

    const std::shared_ptr<Game>& gameViewController() const { return m_gameViewController; }

protected:
    friend class ViewController;
    Menu() = default;

private:
    std::shared_ptr<Menu> self() { return std::static_pointer_cast<Menu>(shared_from_this()); }

    std::shared_ptr<Game> m_gameViewController;
};

}  // namespace jc
