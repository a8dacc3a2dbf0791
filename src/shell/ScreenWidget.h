// The phone screen: 320 x 480 points, the top 20 of them the status bar, at a
// whole or fractional scale of pixels per point. Paints the model's window
// and turns mouse, wheel and keys into the model's touches, scrolling and
// typing.
#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <map>
#include <vector>

#include "platform/ui/Geometry.h"
#include "shell/KeyboardPanel.h"

namespace jc {
class View;
class Window;
}

namespace jc::shell {

constexpr double kScreenWidth = 320;
constexpr double kScreenHeight = 480;
constexpr double kStatusBarHeight = 20;

class NativeTextEditor;
class WebViewHost;

class ScreenWidget : public QWidget {
    Q_OBJECT
public:
    explicit ScreenWidget(double scale = 1.0, QWidget* parent = nullptr);
    ~ScreenWidget() override;

    // What the screen shows, bottom first: the application's windows (the key
    // window, then the overlay with alerts and sheets when it shows one).
    std::vector<std::shared_ptr<Window>> windows() const;
    // The window that takes touches: the topmost one.
    std::shared_ptr<Window> touchWindow() const;
    double scale() const { return m_scale; }

    // Paints the screen into an image of scale * (320 x 480) pixels.
    QImage render(double scale = 1.0) const;

    // Called after each turn of the model's run loop and after input: repaint,
    // and keep the native text editor in step with the model.
    void modelChanged();

    // A press and release at a point of the screen, as a click would.
    void tapAt(Point point);

    // The on-screen keyboard shows while a text input of the key window is edited.
    bool keyboardShown() const;
    // A key of the on-screen keyboard pressed: types into the edited input.
    void pressKey(const KeyboardPanel::Key& key);
    const KeyboardPanel& keyboard() const { return m_keyboard; }

    Point toModel(QPointF widgetPoint) const;
    QPointF toWidget(Point modelPoint) const;

    bool hasPainted() const { return m_painted; }
    NativeTextEditor& editor() { return *m_editor; }

signals:
    void firstFramePainted();
    void framePainted();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    // Keys for an edited input without a native editor (a text view).
    void keyPressEvent(QKeyEvent*) override;

private:
    // A screenshot paints native views (web pages) into the picture; the
    // live screen leaves them lying over it.
    void paintScreen(QPainter& p, double now, bool* wantsFrame, const View* nativelyEdited,
                     const QImage* lastFrame, bool forScreenshot) const;
    void paintStatusBar(QPainter& p) const;
    void scheduleStatusBarTick();

    void afterInput();

    double m_scale;
    std::weak_ptr<Window> m_touching;
    NativeTextEditor* m_editor;
    KeyboardPanel m_keyboard;
    std::unique_ptr<WebViewHost> m_webViews;
    // The frame shown last, and the pictures transitions started from.
    QImage m_frame;
    mutable std::map<const View*, QImage> m_transitionPictures;
    QTimer m_animationTimer;
    QTimer m_clockTimer;
    bool m_painted = false;
};

}  // namespace jc::shell
