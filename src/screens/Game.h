// The click game: counts clicks on one button in a chosen background colour
// and hands the count and colour to a new result screen at "End Game". Its
// controls follow the device orientation while it is shown. Built in code.
#pragma once

#include <memory>

#include "platform/core/NotificationCenter.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

namespace jc {

class Game : public ViewController {
public:
    static std::shared_ptr<Game> create() { return ViewController::make<Game>(); }
    ~Game() override;
    std::string className() const override { return "Game"; }

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation) override { return true; }

    void clickMe(const std::shared_ptr<View>& sender);
    void endGame(const std::shared_ptr<View>& sender);
    void setWhite(const std::shared_ptr<View>& sender);
    void setYellow(const std::shared_ptr<View>& sender);
    void setGreen(const std::shared_ptr<View>& sender);
    void setClickText();
    void deviceDidRotateSelector(const Notification& notification);
    static void printFrame(const std::shared_ptr<View>& view);

    int clicks() const { return m_clicks; }
    // 0 white, 1 yellow, 2 green.
    int color() const { return m_color; }
    const std::shared_ptr<Label>& lClicks() const { return m_lClicks; }
    const std::shared_ptr<View>& contentView() const { return m_contentView; }
    int currentOrientation() const { return m_currentOrientation; }
    bool isObservingOrientation() const { return m_orientationObserver != 0; }

protected:
    friend class ViewController;
    Game() = default;

private:
    std::shared_ptr<Game> self() { return std::static_pointer_cast<Game>(shared_from_this()); }
    void setColor(int color);
    void stopObservingOrientation();

    int m_clicks = 0;
    int m_color = 0;
    std::shared_ptr<Label> m_lClicks;
    std::shared_ptr<View> m_contentView;
    int m_currentOrientation = 0;
    NotificationCenter::Token m_orientationObserver = 0;
};

}  // namespace jc
