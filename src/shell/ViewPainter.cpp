#include "shell/ViewPainter.h"

#include <QFontDatabase>
#include <cmath>
#include <map>
#include <unordered_map>

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

namespace jc::shell {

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
    families[path] = family;
    return family;
}

struct CachedImage {
    std::weak_ptr<Image> source;
    QImage image;
};

}  // namespace

QFont ViewPainter::font(double pointSize, bool bold) {
    return font(bold ? Font::boldSystemFontOfSize(pointSize) : Font::systemFontOfSize(pointSize));
}

QFont ViewPainter::font(const Font& model) {
    QFont f(familyOfFile(model.filePath()));
    // The model measures in points on a grid of one pixel per point; the
    // painter's scale takes care of the screen's pixels.
    f.setPixelSize(std::max(1, int(std::lround(model.pointSize))));
    f.setBold(model.bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

QImage ViewPainter::qimage(const std::shared_ptr<Image>& image) {
    if (!image || image->pixelWidth() <= 0 || image->pixelHeight() <= 0)
        return {};
    // Images are immutable, so one conversion per image object serves every frame.
    static std::unordered_map<const Image*, CachedImage> cache;
    auto it = cache.find(image.get());
    if (it != cache.end() && !it->second.source.expired())
        return it->second.image;
    if (cache.size() > 256)
        std::erase_if(cache, [](const auto& e) { return e.second.source.expired(); });
    QImage converted(image->rgba().data(), image->pixelWidth(), image->pixelHeight(), image->pixelWidth() * 4,
                     QImage::Format_RGBA8888);
    QImage owned = converted.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    cache[image.get()] = {image, owned};
    return owned;
}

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
            double sx = b.width() / w, sy = b.height() / h;
            double s = mode == ContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
            QSizeF scaled(w * s, h * s);
            return QRectF(b.center().x() - scaled.width() / 2, b.center().y() - scaled.height() / 2, scaled.width(),
                          scaled.height());
        }
        default:
            break;
    }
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
    QRectF target = placeImage(QSizeF(image->size().width, image->size().height), bounds, mode);
    p.drawImage(target, img);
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
    if (dynamic_cast<const ImageView*>(&view)) {
        paintImageView(p, view);
        return;
    }
    if (dynamic_cast<const Label*>(&view)) {
        paintLabel(p, view);
        return;
    }
    if (dynamic_cast<const Button*>(&view)) {
        paintButton(p, view);
        return;
    }
    if (dynamic_cast<const TextField*>(&view)) {
        paintTextField(p, view);
        return;
    }
}

void ViewPainter::paintTextField(QPainter& p, const View& view) {
    const auto& field = static_cast<const TextField&>(view);
    Rect f = view.frame();
    QRectF bounds(0, 0, f.width, f.height);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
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
        textBox.setRight(textBox.right() - 22);
        QRectF c(textBox.right() + 4, f.height / 2 - 9, 18, 18);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(170, 170, 170));
        p.drawEllipse(c);
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c.center() + QPointF(-4, -4), c.center() + QPointF(4, 4));
        p.drawLine(c.center() + QPointF(-4, 4), c.center() + QPointF(4, -4));
    }
    if (m_nativelyEdited != &view) {
        p.setClipRect(textBox, Qt::IntersectClip);
        if (!field.text().empty()) {
            std::string shown = field.text();
            if (field.isSecureTextEntry()) {
                // One bullet per character, not per byte.
                size_t chars = 0;
                for (unsigned char c : field.text())
                    if ((c & 0xC0) != 0x80)
                        ++chars;
                shown.clear();
                for (size_t i = 0; i < chars; ++i)
                    shown += "\u2022";
            }
            drawLines(p, {shown}, field.font(), field.textColor(), textBox, field.textAlignment());
        } else if (!field.placeholder().empty()) {
            drawLines(p, {field.placeholder()}, field.font(), {0.7, 0.7, 0.7, 1}, textBox, field.textAlignment());
        }
    }
    p.restore();
}

void ViewPainter::drawLines(QPainter& p, const std::vector<std::string>& lines, const Font& font, Color color,
                            QRectF box, TextAlignment align, Color shadow, Size shadowOffset) {
    if (lines.empty() || color.alpha <= 0)
        return;
    p.save();
    p.setFont(ViewPainter::font(font));
    double lh = font.lineHeight();
    double top = box.top() + (box.height() - lh * double(lines.size())) / 2;
    for (size_t i = 0; i < lines.size(); ++i) {
        QString line = QString::fromStdString(lines[i]);
        double w = text::widthOf(lines[i], font);
        double x = box.left();
        if (align == TextAlignment::Center)
            x = box.left() + (box.width() - w) / 2;
        else if (align == TextAlignment::Right)
            x = box.right() - w;
        QPointF baseline(x, top + lh * double(i) + font.ascender());
        if (shadow.alpha > 0) {
            p.setPen(toQColor(shadow));
            p.drawText(baseline + QPointF(shadowOffset.width, shadowOffset.height), line);
        }
        p.setPen(toQColor(color));
        p.drawText(baseline, line);
    }
    p.restore();
}

void ViewPainter::paintLabel(QPainter& p, const View& view) {
    const auto& label = static_cast<const Label&>(view);
    Rect f = view.frame();
    Font font = label.font();
    std::vector<std::string> lines;
    if (label.adjustsFontSizeToFitWidth() && label.numberOfLines() == 1 && !label.text().empty()) {
        // Shrinks a single line to the width, down to the minimum size.
        double w = text::widthOf(label.text(), font);
        if (w > f.width && w > 0) {
            double smallest = label.minimumFontSize() > 0 ? label.minimumFontSize() : font.pointSize / 2;
            font.pointSize = std::max(smallest, std::floor(font.pointSize * f.width / w));
        }
        lines = text::layoutLines(label.text(), font, f.width, LineBreakMode::TailTruncation, 1);
    } else {
        lines = label.displayLines();
    }
    Color color = label.isHighlighted() ? label.highlightedTextColor() : label.textColor();
    if (!label.isEnabled())
        color.alpha *= 0.45;
    p.save();
    // Text never spills far outside its label.
    p.setClipRect(QRectF(-2, -2, f.width + 4, f.height + 4), Qt::IntersectClip);
    drawLines(p, lines, font, color, QRectF(0, 0, f.width, f.height), label.textAlignment(), label.shadowColor(),
              label.shadowOffset());
    p.restore();
}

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
                p.setBrush(toQColor(view.backgroundColor()));
            }
            p.setPen(QPen(QColor(150, 150, 160), 1));
            p.drawRoundedRect(r, 8, 8);
            break;
        }
        case ButtonType::DetailDisclosure:
        case ButtonType::ContactAdd: {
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
            p.setPen(ink);
            p.setFont(font(Font::boldSystemFontOfSize(d * 0.75)));
            p.drawText(c, Qt::AlignCenter, "i");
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
    double titleWidth = title && !title->empty() ? text::widthOf(*title, font) : 0;
    double imageWidth = image ? image->size().width : 0;
    // Image and title sit side by side, centred together.
    double left = (f.width - imageWidth - titleWidth) / 2;
    if (image) {
        Size s = image->size();
        QRectF r(left, (f.height - s.height) / 2, s.width, s.height);
        if (s.width > f.width || s.height > f.height)
            r = placeImage(QSizeF(s.width, s.height), bounds, ContentMode::ScaleAspectFit);
        drawImage(p, image, r, ContentMode::ScaleToFill);
    }
    if (titleWidth > 0) {
        auto label = b.titleLabel();
        auto lines = text::layoutLines(*title, font, std::max(0.0, f.width - imageWidth), LineBreakMode::TailTruncation, 1);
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
