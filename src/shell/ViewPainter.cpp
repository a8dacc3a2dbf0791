/*
 * Draws a tree of model views with a QPainter. A view is entered through paint, which moves the
 * painter to the view's frame and multiplies in its opacity; paintBody then lays down background,
 * content, subviews and overlay in that order, and the subviews come back through paint. The look
 * of a view is picked by its dynamic type, and for alerts and sheets by its place in the tree.
 * Positions, fonts and text widths come from the model, so drawing follows the layout the model
 * measured. Registered font families and converted images are kept in static maps without a lock,
 * so painting must stay on one thread.
 */
#include "shell/ViewPainter.h"

#include <QFontDatabase>
#include <QPainterPath>
#include <QWidget>
#include <cmath>
#include <map>
#include <unordered_map>

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/web/WebView.h"
#include "shell/QtWebEngine.h"
#include "shell/TextPainter.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

namespace jc::shell {

// Components are held to 0..1 before they reach QColor::fromRgbF, which does not take values
// outside that range as ordinary colours. A red of 1.2 becomes 1.0 and an alpha of -0.1 becomes 0.
QColor toQColor(const Color& c) {
    auto clamp = [](double v) { return std::clamp(v, 0.0, 1.0); };
    return QColor::fromRgbF(float(clamp(c.red)), float(clamp(c.green)), float(clamp(c.blue)), float(clamp(c.alpha)));
}

QRectF toQRect(const Rect& r) { return QRectF(r.x, r.y, r.width, r.height); }

namespace {

// Qt family names of the model's font files, registered on first use.
QString familyOfFile(const std::string& path) {
    static std::map<std::string, QString> families;
    auto it = families.find(path);
    if (it != families.end())
        return it->second;
    QString family;
    int id = QFontDatabase::addApplicationFont(QString::fromStdString(path));
    if (id >= 0) {
        auto names = QFontDatabase::applicationFontFamilies(id);
        if (!names.isEmpty())
            family = names.first();
    }
    // A file that could not be registered is stored as well, with an empty family name, so it is
    // tried once and not again for each font. Qt then picks a family by itself.
    families[path] = family;
    return family;
}

// The cache is keyed by the image's address, and an address can be used again after an image is
// freed. The weak pointer tells the two cases apart: once it has expired, the entry no longer
// counts. It also keeps the cache from holding model images alive.
struct CachedImage {
    std::weak_ptr<Image> source;
    QImage image;
};

}  // namespace

QFont ViewPainter::font(double pointSize, bool bold) {
    return font(bold ? Font::boldSystemFontOfSize(pointSize) : Font::systemFontOfSize(pointSize));
}

// The text painter uses this font for characters the model's font file lacks. The size is rounded
// to whole pixels and kept at 1 or more, since setPixelSize needs a positive number: 12.4 gives
// 12, 12.5 gives 13 and 0.3 gives 1.
QFont ViewPainter::font(const Font& model) {
    QFont f(familyOfFile(model.filePath()));
    // The model measures in points on a grid of one pixel per point; the
    // painter's scale takes care of the screen's pixels.
    f.setPixelSize(std::max(1, int(std::lround(model.pointSize))));
    f.setBold(model.bold);
    // FreeType glyphs in the text painter are loaded without hinting too, so fallback characters
    // keep the same unhinted look beside them.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

// A missing or empty image gives a null QImage, which drawImage takes as nothing to draw.
QImage ViewPainter::qimage(const std::shared_ptr<Image>& image) {
    if (!image || image->pixelWidth() <= 0 || image->pixelHeight() <= 0)
        return {};
    // Images are immutable, so one conversion per image object serves every frame.
    static std::unordered_map<const Image*, CachedImage> cache;
    auto it = cache.find(image.get());
    if (it != cache.end() && !it->second.source.expired())
        return it->second.image;
    // The 256 is a point at which to tidy up, not a limit: only entries whose image is gone are
    // removed, and the map may stay larger while more images are alive.
    if (cache.size() > 256)
        std::erase_if(cache, [](const auto& e) { return e.second.source.expired(); });
    // Premultiplied here, in one pass; an opaque image is kept without alpha,
    // so drawing it is a plain copy.
    const int w = image->pixelWidth(), h = image->pixelHeight();
    const uint8_t* px = image->rgba().data();
    // Looks at the alpha bytes alone, at offsets 3, 7, 11 and so on, and stops at the first one
    // below 255.
    bool opaque = true;
    for (size_t i = 3; i < image->rgba().size() && opaque; i += 4)
        opaque = px[i] == 255;
    QImage owned(w, h, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(owned.scanLine(y));
        // The source pointer runs on from row to row, so the model's pixels must be packed as RGBA
        // with no padding at the row ends; the destination row is fetched afresh through scanLine.
        for (int x = 0; x < w; ++x, px += 4) {
            int a = px[3];
            // Adding 127 rounds the division to the nearest value: 201 at alpha 128 gives 25855 /
            // 255 = 101, where plain division would give 100. A channel cannot come out above its
            // alpha, since 255 gives exactly a, and the premultiplied format depends on that.
            row[x] = qRgba((px[0] * a + 127) / 255, (px[1] * a + 127) / 255, (px[2] * a + 127) / 255, a);
        }
    }
    // Assigning replaces an expired entry left at the same address. QImage shares its pixels
    // between copies, so the cache and the caller hold one buffer.
    cache[image.get()] = {image, owned};
    return owned;
}

// Returns where a picture of the given size goes within b. The result may reach outside b for the
// filling and the unscaled modes; nothing is clipped here, so cutting it off is up to the view's
// own clipping. An empty size gives b back and avoids a division by zero below.
QRectF ViewPainter::placeImage(QSizeF size, QRectF b, ContentMode mode) {
    double w = size.width(), h = size.height();
    if (w <= 0 || h <= 0)
        return b;
    switch (mode) {
        case ContentMode::ScaleToFill:
        case ContentMode::Redraw:
            return b;
        case ContentMode::ScaleAspectFit:
        case ContentMode::ScaleAspectFill: {
            // A 200 x 100 picture in a 100 x 100 box has the ratios 0.5 and 1. Fit takes the
            // smaller and gives 100 x 50 starting at y 25; fill takes the larger and gives 200 x
            // 100 starting at x -50.
            double sx = b.width() / w, sy = b.height() / h;
            double s = mode == ContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
            QSizeF scaled(w * s, h * s);
            return QRectF(b.center().x() - scaled.width() / 2, b.center().y() - scaled.height() / 2, scaled.width(),
                          scaled.height());
        }
        default:
            break;
    }
    // The unscaled modes start centred and then move only the axes they name, so Top stays centred
    // from side to side, and a mode not listed below stays centred both ways.
    double x = b.center().x() - w / 2, y = b.center().y() - h / 2;
    switch (mode) {
        case ContentMode::Top: y = b.top(); break;
        case ContentMode::Bottom: y = b.bottom() - h; break;
        case ContentMode::Left: x = b.left(); break;
        case ContentMode::Right: x = b.right() - w; break;
        case ContentMode::TopLeft: x = b.left(); y = b.top(); break;
        case ContentMode::TopRight: x = b.right() - w; y = b.top(); break;
        case ContentMode::BottomLeft: x = b.left(); y = b.bottom() - h; break;
        case ContentMode::BottomRight: x = b.right() - w; y = b.bottom() - h; break;
        default: break;
    }
    return QRectF(x, y, w, h);
}

void ViewPainter::drawImage(QPainter& p, const std::shared_ptr<Image>& image, QRectF bounds, ContentMode mode) {
    QImage img = qimage(image);
    if (img.isNull())
        return;
    // The target is worked out from size(), not from the pixel counts, so an image with more
    // pixels than its size keeps its laid-out place and simply has finer detail.
    QRectF target = placeImage(QSizeF(image->size().width, image->size().height), bounds, mode);
    p.drawImage(target, img);
}

// The painter must stand in the superview's coordinates, already shifted by its content offset.
// The save and restore pair undoes the move and the opacity, so siblings do not affect each other.
void ViewPainter::paint(QPainter& p, const View& view) {
    // Returning here leaves out the whole subtree, not just the view itself.
    if (view.isHidden() || view.alpha() <= 0.0)
        return;
    p.save();
    Rect f = view.frame();
    p.translate(f.x, f.y);
    // Opacity multiplies down the tree: a view at 0.5 inside another at 0.5 is drawn at 0.25. It
    // applies to each drawing call by itself, so overlapping subviews of a faded view show through
    // one another.
    p.setOpacity(p.opacity() * std::min(1.0, view.alpha()));
    const auto& tr = view.transition();
    if (tr.kind != ViewTransition::None && tr.progress < 1)
        paintTransition(p, view);
    else
        paintBody(p, view);
    p.restore();
}

// Expects the origin at the view's top left corner, with position and opacity already dealt with
// by the caller. That lets paintTransition run it on an image of its own.
void ViewPainter::paintBody(QPainter& p, const View& view) {
    Rect f = view.frame();
    QRectF bounds(0, 0, f.width, f.height);
    p.save();
    // Intersecting means a nested clip can only narrow the area an ancestor has allowed. The clip
    // also covers the overlay, as it lasts until the restore at the end.
    if (view.clipsToBounds())
        p.setClipRect(bounds, Qt::IntersectClip);
    paintBackground(p, view, bounds);
    paintContent(p, view);
    // A scroll view's content offset shifts where its subviews appear.
    Rect b = view.bounds();
    p.translate(-b.x, -b.y);
    for (const auto& sub : view.subviews())
        if (sub && !skipsSubview(view, *sub))
            paint(p, *sub);
    // The shift is undone before the overlay, which therefore lies in the view's own frame and
    // stays put while the subviews scroll beneath it.
    p.translate(b.x, b.y);
    paintOverlay(p, view);
    p.restore();
}

// Blends a picture of the view before the change with one of its present state. Both are as large
// as the view in device pixels and are drawn back into the view's frame in points, at the opacity
// that paint has set.
void ViewPainter::paintTransition(QPainter& p, const View& view) {
    const auto& tr = view.transition();
    Rect f = view.frame();
    double scale = m_pictures.scale > 0 ? m_pictures.scale : 1;
    // At least one pixel each way, because a QImage with a zero side is null and could not be
    // painted on.
    QSize pixels(std::max(1, int(std::lround(f.width * scale))), std::max(1, int(std::lround(f.height * scale))));
    // The look before the change: cut once from the frame shown last.
    QImage before;
    // The old look is found by the view's address. On the first frame of a transition it is cut
    // from the last frame and stored; later frames must reuse it, since by then the last frame
    // already shows the transition. The entry is not removed here, and while it stays, another
    // transition of the same view starts from it.
    if (m_pictures.store) {
        auto it = m_pictures.store->find(&view);
        if (it != m_pictures.store->end()) {
            before = it->second;
        } else if (m_pictures.lastFrame && !m_pictures.lastFrame->isNull()) {
            Rect w = view.convertRectToView(view.bounds(), nullptr);
            // The last frame is addressed in pixels: a view at x 20 with scale 2 is cut from pixel
            // 40. Parts of the rectangle outside the frame come back as zero pixels.
            before = m_pictures.lastFrame->copy(QRect(int(std::lround(w.x * scale)), int(std::lround(w.y * scale)),
                                                      pixels.width(), pixels.height()));
            (*m_pictures.store)[&view] = before;
        }
    }
    // Starts out transparent, so a view without a background still lets what lies behind it show
    // through the finished picture.
    QImage after(pixels, QImage::Format_ARGB32_Premultiplied);
    after.fill(Qt::transparent);
    {
        // The inner block ends this painter before the image is drawn. It calls paintBody rather
        // than paint, which would start the transition again and apply the frame's offset and the
        // opacity a second time.
        QPainter q(&after);
        q.scale(scale, scale);
        q.setRenderHints(p.renderHints());
        paintBody(q, view);
    }
    double t = std::clamp(tr.progress, 0.0, 1.0);
    QRectF target(0, 0, f.width, f.height);
    if (tr.kind == ViewTransition::FlipFromLeft || tr.kind == ViewTransition::FlipFromRight) {
        // Turning about the vertical middle: the old side until half way, then the new.
        double squeeze = std::abs(std::cos(t * M_PI));
        // The width follows the cosine of the turn: at t 0.25 a 320-point view is drawn about 226
        // wide, at 0.5 it stands edge on, and from there it widens again with the new side.
        // Without an old picture the new one serves both halves.
        const QImage& side = t < 0.5 && !before.isNull() ? before : after;
        // The black fill covers the whole frame, so it is what shows to the left and right of the
        // narrowed side.
        p.fillRect(target, Qt::black);
        QRectF r(f.width / 2 * (1 - squeeze), 0, f.width * squeeze, f.height);
        if (r.width() >= 0.5)
            p.drawImage(r, side);
    } else {
        // Curls are shown as the old page giving way to the new.
        p.drawImage(target, after);
        // The new look lies underneath at full strength while the old one fades over it: at t 0.25
        // the old picture still has 75% of the view's opacity. Without an old picture the new look
        // simply appears.
        if (!before.isNull()) {
            p.save();
            p.setOpacity(p.opacity() * (1 - t));
            p.drawImage(target, before);
            p.restore();
        }
    }
}

namespace {

enum class PanelPart { None, AlertBox, SheetBox, PanelButton };

// Alerts and sheets are made of plain views; their look comes from where they stand.
PanelPart panelPart(const View& view) {
    // The first match decides. A direct child of an alert or a sheet gets the look of its box,
    // even if it is a button; a button gets the panel look one level deeper, with the box as its
    // parent and the panel as its grandparent.
    auto parent = view.superview();
    if (!parent)
        return PanelPart::None;
    if (dynamic_cast<const AlertView*>(parent.get()))
        return PanelPart::AlertBox;
    if (dynamic_cast<const ActionSheet*>(parent.get()))
        return PanelPart::SheetBox;
    if (dynamic_cast<const Button*>(&view)) {
        auto grand = parent->superview();
        if (grand && dynamic_cast<const ModalPanel*>(grand.get()))
            return PanelPart::PanelButton;
    }
    return PanelPart::None;
}

}  // namespace

// Runs before content and subviews, so whatever is filled here lies beneath them. Plain views get
// a flat fill, and only if their colour is not fully transparent; the parts of a panel are drawn
// whatever the colour's alpha, since their borders and gloss do not depend on it.
void ViewPainter::paintBackground(QPainter& p, const View& view, QRectF bounds) {
    Color bg = view.backgroundColor();
    PanelPart part = panelPart(view);
    if (part == PanelPart::None) {
        // A rounded-rect button's colour is the face inside its border, which
        // the button paints itself; the corners outside show what lies behind.
        auto button = dynamic_cast<const Button*>(&view);
        if (bg.alpha > 0 && !(button && button->buttonType() == ButtonType::RoundedRect))
            p.fillRect(bounds, toQColor(bg));
        return;
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QColor base = toQColor(bg);
    switch (part) {
        case PanelPart::AlertBox: {
            // Pulled in by half the width of the 2-point pen, so the border lies wholly within the
            // bounds.
            QRectF r = bounds.adjusted(1, 1, -1, -1);
            p.setPen(QPen(QColor(255, 255, 255, 220), 2));
            p.setBrush(base);
            p.drawRoundedRect(r, 10, 10);
            // The gloss over the top of an alert.
            QPainterPath gloss;
            // The lower edge is moved up until the gloss ends 40 points below the top of r, or at
            // half its height if that is less. For r 120 high that leaves a shape 39 high, for r
            // 60 high one of 29.
            gloss.addRoundedRect(r.adjusted(1, 1, -1, -r.height() + std::min(40.0, r.height() / 2)), 9, 9);
            QLinearGradient g(r.topLeft(), r.topLeft() + QPointF(0, 40));
            g.setColorAt(0, QColor(255, 255, 255, 90));
            g.setColorAt(1, QColor(255, 255, 255, 15));
            p.fillPath(gloss, g);
            break;
        }
        case PanelPart::SheetBox: {
            p.fillRect(bounds, base);
            p.setPen(QPen(QColor(255, 255, 255, 90), 1));
            p.drawLine(QPointF(0, 0.5), QPointF(bounds.width(), 0.5));
            break;
        }
        case PanelPart::PanelButton: {
            // panelPart returns PanelButton only after a dynamic_cast to Button has succeeded,
            // which is what this static_cast rests on.
            const auto& b = static_cast<const Button&>(view);
            QColor fill = base;
            if (b.isHighlighted())
                fill = QColor(255, 255, 255, 110);
            QRectF r = bounds.adjusted(0.5, 0.5, -0.5, -0.5);
            QLinearGradient g(r.topLeft(), r.bottomLeft());
            g.setColorAt(0, fill.lighter(140));
            g.setColorAt(0.5, fill);
            g.setColorAt(1, fill.darker(110));
            p.setPen(QPen(QColor(0, 0, 0, 120), 1));
            p.setBrush(g);
            p.drawRoundedRect(r, 6, 6);
            break;
        }
        case PanelPart::None:
            break;
    }
    p.restore();
}

// Draws what must lie above the subviews, in the view's own coordinates after the content offset
// has been undone.
void ViewPainter::paintOverlay(QPainter& p, const View& view) {
    if (dynamic_cast<const TableViewCell*>(&view)) {
        paintCellOverlay(p, view);
        return;
    }
    // There is no return here on purpose of order: the table's own overlay comes first, and a
    // table that is also a ScrollView goes on to get its scroll indicators on top.
    if (dynamic_cast<const TableView*>(&view))
        paintTableOverlay(p, view);
    if (dynamic_cast<const ScrollView*>(&view)) {
        paintScrollIndicators(p, view);
        return;
    }
    if (auto* picker = dynamic_cast<const PickerView*>(&view)) {
        Rect f = view.frame();
        // The same 10-point inset as the white area in paintPicker; the two must change together,
        // or the shading would no longer match the wheels.
        QRectF wheels(10, 10, f.width - 20, f.height - 20);
        // The wheels curve away: shade their top and bottom.
        QLinearGradient shade(wheels.topLeft(), wheels.bottomLeft());
        shade.setColorAt(0, QColor(0, 0, 0, 150));
        shade.setColorAt(0.3, QColor(0, 0, 0, 0));
        shade.setColorAt(0.7, QColor(0, 0, 0, 0));
        shade.setColorAt(1, QColor(0, 0, 0, 150));
        p.fillRect(wheels, shade);
        if (picker->showsSelectionIndicator()) {
            // A band 44 high about the middle: in a picker 216 high it runs from 86 to 130. It is
            // translucent, so the chosen row can still be read through it.
            QRectF sel(4, f.height / 2 - 22, f.width - 8, 44);
            p.save();
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(QColor(90, 100, 130), 1));
            p.setBrush(QColor(150, 165, 210, 90));
            p.drawRoundedRect(sel, 4, 4);
            p.restore();
        }
    }
}

// The tests run from top to bottom and the first match ends the method, so a class derived from
// another one listed here must be tested before its base. A view that matches none has only its
// background, subviews and overlay.
void ViewPainter::paintContent(QPainter& p, const View& view) {
    if (auto* ai = dynamic_cast<const ActivityIndicatorView*>(&view)) {
        paintActivityIndicator(p, *ai);
        return;
    }
    if (dynamic_cast<const ImageView*>(&view)) {
        paintImageView(p, view);
        return;
    }
    if (dynamic_cast<const Label*>(&view)) {
        paintLabel(p, view);
        return;
    }
    if (dynamic_cast<const Button*>(&view)) {
        auto parent = view.superview();
        // Only a button whose direct parent is a TabBar is drawn as a tab; one nested deeper gets
        // the ordinary button look.
        if (parent && dynamic_cast<const TabBar*>(parent.get()))
            paintTabButton(p, view);
        else
            paintButton(p, view);
        return;
    }
    if (dynamic_cast<const NavigationBar*>(&view)) {
        paintNavigationBar(p, view);
        return;
    }
    if (dynamic_cast<const TabBar*>(&view)) {
        paintTabBar(p, view);
        return;
    }
    if (dynamic_cast<const TextField*>(&view)) {
        paintTextField(p, view);
        return;
    }
    if (dynamic_cast<const Switch*>(&view)) {
        paintSwitch(p, view);
        return;
    }
    if (dynamic_cast<const SegmentedControl*>(&view)) {
        paintSegmentedControl(p, view);
        return;
    }
    if (dynamic_cast<const PickerView*>(&view)) {
        paintPicker(p, view);
        return;
    }
    if (dynamic_cast<const Toolbar*>(&view)) {
        paintToolbar(p, view);
        return;
    }
    if (dynamic_cast<const TextView*>(&view)) {
        paintTextView(p, view);
        return;
    }
    if (dynamic_cast<const TableView*>(&view)) {
        paintTable(p, view);
        return;
    }
    if (dynamic_cast<const TableViewCell*>(&view)) {
        paintCell(p, view);
        return;
    }
    if (dynamic_cast<const WebView*>(&view)) {
        paintWebView(p, view);
        return;
    }
}

void ViewPainter::paintWebView(QPainter& p, const View& view) {
    // The page itself is a Qt view over this one; when something lies over
    // it, or for a screenshot, its last picture stands in.
    auto& web = const_cast<WebView&>(static_cast<const WebView&>(view));
    if (!web.hasEngine())
        return;
    // Only the Qt engine has a widget and a picture to offer; with another kind of engine nothing
    // is drawn.
    auto* engine = dynamic_cast<QtWebEngine*>(&web.engine());
    if (!engine)
        return;
    bool live = engine->widget() && engine->widget()->isVisible();
    // A fresh grab is taken only for a screenshot while the widget is visible. In an ordinary
    // frame the engine's stored picture is used, even when the widget is showing above it.
    QImage picture = m_forScreenshot && live ? engine->widget()->grab().toImage() : engine->snapshot();
    if (picture.isNull())
        return;
    Rect f = view.frame();
    p.drawImage(QRectF(0, 0, f.width, f.height), picture);
}

void ViewPainter::paintSwitch(QPainter& p, const View& view) {
    const auto& sw = static_cast<const Switch&>(view);
    Rect f = view.frame();
    // Pulled in by half a point, so the 1-point outline drawn along this rectangle fills whole
    // points at the edges instead of being split across them.
    QRectF r(0.5, 0.5, f.width - 1, f.height - 1);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (!sw.isEnabled())
        p.setOpacity(p.opacity() * 0.5);
    double radius = 5;
    QPainterPath track;
    track.addRoundedRect(r, radius, radius);
    // The halves and the knob have straight or differently placed edges, so they are cut to the
    // rounded track.
    p.setClipPath(track, Qt::IntersectClip);
    // The "ON" half in blue, the "OFF" half in white; the knob covers one.
    double knobW = r.width() * 0.42;
    // Each half is the track less the knob, so its word is centred in the part that stays visible.
    // For a frame 94 wide the track is 93, the knob about 39 and the space for the word about 54.
    QRectF on(r.left(), r.top(), r.width() - knobW, r.height());
    QRectF off(r.left() + knobW, r.top(), r.width() - knobW, r.height());
    if (sw.isOn()) {
        QLinearGradient g(on.topLeft(), on.bottomLeft());
        g.setColorAt(0, QColor(30, 110, 230));
        g.setColorAt(1, QColor(90, 160, 250));
        p.fillRect(on, g);
        text_painter::drawCentered(p, Font::boldSystemFontOfSize(16), on, "ON", Qt::white);
    } else {
        p.fillRect(off, QColor(238, 238, 238));
        text_painter::drawCentered(p, Font::boldSystemFontOfSize(16), off, "OFF", QColor(120, 120, 120));
    }
    QRectF knob(sw.isOn() ? r.right() - knobW : r.left(), r.top(), knobW, r.height());
    QLinearGradient kg(knob.topLeft(), knob.bottomLeft());
    kg.setColorAt(0, QColor(250, 250, 250));
    kg.setColorAt(1, QColor(205, 205, 205));
    p.setPen(QPen(QColor(150, 150, 150), 1));
    p.setBrush(kg);
    p.drawRoundedRect(knob, radius, radius);
    // The outline comes after the clip is lifted: half of its stroke lies outside the track and
    // would be cut away. The restore brings back the state from before.
    p.setClipping(false);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(130, 130, 130), 1));
    p.drawRoundedRect(r, radius, radius);
    p.restore();
}

void ViewPainter::paintSegmentedControl(QPainter& p, const View& view) {
    const auto& sc = static_cast<const SegmentedControl&>(view);
    Rect f = view.frame();
    int n = sc.numberOfSegments();
    // Returns before the save, so the painter's stack stays balanced.
    if (n == 0)
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    bool bar = sc.segmentedControlStyle() == SegmentedControlStyle::Bar;
    QColor tint = toQColor(sc.tintColor());
    QRectF r(0.5, 0.5, f.width - 1, f.height - 1);
    double radius = bar ? 4 : 8;
    QPainterPath shape;
    shape.addRoundedRect(r, radius, radius);
    p.setClipPath(shape, Qt::IntersectClip);
    for (int i = 0; i < n; ++i) {
        Rect sr = sc.rectForSegment(i);
        QRectF seg(sr.x, sr.y, sr.width, sr.height);
        // A momentary control does not show a selected segment, whatever its index says.
        bool selected = i == sc.selectedSegmentIndex() && !sc.isMomentary();
        QLinearGradient g(seg.topLeft(), seg.bottomLeft());
        if (selected) {
            QColor base = bar ? tint.darker(130) : QColor(40, 110, 220);
            g.setColorAt(0, base.lighter(130));
            g.setColorAt(1, base);
        } else if (bar) {
            g.setColorAt(0, tint.lighter(140));
            g.setColorAt(1, tint);
        } else {
            g.setColorAt(0, QColor(255, 255, 255));
            g.setColorAt(1, QColor(225, 225, 225));
        }
        p.fillRect(seg, g);
        // The divider belongs to the left edge of its segment and the first has none, so three
        // segments get two. It is drawn after the segment's own fill, and the next segment starts
        // at its edge.
        if (i > 0) {
            p.setPen(QPen(QColor(120, 120, 120), 1));
            p.drawLine(QPointF(seg.left(), 0), QPointF(seg.left(), f.height));
        }
        // White reads on the blue of a selected segment and on the tint of the bar style; the
        // light unselected segments of the other styles need dark grey.
        Color ink = (selected || bar) ? Color::white() : Color{0.3, 0.3, 0.3, 1};
        if (!sc.isEnabledForSegmentAtIndex(i))
            ink.alpha = 0.4;
        // An image takes precedence over a title. Its rectangle already has the image's own size
        // about the centre, so ScaleToFill does not stretch it, and an image larger than the
        // segment runs over its edges.
        if (auto image = sc.imageForSegmentAtIndex(i)) {
            Size s = image->size();
            drawImage(p, image, QRectF(seg.center().x() - s.width / 2, seg.center().y() - s.height / 2, s.width, s.height),
                      ContentMode::ScaleToFill);
        } else if (auto title = sc.titleForSegmentAtIndex(i)) {
            Font font = Font::boldSystemFontOfSize(bar ? 12 : 13);
            // Leaves 3 points free on each side; a longer title is shortened at its end to fit on
            // one line.
            auto lines = text::layoutLines(*title, font, seg.width() - 6, LineBreakMode::TailTruncation, 1);
            drawLines(p, lines, font, ink, seg, TextAlignment::Center);
        }
    }
    p.setClipping(false);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(110, 110, 110), 1));
    p.drawRoundedRect(r, radius, radius);
    p.restore();
}

void ViewPainter::paintPicker(QPainter& p, const View& view) {
    const auto& picker = static_cast<const PickerView&>(view);
    Rect f = view.frame();
    QRectF r(0, 0, f.width, f.height);
    p.save();
    // A dark frame around white wheels that fade at top and bottom.
    QLinearGradient frame(r.topLeft(), r.bottomLeft());
    frame.setColorAt(0, QColor(60, 60, 70));
    frame.setColorAt(0.5, QColor(110, 110, 120));
    frame.setColorAt(1, QColor(60, 60, 70));
    p.fillRect(r, frame);
    // paintOverlay repeats this inset for its shading, after the rows have been drawn.
    QRectF wheels = r.adjusted(10, 10, -10, -10);
    p.fillRect(wheels, Qt::white);
    p.restore();
    // The rows (subviews) paint over the wheels; the shading and the
    // selection bar are painted over them afterwards by paintPickerOverlay.
    (void)picker;
}

void ViewPainter::paintTextView(QPainter& p, const View& view) {
    const auto& tv = static_cast<const TextView&>(view);
    // The native editor shows the text of this view, and drawing it here too would double it.
    if (m_nativelyEdited == &view)
        return;
    Rect f = view.frame();
    Rect b = view.bounds();
    const double inset = 8;
    auto lines = tv.displayLines();
    Font font = tv.font();
    double lh = font.lineHeight();
    p.save();
    p.setClipRect(QRectF(0, 0, f.width, f.height), Qt::IntersectClip);
    for (size_t i = 0; i < lines.size(); ++i) {
        double top = inset + lh * double(i) - b.y;
        if (top + lh < 0)
            continue;
        // Lines only go further down from here, so the rest cannot show. Together with the skip
        // above, a long text costs drawing only for the lines in view.
        if (top > f.height)
            break;
        // Each line gets a box exactly one line high, so the vertical centring in drawLines adds
        // nothing and the line stays at the computed top.
        drawLines(p, {lines[i]}, font, tv.textColor(), QRectF(inset, top, f.width - 2 * inset, lh),
                  tv.textAlignment());
    }
    p.restore();
}

void ViewPainter::paintScrollIndicators(QPainter& p, const View& view) {
    const auto& sv = static_cast<const ScrollView&>(view);
    // The indicators are there only while the view moves, by a drag or by an animation.
    if (!sv.isDragging() && !sv.isScrollAnimating())
        return;
    Rect f = view.frame();
    Size content = sv.contentSize();
    Point offset = sv.contentOffset();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 120));
    // Content no taller than the frame needs no indicator, and the test also keeps the divisor of
    // the position above zero.
    if (sv.showsVerticalScrollIndicator() && content.height > f.height && content.height > 0) {
        // The bar takes the visible share of the content: 400 of 1600 points gives 100 in a
        // 400-point frame. At an offset of 600 out of 1200 it starts at 300 * 0.5 = 150. It does
        // not get shorter than 20 before its ends are trimmed, and the clamp holds it at the edge
        // when the content is pulled past its end.
        double len = std::max(20.0, f.height * f.height / content.height);
        double y = (f.height - len) * std::clamp(offset.y / (content.height - f.height), 0.0, 1.0);
        p.drawRoundedRect(QRectF(f.width - 5, y + 2, 3, len - 4), 1.5, 1.5);
    }
    if (sv.showsHorizontalScrollIndicator() && content.width > f.width && content.width > 0) {
        double len = std::max(20.0, f.width * f.width / content.width);
        double x = (f.width - len) * std::clamp(offset.x / (content.width - f.width), 0.0, 1.0);
        p.drawRoundedRect(QRectF(x + 2, f.height - 5, len - 4, 3), 1.5, 1.5);
    }
    p.restore();
}

void ViewPainter::paintBarBackground(QPainter& p, QRectF r, int style, Color tint) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    // A visible tint overrides the bar style; one with zero alpha stands for no tint and leaves
    // the choice to the style.
    if (tint.alpha > 0) {
        QColor t = toQColor(tint);
        g.setColorAt(0, t.lighter(135));
        g.setColorAt(0.5, t);
        g.setColorAt(1, t.darker(115));
    } else if (style == int(BarStyle::Default)) {
        g.setColorAt(0, QColor(176, 188, 205));
        g.setColorAt(0.5, QColor(128, 146, 171));
        g.setColorAt(1, QColor(109, 132, 162));
    } else {
        int a = style == int(BarStyle::BlackTranslucent) ? 190 : 255;
        g.setColorAt(0, QColor(80, 80, 80, a));
        g.setColorAt(0.5, QColor(30, 30, 30, a));
        g.setColorAt(1, QColor(5, 5, 5, a));
    }
    p.fillRect(r, g);
    p.setPen(QPen(QColor(0, 0, 0, 90), 1));
    // Half a point above the lower edge, so the dark line covers the last row of the bar.
    p.drawLine(QPointF(r.left(), r.bottom() - 0.5), QPointF(r.right(), r.bottom() - 0.5));
}

void ViewPainter::paintBarItemBorder(QPainter& p, QRectF r, Color tint, bool done, bool back, bool pressed) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // A done item is blue even on a tinted bar. Otherwise the tint is used slightly darkened, to
    // stand out from the bar behind it, or a fixed blue-grey without one. The pressed state
    // darkens whichever was chosen.
    QColor base = done ? QColor(40, 100, 220) : (tint.alpha > 0 ? toQColor(tint).darker(115) : QColor(95, 120, 155));
    if (pressed)
        base = base.darker(130);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, base.lighter(125));
    g.setColorAt(1, base);
    p.setBrush(g);
    p.setPen(QPen(base.darker(160), 1));
    QRectF b = r.adjusted(0.5, 0.5, -0.5, -0.5);
    if (back) {
        // The back button points left.
        QPainterPath path;
        // The point is 10 long, or half the height on a low button so that its slopes are no
        // flatter than 45 degrees.
        double tip = std::min(10.0, b.height() / 2);
        // The outline runs clockwise from the tip. Only the two right corners are rounded, and
        // closing the path draws the lower slope back to the tip.
        path.moveTo(b.left(), b.center().y());
        path.lineTo(b.left() + tip, b.top());
        path.lineTo(b.right() - 4, b.top());
        path.quadTo(b.right(), b.top(), b.right(), b.top() + 4);
        path.lineTo(b.right(), b.bottom() - 4);
        path.quadTo(b.right(), b.bottom(), b.right() - 4, b.bottom());
        path.lineTo(b.left() + tip, b.bottom());
        path.closeSubpath();
        p.drawPath(path);
    } else {
        p.drawRoundedRect(b, 5, 5);
    }
    p.restore();
}

// The borders belong to the content and so are painted before the subviews; the items' own buttons
// then draw their titles and images on top.
void ViewPainter::paintToolbar(QPainter& p, const View& view) {
    const auto& bar = static_cast<const Toolbar&>(view);
    Rect f = view.frame();
    paintBarBackground(p, QRectF(0, 0, f.width, f.height), int(bar.barStyle()), bar.tintColor());
    for (const auto& item : bar.items()) {
        // Plain items have no border, and custom views bring their own look.
        if (!item || item->customView() || item->style() == BarButtonItemStyle::Plain)
            continue;
        auto v = bar.viewForItem(item);
        if (!v || v->isHidden())
            continue;
        auto* button = dynamic_cast<const Button*>(v.get());
        // The border follows the item's view frame, which is in the bar's coordinates, as the
        // painter is here. A view that is not a button counts as not pressed.
        paintBarItemBorder(p, toQRect(v->frame()), bar.tintColor(), item->style() == BarButtonItemStyle::Done, false,
                           button && button->isHighlighted());
    }
}

void ViewPainter::paintTextField(QPainter& p, const View& view) {
    const auto& field = static_cast<const TextField&>(view);
    Rect f = view.frame();
    QRectF bounds(0, 0, f.width, f.height);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // A background image replaces the border style altogether.
    if (auto bg = field.background()) {
        drawImage(p, bg, bounds, ContentMode::ScaleToFill);
    } else {
        switch (field.borderStyle()) {
            case TextBorderStyle::RoundedRect:
                p.setPen(QPen(QColor(125, 125, 125), 1));
                p.setBrush(Qt::white);
                p.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
                break;
            case TextBorderStyle::Bezel:
                p.fillRect(bounds, Qt::white);
                // Dark lines at the top and left with light ones at the bottom and right make the
                // field look sunken.
                p.setPen(QPen(QColor(90, 90, 90), 1));
                p.drawLine(QPointF(0.5, 0.5), QPointF(f.width - 0.5, 0.5));
                p.drawLine(QPointF(0.5, 0.5), QPointF(0.5, f.height - 0.5));
                p.setPen(QPen(QColor(190, 190, 190), 1));
                p.drawLine(QPointF(0.5, f.height - 0.5), QPointF(f.width - 0.5, f.height - 0.5));
                p.drawLine(QPointF(f.width - 0.5, 0.5), QPointF(f.width - 0.5, f.height - 0.5));
                break;
            case TextBorderStyle::Line:
                p.setPen(QPen(QColor(60, 60, 60), 1));
                p.setBrush(Qt::NoBrush);
                p.drawRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5));
                break;
            case TextBorderStyle::None:
                break;
        }
    }
    Rect tr = field.textRect();
    QRectF textBox(tr.x, tr.y, tr.width, tr.height);
    bool showClear = !field.text().empty() &&
                     (field.clearButtonMode() == TextFieldViewMode::Always ||
                      (field.clearButtonMode() == TextFieldViewMode::WhileEditing && field.isEditing()) ||
                      (field.clearButtonMode() == TextFieldViewMode::UnlessEditing && !field.isEditing()));
    if (showClear) {
        // The text gives up 22 points: a gap of 4 and a circle of 18, which therefore ends exactly
        // where the text box used to end. The circle is centred on the field's height, not on the
        // text box.
        textBox.setRight(textBox.right() - 22);
        QRectF c(textBox.right() + 4, f.height / 2 - 9, 18, 18);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(170, 170, 170));
        p.drawEllipse(c);
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c.center() + QPointF(-4, -4), c.center() + QPointF(4, 4));
        p.drawLine(c.center() + QPointF(-4, 4), c.center() + QPointF(4, -4));
    }
    // While the field is edited natively, the border and the clear button are still painted here
    // and only the text is left to the editor.
    if (m_nativelyEdited != &view) {
        p.setClipRect(textBox, Qt::IntersectClip);
        if (!field.text().empty()) {
            std::string shown = field.text();
            if (field.isSecureTextEntry()) {
                // One bullet per character, not per byte.
                size_t chars = 0;
                // UTF-8 continuation bytes have 10 as their top bits, so leaving them out counts
                // code points. The two bytes C3 A9 make one character: C3 is counted and A9 is
                // not.
                for (unsigned char c : field.text())
                    if ((c & 0xC0) != 0x80)
                        ++chars;
                shown.clear();
                for (size_t i = 0; i < chars; ++i)
                    shown += "\u2022";
            }
            drawLines(p, {shown}, field.font(), field.textColor(), textBox, field.textAlignment());
        } else if (!field.placeholder().empty()) {
            // The placeholder is drawn as it stands, even in a secure field, since it is not what
            // the user typed.
            drawLines(p, {field.placeholder()}, field.font(), {0.7, 0.7, 0.7, 1}, textBox, field.textAlignment());
        }
    }
    p.restore();
}

// Draws lines that are already broken, as one block centred vertically in the box; the alignment
// works only sideways. Lines too wide or too many for the box run over its edges, so callers that
// mind set a clip first.
void ViewPainter::drawLines(QPainter& p, const std::vector<std::string>& lines, const Font& font, Color color,
                            QRectF box, TextAlignment align, Color shadow, Size shadowOffset) {
    // A transparent text colour drops the shadow as well.
    if (lines.empty() || color.alpha <= 0)
        return;
    double lh = font.lineHeight();
    double top = box.top() + (box.height() - lh * double(lines.size())) / 2;
    for (size_t i = 0; i < lines.size(); ++i) {
        // This is the model's measure, which matches the advances text_painter::drawLine moves by,
        // so centred and right-aligned text ends where it was laid out.
        double w = text::widthOf(lines[i], font);
        double x = box.left();
        if (align == TextAlignment::Center)
            x = box.left() + (box.width() - w) / 2;
        else if (align == TextAlignment::Right)
            x = box.right() - w;
        QPointF baseline(x, top + lh * double(i) + font.ascender());
        // The shadow comes first so that the text lies over it.
        if (shadow.alpha > 0)
            text_painter::drawLine(p, font, baseline + QPointF(shadowOffset.width, shadowOffset.height), lines[i],
                                   toQColor(shadow));
        text_painter::drawLine(p, font, baseline, lines[i], toQColor(color));
    }
}

void ViewPainter::paintLabel(QPainter& p, const View& view) {
    const auto& label = static_cast<const Label&>(view);
    Rect f = view.frame();
    // The font and lines the model laid out (a label that shrinks to fit is
    // drawn at the size it measured), so what shows is what was checked.
    Font font = label.displayFont();
    std::vector<std::string> lines = label.displayLines();
    Color color = label.isHighlighted() ? label.highlightedTextColor() : label.textColor();
    // Only the text fades for a disabled label; its shadow keeps its own alpha.
    if (!label.isEnabled())
        color.alpha *= 0.45;
    p.save();
    // Text never spills far outside its label.
    p.setClipRect(QRectF(-2, -2, f.width + 4, f.height + 4), Qt::IntersectClip);
    drawLines(p, lines, font, color, QRectF(0, 0, f.width, f.height), label.textAlignment(), label.shadowColor(),
              label.shadowOffset());
    p.restore();
}

// Layers go from back to front: the face of the button type, the background image, then the image
// and title, and last the shade of a pressed custom button. The opacity of a disabled button is
// set first, so it applies to all of them.
void ViewPainter::paintButton(QPainter& p, const View& view) {
    const auto& b = static_cast<const Button&>(view);
    Rect f = view.frame();
    QRectF bounds(0, 0, f.width, f.height);
    bool highlighted = b.isHighlighted();
    p.save();
    if (!b.isEnabled())
        p.setOpacity(p.opacity() * 0.5);
    p.setRenderHint(QPainter::Antialiasing);
    switch (b.buttonType()) {
        case ButtonType::RoundedRect: {
            QRectF r = bounds.adjusted(0.5, 0.5, -0.5, -0.5);
            if (highlighted) {
                QLinearGradient g(r.topLeft(), r.bottomLeft());
                g.setColorAt(0, QColor(5, 140, 245));
                g.setColorAt(1, QColor(1, 93, 230));
                p.setBrush(g);
            } else {
                // paintBackground leaves this colour out for rounded buttons, so here is where it
                // appears, within the border.
                p.setBrush(toQColor(view.backgroundColor()));
            }
            p.setPen(QPen(QColor(150, 150, 160), 1));
            p.drawRoundedRect(r, 8, 8);
            break;
        }
        case ButtonType::DetailDisclosure:
        case ButtonType::ContactAdd: {
            // The circle grows with the button up to 27 points: a 40 x 30 button gives min(30, 29)
            // - 2 = 27. The 2 points leave room for the white ring, half of which lies outside the
            // circle.
            double d = std::min(std::min(f.width, f.height), 29.0) - 2;
            QRectF c(bounds.center().x() - d / 2, bounds.center().y() - d / 2, d, d);
            p.setPen(QPen(Qt::white, 2));
            p.setBrush(highlighted ? QColor(20, 80, 200) : QColor(36, 112, 216));
            p.drawEllipse(c);
            p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            QPointF m = c.center();
            if (b.buttonType() == ButtonType::ContactAdd) {
                p.drawLine(m + QPointF(-d * 0.25, 0), m + QPointF(d * 0.25, 0));
                p.drawLine(m + QPointF(0, -d * 0.25), m + QPointF(0, d * 0.25));
            } else {
                p.drawPolyline(QPolygonF({m + QPointF(-d * 0.08, -d * 0.2), m + QPointF(d * 0.12, 0),
                                          m + QPointF(-d * 0.08, d * 0.2)}));
            }
            break;
        }
        case ButtonType::InfoLight:
        case ButtonType::InfoDark: {
            QColor ink = b.buttonType() == ButtonType::InfoLight ? Qt::white : QColor(60, 60, 60);
            double d = std::min(std::min(f.width, f.height), 18.0) - 2;
            QRectF c(bounds.center().x() - d / 2, bounds.center().y() - d / 2, d, d);
            p.setPen(QPen(ink, 1.5));
            p.setBrush(highlighted ? QColor(255, 255, 255, 80) : QColor(Qt::transparent));
            p.drawEllipse(c);
            text_painter::drawCentered(p, Font::boldSystemFontOfSize(d * 0.75), c, "i", ink);
            break;
        }
        case ButtonType::Custom:
            break;
    }
    if (auto bg = b.currentBackgroundImage())
        drawImage(p, bg, bounds, ContentMode::ScaleToFill);

    auto image = b.currentImage();
    auto title = b.currentTitle();
    Font font = b.font();
    // A title that is absent and one that is empty both measure 0, and a width of 0 skips the
    // title below; the title pointer is thus not read there when null.
    double titleWidth = title && !title->empty() ? text::widthOf(*title, font) : 0;
    double imageWidth = image ? image->size().width : 0;
    // Image and title sit side by side, centred together.
    double left = (f.width - imageWidth - titleWidth) / 2;
    if (image) {
        Size s = image->size();
        QRectF r(left, (f.height - s.height) / 2, s.width, s.height);
        // An image larger than the button in either direction is scaled down and centred in the
        // whole button, no longer beside the title.
        if (s.width > f.width || s.height > f.height)
            r = placeImage(QSizeF(s.width, s.height), bounds, ContentMode::ScaleAspectFit);
        drawImage(p, image, r, ContentMode::ScaleToFill);
    }
    if (titleWidth > 0) {
        auto label = b.titleLabel();
        auto lines = text::layoutLines(*title, font, std::max(0.0, f.width - imageWidth), LineBreakMode::TailTruncation, 1);
        // With an image of 20 and a title of 40 in a button 100 wide, left is 20: the image takes
        // 20 to 40 and the title 40 to 80, aligned left. Without an image the title is centred in
        // the full width.
        QRectF box(image ? left + imageWidth : 0, 0, image ? titleWidth : f.width, f.height);
        drawLines(p, lines, font, b.currentTitleColor(), box, image ? TextAlignment::Left : TextAlignment::Center,
                  label ? label->shadowColor() : Color::clear(), label ? label->shadowOffset() : Size{});
    }
    // A custom button without a highlighted look of its own darkens while pressed.
    if (highlighted && b.buttonType() == ButtonType::Custom && !b.imageForState(ControlStateHighlighted) &&
        !b.backgroundImageForState(ControlStateHighlighted) && (image || b.currentBackgroundImage())) {
        p.fillRect(bounds, QColor(0, 0, 0, 70));
    }
    p.restore();
}

void ViewPainter::paintImageView(QPainter& p, const View& view) {
    const auto& iv = static_cast<const ImageView&>(view);
    Rect f = view.frame();
    drawImage(p, iv.currentImage(), QRectF(0, 0, f.width, f.height), view.contentMode());
}

void ViewPainter::paintActivityIndicator(QPainter& p, const View& view) {
    const auto& ai = static_cast<const ActivityIndicatorView&>(view);
    if (!ai.isAnimating())
        return;  // a stopped indicator hides itself
    // Notes that the picture changes with time and another frame is wanted. It is only raised
    // here, not cleared, so one turning wheel anywhere in the tree is enough.
    m_wantsFrame = true;
    Rect f = view.frame();
    double side = std::min(f.width, f.height);
    bool large = ai.activityIndicatorViewStyle() == ActivityIndicatorStyle::WhiteLarge;
    // The wheel shrinks with a small view but does not grow past its style's size in a large one.
    double wheel = std::min(side, large ? 37.0 : 20.0);
    QColor base = ai.activityIndicatorViewStyle() == ActivityIndicatorStyle::Gray ? QColor(100, 100, 100)
                                                                                   : QColor(255, 255, 255);
    const int spokes = 12;
    // The leading spoke moves on 12 times per unit of m_now, one full turn: at 2.5 the step is 30
    // % 12 = 6.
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
        // The age is how many steps a spoke lies behind the leading one; adding the spoke count
        // first keeps the remainder from going negative. With step 2, spoke 2 has age 0 and full
        // alpha, spoke 1 has age 1, and spoke 3 has age 11 and the lowest alpha, 0.25.
        QColor c = base;
        c.setAlphaF(float(1.0 - 0.75 * age / (spokes - 1)));
        pen.setColor(c);
        p.setPen(pen);
        // Each spoke turns from the upright position, so the rotation must be undone before the
        // next one or the angles would add up.
        p.save();
        p.rotate(i * 360.0 / spokes);
        p.drawLine(QPointF(0, -wheel * 0.25), QPointF(0, -wheel * 0.48));
        p.restore();
    }
    p.restore();
}

}  // namespace jc::shell
