// Painting of the bars: navigation bars and the tab bar with its items.
#include <QPainterPath>

#include "platform/ui/NavigationBar.h"
#include "platform/ui/TabBarController.h"
#include "shell/ViewPainter.h"

namespace jc::shell {

// Paints navigation bars, the tab bar's ground and its buttons, each from (0, 0) with its frame's
// width and height, so the painter must already stand at the view's origin. A navigation bar gets
// a gradient in its base colour or named style, then borders under its side buttons in that same
// base colour. The tab bar is only a fixed dark gradient; its buttons add highlight, icon and
// title over it. Each method casts its view without a check, so the caller must choose the method
// by the view's real type.
void ViewPainter::paintNavigationBar(QPainter& p, const View& view) {
    const auto& bar = static_cast<const NavigationBar&>(view);
    Rect f = view.frame();
    Color base = bar.tintColor().alpha > 0 ? bar.tintColor() : view.backgroundColor();
    // A visible tint wins over the bar style: a non-default style with a tint of alpha 1 is
    // painted as Default in that tint, and the named style shows only when the tint's alpha is 0.
    if (bar.barStyle() != BarStyle::Default && bar.tintColor().alpha <= 0)
        paintBarBackground(p, QRectF(0, 0, f.width, f.height), int(bar.barStyle()), Color::clear());
    else
        paintBarBackground(p, QRectF(0, 0, f.width, f.height), int(BarStyle::Default), base);
    auto top = bar.topItem();
    // Borders go only under visible buttons that are not the item's own custom view. A null view
    // gives a null button and returns early.
    auto border = [&](const std::shared_ptr<View>& v, const std::shared_ptr<BarButtonItem>& item) {
        auto* button = dynamic_cast<const Button*>(v.get());
        if (!v || v->isHidden() || !button || (item && item->customView() == v))
            return;
        bool back = v->outletName() == "backButton";
        paintBarItemBorder(p, toQRect(v->frame()), base, item && item->style() == BarButtonItemStyle::Done, back,
                           button->isHighlighted());
    };
    // Without a top item the buttons still get borders, but never the Done look.
    border(bar.leftView(), top ? top->leftBarButtonItem() : nullptr);
    border(bar.rightView(), top ? top->rightBarButtonItem() : nullptr);
}

void ViewPainter::paintTabBar(QPainter& p, const View& view) {
    const auto& bar = static_cast<const TabBar&>(view);
    Rect f = view.frame();
    QRectF r(0, 0, f.width, f.height);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(60, 60, 60));
    // The stops at 0.5 and 0.51 nearly touch, which makes a sharp edge across the middle instead
    // of a smooth fade.
    g.setColorAt(0.5, QColor(25, 25, 25));
    g.setColorAt(0.51, QColor(5, 5, 5));
    g.setColorAt(1, QColor(0, 0, 0));
    p.fillRect(r, g);
    (void)bar;
}

void ViewPainter::paintTabButton(QPainter& p, const View& view) {
    const auto& b = static_cast<const Button&>(view);
    Rect f = view.frame();
    bool selected = b.isSelected();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (!b.isEnabled())
        p.setOpacity(p.opacity() * 0.5);
    if (selected) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 38));
        p.drawRoundedRect(QRectF(2, 2, f.width - 4, f.height - 4), 4, 4);
    }
    // Tab icons are shapes on a transparent ground: tinted blue when selected,
    // grey otherwise.
    if (auto image = b.currentImage()) {
        QImage mask = qimage(image);
        Size s = image->size();
        // Centred across, 4 from the top: a 30 wide icon in a 64 wide button starts at 17. The
        // size is the model's, which may differ from the pixel size of the mask.
        QRectF target(f.width / 2 - s.width / 2, 4, s.width, s.height);
        QImage tinted(mask.size(), QImage::Format_ARGB32_Premultiplied);
        tinted.fill(Qt::transparent);
        {
            QPainter t(&tinted);
            t.drawImage(0, 0, mask);
            // SourceIn keeps the gradient only where the icon has alpha and drops the icon's own
            // colours. It needs a separate picture, since on `p` it would act on the bar already
            // painted there.
            t.setCompositionMode(QPainter::CompositionMode_SourceIn);
            QLinearGradient g(0, 0, 0, mask.height());
            if (selected) {
                g.setColorAt(0, QColor(110, 200, 255));
                g.setColorAt(1, QColor(20, 120, 230));
            } else {
                g.setColorAt(0, QColor(150, 150, 150));
                g.setColorAt(1, QColor(120, 120, 120));
            }
            t.fillRect(tinted.rect(), g);
        }
        p.drawImage(target, tinted);
    }
    if (auto title = b.currentTitle(); title && !title->empty()) {
        Font font = b.font();
        auto lines = text::layoutLines(*title, font, f.width - 4, LineBreakMode::TailTruncation, 1);
        Color ink = selected ? Color::white() : Color{0.6, 0.6, 0.6, 1};
        // The title's box ends 2 above the bottom edge: in a button 49 high it spans 35 to 47.
        drawLines(p, lines, font, ink, QRectF(0, f.height - 14, f.width, 12), TextAlignment::Center);
    }
    p.restore();
}

}  // namespace jc::shell
