// Paints the UI model's view tree with QPainter: each view at its frame, in
// its superview's coordinates, with its alpha and clipping, then its subviews
// on top in order. Reads the model only.
#pragma once

#include <QColor>
#include <QFont>
#include <QPainter>
#include <memory>

#include "platform/ui/Geometry.h"

namespace jc {
class View;
}

namespace jc::shell {

QColor toQColor(const Color& c);
QRectF toQRect(const Rect& r);

class ViewPainter {
public:
    // `now` is the run loop clock, for anything that moves by time (spinners).
    explicit ViewPainter(double now) : m_now(now) {}

    void paint(QPainter& p, const View& view);

    // True when something painted moves by itself (a spinning busy indicator),
    // so the caller paints again soon.
    bool wantsAnotherFrame() const { return m_wantsFrame; }

    // The bundled font of the model's text measurement, at a pixel size.
    static QFont font(double pointSize, bool bold = false);

private:
    void paintContent(QPainter& p, const View& view);
    void paintActivityIndicator(QPainter& p, const View& view);

    double m_now;
    bool m_wantsFrame = false;
};

}  // namespace jc::shell
