// The click game's result: the count and the colour of the game just ended,
// with a way back to the menu. Built in code; `Game` pushes it.
#pragma once

#include <memory>

#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

namespace jc {

class GameOver : public ViewController {
public:
    static std::shared_ptr<GameOver> create() { return ViewController::make<GameOver>(); }
    std::string className() const override { return "GameOver"; }

    void loadView() override;
    bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation) override { return true; }

    // Set before the view loads.
    void setClicks(int clicks) { m_clicks = clicks; }
    void setColorMode(int mode) { m_colorMode = mode; }
    int clicks() const { return m_clicks; }
    int colorMode() const { return m_colorMode; }

    void mainMenu(const std::shared_ptr<View>& sender);
    void playAgain(const std::shared_ptr<View>& sender);

protected:
    friend class ViewController;
    GameOver() = default;

private:
    std::shared_ptr<GameOver> self() { return std::static_pointer_cast<GameOver>(shared_from_this()); }

    int m_clicks = 0;
    int m_colorMode = 0;
};

}  // namespace jc
