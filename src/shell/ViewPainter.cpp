#include "shell/ViewPainter.h"

#include <QDir>
#include <QFontDatabase>
#include <QStringList>
#include <cmath>

#include "platform/core/Files.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/View.h"

namespace jc::shell {

QColor toQColor(const Color& c) {
    auto clamp = [](double v) { return std::clamp(v, 0.0, 1.0); };
    return QColor::fromRgbF(float(clamp(c.red)), float(clamp(c.green)), float(clamp(c.blue)), float(clamp(c.alpha)));
}

QRectF toQRect(const Rect& r) { return QRectF(r.x, r.y, r.width, r.height); }

namespace {

struct BundledFonts {
    QString regular;
    QString bold;
};

const BundledFonts& bundledFonts() {
    static const BundledFonts fonts = [] {
        BundledFonts f;
        QDir dir(QString::fromStdString(files::join(files::resourcesDir(), "fonts")));
        const auto entries = dir.entryList(QStringList{"*.ttf", "*.otf"}, QDir::Files, QDir::Name);
        for (const auto& name : entries) {
            int id = QFontDatabase::addApplicationFont(dir.filePath(name));
            if (id < 0)
                continue;
            auto families = QFontDatabase::applicationFontFamilies(id);
            if (families.isEmpty())
                continue;
            bool isBold = name.contains("Bold", Qt::CaseInsensitive);
            if (isBold && f.bold.isEmpty())
                f.bold = families.first();
            else if (!isBold && f.regular.isEmpty())
                f.regular = families.first();
        }
        if (f.bold.isEmpty())
            f.bold = f.regular;
        return f;
    }();
    return fonts;
}

}  // namespace

QFont ViewPainter::font(double pointSize, bool bold) {
    const auto& fonts = bundledFonts();
    QFont f(bold ? fonts.bold : fonts.regular);
    // The model measures in points on a 1:1 pixel grid; the painter's scale
    // takes care of the screen's pixels.
    f.setPixelSize(std::max(1, int(std::lround(pointSize))));
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

void ViewPainter::paint(QPainter& p, const View& view) {
    if (view.isHidden() || view.alpha() <= 0.0)
        return;
    p.save();
    Rect f = view.frame();
    p.translate(f.x, f.y);
    p.setOpacity(p.opacity() * std::min(1.0, view.alpha()));
    QRectF bounds(0, 0, f.width, f.height);
    if (view.clipsToBounds())
        p.setClipRect(bounds, Qt::IntersectClip);
    if (view.backgroundColor().alpha > 0)
        p.fillRect(bounds, toQColor(view.backgroundColor()));
    paintContent(p, view);
    // A scroll view's content offset shifts where its subviews appear.
    Rect b = view.bounds();
    p.translate(-b.x, -b.y);
    for (const auto& sub : view.subviews())
        if (sub)
            paint(p, *sub);
    p.restore();
}

void ViewPainter::paintContent(QPainter& p, const View& view) {
    if (auto* ai = dynamic_cast<const ActivityIndicatorView*>(&view)) {
        paintActivityIndicator(p, *ai);
        return;
    }
}

void ViewPainter::paintActivityIndicator(QPainter& p, const View& view) {
    const auto& ai = static_cast<const ActivityIndicatorView&>(view);
    if (!ai.isAnimating())
        return;  // a stopped indicator hides itself
    m_wantsFrame = true;
    Rect f = view.frame();
    double side = std::min(f.width, f.height);
    bool large = ai.activityIndicatorViewStyle() == ActivityIndicatorStyle::WhiteLarge;
    double wheel = std::min(side, large ? 37.0 : 20.0);
    QColor base = ai.activityIndicatorViewStyle() == ActivityIndicatorStyle::Gray ? QColor(100, 100, 100)
                                                                                   : QColor(255, 255, 255);
    const int spokes = 12;
    int step = int(std::floor(m_now * spokes)) % spokes;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(f.width / 2, f.height / 2);
    QPen pen(base);
    pen.setCapStyle(Qt::RoundCap);
    pen.setWidthF(std::max(2.0, wheel / 9));
    for (int i = 0; i < spokes; ++i) {
        // The leading spoke is full, those behind it fade.
        int age = (step - i + spokes) % spokes;
        QColor c = base;
        c.setAlphaF(float(1.0 - 0.75 * age / (spokes - 1)));
        pen.setColor(c);
        p.setPen(pen);
        p.save();
        p.rotate(i * 360.0 / spokes);
        p.drawLine(QPointF(0, -wheel * 0.25), QPointF(0, -wheel * 0.48));
        p.restore();
    }
    p.restore();
}

}  // namespace jc::shell
