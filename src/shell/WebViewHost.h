// Lays the real web engines' Qt views over the model's web views on screen.
// A web view that something lies over (an alert, the keyboard, a busy
// indicator) is painted from its last picture instead, so the model's views
// stay on top as the model says.
#pragma once

namespace jc::shell {

class ScreenWidget;

class WebViewHost {
public:
    explicit WebViewHost(ScreenWidget& screen) : m_screen(screen) {}
    void sync();

private:
    ScreenWidget& m_screen;
};

}  // namespace jc::shell
