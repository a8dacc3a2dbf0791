/*
 * Draws the application's windows into an image, shows that image, and feeds input back into the
 * windows. Input handlers act on the model and then call modelChanged(), which brings the native
 * editor and the web views in step and schedules a repaint. Changes made elsewhere arrive at the
 * same place through the change listener, queued to the widget's thread. Each paint keeps its
 * frame for later transitions and starts a timer if something is still moving. Positions are in
 * points for the model and are multiplied by m_scale for the widget.
 */
#include "shell/ScreenWidget.h"

#include <QDateTime>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>

#include "platform/core/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"
#include "platform/ui/Image.h"
#include "platform/ui/Window.h"
#include "shell/NativeTextEditor.h"
#include "shell/QtWebEngine.h"
#include "shell/WebViewHost.h"
#include "shell/TextPainter.h"
#include "shell/ViewPainter.h"

namespace jc::shell {

ScreenWidget::ScreenWidget(double scale, QWidget* parent) : QWidget(parent), m_scale(scale) {
    // Rounded to whole pixels for fractional scales: 1.5 gives 480 x 720.
    setFixedSize(int(std::lround(kScreenWidth * scale)), int(std::lround(kScreenHeight * scale)));
    // Qt skips erasing the background, which is right only as long as paintEvent() covers the
    // whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    // Spinners step 12 times a second and animations want smooth frames;
    // nothing else paints without a change of the model.
    m_animationTimer.setSingleShot(true);
    connect(&m_animationTimer, &QTimer::timeout, this, &ScreenWidget::modelChanged);
    m_clockTimer.setSingleShot(true);
    connect(&m_clockTimer, &QTimer::timeout, this, [this] {
        // Only the strip of the status bar is repainted. The height is rounded up so that a
        // fractional scale leaves no stale row: 20 points at 1.33 are 26.6 pixels, so 27 are
        // updated.
        update(QRect(0, 0, width(), int(std::ceil(kStatusBarHeight * m_scale))));
        scheduleStatusBarTick();
    });
    scheduleStatusBarTick();
    m_editor = new NativeTextEditor(*this);
    m_webViews = std::make_unique<WebViewHost>(*this);
    QtWebEngine::setHostWidget(this);
    // The model reports its first change after each paint, from whichever
    // thread made it; the repaint is queued to this one.
    ui::setChangeListener(
        [this] { QMetaObject::invokeMethod(this, &ScreenWidget::modelChanged, Qt::QueuedConnection); });
}

// Both registrations live outside the widget and refer to it. They must be taken back here, or a
// later change of the model or a later page would use a widget that is gone.
ScreenWidget::~ScreenWidget() {
    ui::setChangeListener({});
    QtWebEngine::setHostWidget(nullptr);
}

std::vector<std::shared_ptr<Window>> ScreenWidget::windows() const { return Application::shared().windows(); }

// Searches from the end because windows() lists the bottom window first. Null and hidden entries
// are passed over, and the result is null when nothing is left.
std::shared_ptr<Window> ScreenWidget::touchWindow() const {
    auto all = windows();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (*it && !(*it)->isHidden())
            return *it;
    return nullptr;
}

// Safe to call often: update() only schedules a paint, and Qt merges several requests into one.
void ScreenWidget::modelChanged() {
    m_editor->sync();
    m_webViews->sync();
    update();
}

Point ScreenWidget::toModel(QPointF pt) const { return {pt.x() / m_scale, pt.y() / m_scale}; }

QPointF ScreenWidget::toWidget(Point pt) const { return {pt.x * m_scale, pt.y * m_scale}; }

void ScreenWidget::scheduleStatusBarTick() {
    // Wake once a minute, on the minute, for the clock in the status bar.
    auto now = QDateTime::currentDateTime();
    int msIntoMinute = now.time().second() * 1000 + now.time().msec();
    // At 42.300 s into the minute this waits 60000 - 42300 + 5 = 17705 ms. The extra 5 ms put the
    // wake-up just past the minute, so the new time is read. The timer is single shot and is
    // started again by its own handler.
    m_clockTimer.start(60000 - msIntoMinute + 5);
}

void ScreenWidget::paintEvent(QPaintEvent*) {
    // Comes before the painting, so that a change made while the frame is being built is not wiped
    // out along with those the frame already shows.
    ui::clearDirty();
    bool wantsFrame = false;
    // Held until the end of the paint, since paintScreen() is given only a raw pointer.
    auto edited = m_editor->field();
    // Painted into an image first: a transition starts from the frame before it.
    QImage last = m_frame;
    // At the display's own pixel density, so a high-density screen stays sharp.
    double dpr = devicePixelRatioF();
    // With a pixel ratio of 2 and a scale of 1 the image has 640 x 960 pixels, while the painter
    // below still works in 320 x 480 widget units.
    QImage frame(size() * dpr, QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(dpr);
    {
        QPainter p(&frame);
        p.scale(m_scale, m_scale);
        paintScreen(p, RunLoop::main().now(), &wantsFrame, edited.get(), &last, false);
    }
    m_frame = frame;
    QPainter(this).drawImage(0, 0, m_frame);
    // Running animations ask for the next frame after 16 ms, about 60 a second. Spinners alone ask
    // for one after 83 ms, and a timer already running is left alone so that other repaints do not
    // push that step back.
    if (View::runningAnimationCount() > 0) {
        m_animationTimer.start(16);
    } else if (wantsFrame && !m_animationTimer.isActive()) {
        m_animationTimer.start(1000 / 12);
    }
    if (!m_painted) {
        m_painted = true;
        emit firstFramePainted();
    }
    emit framePainted();
}

// Takes a picture without touching m_frame, so transitions on the live screen keep their starting
// frame. No field is passed as natively edited, because the editor's widget is not part of this
// image.
QImage ScreenWidget::render(double scale) const {
    QImage img(int(std::lround(kScreenWidth * scale)), int(std::lround(kScreenHeight * scale)),
               QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::black);
    QPainter p(&img);
    p.scale(scale, scale);
    bool wantsFrame = false;
    paintScreen(p, RunLoop::main().now(), &wantsFrame, nullptr, &m_frame, true);
    p.end();
    return img;
}

void ScreenWidget::paintScreen(QPainter& p, double now, bool* wantsFrame, const View* nativelyEdited,
                               const QImage* lastFrame, bool forScreenshot) const {
    p.fillRect(QRectF(0, 0, kScreenWidth, kScreenHeight), Qt::black);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    ViewPainter painter(now);
    painter.setNativelyEdited(nativelyEdited);
    painter.setForScreenshot(forScreenshot);
    // Pictures of transitions that ended are dropped.
    if (View::runningAnimationCount() == 0)
        m_transitionPictures.clear();
    // Pixels per point of the last frame, not of the target. The frame was painted at m_scale
    // times the display's ratio, so scale 2 at ratio 1.5 gives 3, also when render() draws at
    // another scale.
    double pixels = m_scale * (lastFrame && !lastFrame->isNull() ? lastFrame->devicePixelRatio() : 1.0);
    painter.setTransitionPictures({lastFrame, pixels, &m_transitionPictures});
    auto key = Application::shared().keyWindow();
    auto shown = windows();
    if (shown.empty()) {
        // Before the application shows a window: the launch image.
        // Decoded by the model's image loader: Qt's own would look through
        // its image plugins first, which a first frame need not wait for.
        static const QImage launch = ViewPainter::qimage(Image::imageNamed("Default.png"));
        if (!launch.isNull())
            p.drawImage(QRectF(0, kStatusBarHeight, kScreenWidth, kScreenHeight - kStatusBarHeight), launch);
    }
    for (const auto& w : shown) {
        if (!w)
            continue;
        // Layout is brought up to date before each window is painted, so a change since the last
        // frame shows at its new place.
        w->layoutTree();
        p.save();
        p.setClipRect(QRectF(0, 0, kScreenWidth, kScreenHeight));
        painter.paint(p, *w);
        p.restore();
        // The keyboard lies over the screens, under alerts and sheets.
        if (w == key && keyboardShown()) {
            Rect kf = Window::keyboardFrame();
            p.save();
            p.translate(kf.x, kf.y);
            m_keyboard.paint(p, key->keyboardType(), key->returnKeyType());
            p.restore();
        }
    }
    *wantsFrame = painter.wantsAnotherFrame();
    // Painted last, so it lies over every window, alerts included.
    if (!Application::shared().isStatusBarHidden())
        paintStatusBar(p);
}

void ScreenWidget::paintStatusBar(QPainter& p) const {
    p.save();
    QRectF bar(0, 0, kScreenWidth, kStatusBarHeight);
    QLinearGradient g(bar.topLeft(), bar.bottomLeft());
    g.setColorAt(0, QColor(70, 70, 70));
    g.setColorAt(1, QColor(20, 20, 20));
    p.fillRect(bar, g);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // Signal strength.
    for (int i = 0; i < 5; ++i) {
        // The bars are 3, 5, 7, 9 and 11 points high, and each starts at 14 - h so that they share
        // a bottom edge at 14.
        double h = 3 + i * 2;
        p.drawRect(QRectF(5 + i * 4, 14 - h, 3, h));
    }
    if (Application::shared().isNetworkActivityIndicatorVisible()) {
        // The small network spinner beside the signal, drawn still.
        p.setPen(QPen(Qt::white, 1.5));
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree: the arc starts at 30 degrees and spans
        // 300, leaving a gap of 60.
        p.drawArc(QRectF(30, 5, 10, 10), 30 * 16, 300 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
    }
    text_painter::drawCentered(p, Font::boldSystemFontOfSize(12), bar,
                               QDateTime::currentDateTime().toString("h:mm AP").toStdString(), Qt::white);
    // Battery.
    p.setPen(Qt::white);
    QRectF battery(kScreenWidth - 31, 6, 22, 9);
    p.setBrush(Qt::NoBrush);
    p.drawRect(battery);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // The battery's right edge is at 320 - 31 + 22 = 311, so its tip starts one point further, at
    // 312.
    p.drawRect(QRectF(battery.right() + 1, 8.5, 2, 4));
    p.drawRect(battery.adjusted(2, 2, -2, -2));
    p.restore();
}

// Goes straight to the topmost window, without the keyboard test of mousePressEvent(). The window
// is held across both calls, so the release reaches the one that was pressed even if the press
// hides it.
void ScreenWidget::tapAt(Point point) {
    if (auto w = touchWindow()) {
        w->touchDown(point);
        w->touchUp(point);
    }
    afterInput();
}

bool ScreenWidget::keyboardShown() const {
    auto key = Application::shared().keyWindow();
    if (!key || key->isHidden() || !key->isKeyboardVisible())
        return false;
    auto responder = key->firstResponder();
    return responder && responder->isVisibleOnScreen();
}

// Types only into a text field or a text view. The casts give null for a missing responder or one
// of another type, and then nothing is typed, but the panel still handles the key. Return differs
// between the two: a field gets pressReturn(), a text view a line break.
void ScreenWidget::pressKey(const KeyboardPanel::Key& k) {
    auto key = Application::shared().keyWindow();
    auto responder = key ? key->firstResponder() : nullptr;
    using Key = KeyboardPanel::Key;
    if (auto field = std::dynamic_pointer_cast<TextField>(responder)) {
        if (k.kind == Key::Character || k.kind == Key::Space)
            field->insertText(k.text);
        else if (k.kind == Key::Backspace)
            field->deleteBackward();
        else if (k.kind == Key::Return)
            field->pressReturn();
    } else if (auto text = std::dynamic_pointer_cast<TextView>(responder)) {
        if (k.kind == Key::Character || k.kind == Key::Space)
            text->insertText(k.text);
        else if (k.kind == Key::Backspace)
            text->deleteBackward();
        else if (k.kind == Key::Return)
            text->insertText("\n");
    }
    m_keyboard.apply(k);
    afterInput();
}

void ScreenWidget::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton)
        return;
    auto w = touchWindow();
    Point at = toModel(e->position());
    // The keyboard takes the press only while its window is also the topmost one; with an alert
    // above it, the alert gets the touch.
    if (w && w == Application::shared().keyWindow() && keyboardShown() && Window::keyboardFrame().contains(at)) {
        Rect kf = Window::keyboardFrame();
        // Forgets any earlier touch, so the move and release that follow a key press reach no
        // window.
        m_touching.reset();
        if (auto k = m_keyboard.keyAt(w->keyboardType(), QPointF(at.x - kf.x, at.y - kf.y)))
            pressKey(*k);
        return;
    }
    // Moves and the release go to the window where the press began, even if another one comes up
    // meanwhile. The pointer is weak, so a window that is destroyed in between just stops getting
    // them.
    m_touching = w;
    if (w)
        w->touchDown(toModel(e->position()));
    afterInput();
}

void ScreenWidget::mouseMoveEvent(QMouseEvent* e) {
    // For a move, Qt reports no single button, so the set of held buttons is tested instead.
    if (!(e->buttons() & Qt::LeftButton))
        return;
    if (auto w = m_touching.lock())
        w->touchMoved(toModel(e->position()));
    afterInput();
}

void ScreenWidget::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton)
        return;
    if (auto w = m_touching.lock())
        w->touchUp(toModel(e->position()));
    m_touching.reset();
    afterInput();
}

// One notch has an angle of 120 and becomes 40 points; pixel deltas from a touchpad are divided by
// the scale instead. Starting at the view under the pointer and going up through its parents, the
// first that can scroll takes the whole movement. The sign is turned, so a notch of -120 calls
// dragBy() with 40 points downwards.
void ScreenWidget::wheelEvent(QWheelEvent* e) {
    auto w = touchWindow();
    if (!w)
        return;
    // A wheel notch scrolls like a short drag of the finger.
    QPointF delta = e->pixelDelta().isNull() ? QPointF(e->angleDelta()) / 120.0 * 40.0
                                             : QPointF(e->pixelDelta()) / m_scale;
    Point at = toModel(e->position());
    for (auto v = w->hitTest(at); v; v = v->superview()) {
        if (v->canScrollOnDrag()) {
            v->dragBy(-delta.x(), -delta.y());
            v->endDrag();
            break;
        }
    }
    e->accept();
    afterInput();
}

// Types only into a text view that is being edited in the topmost window. Other cases, and keys
// whose text does not start with a printable character, such as Escape, go to the base class so
// that the parent widget can use them.
void ScreenWidget::keyPressEvent(QKeyEvent* e) {
    auto key = Application::shared().keyWindow();
    auto text = key ? std::dynamic_pointer_cast<TextView>(key->firstResponder()) : nullptr;
    if (!text || !text->isEditing() || touchWindow() != key) {
        QWidget::keyPressEvent(e);
        return;
    }
    if (e->key() == Qt::Key_Backspace)
        text->deleteBackward();
    else if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        text->insertText("\n");
    else if (!e->text().isEmpty() && e->text().at(0).isPrint())
        text->insertText(e->text().toStdString());
    else {
        QWidget::keyPressEvent(e);
        return;
    }
    afterInput();
}

void ScreenWidget::afterInput() { modelChanged(); }

}  // namespace jc::shell
