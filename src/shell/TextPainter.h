// Text on the phone screen, drawn with FreeType from the model's own font
// files at the advances the model measured, so a line is painted exactly as
// wide as the screens laid it out. Glyphs are rendered at the painter's device
// scale (sharp at 2x and on high-density displays) and kept in a cache.
//
// Qt's font system is not involved: its start-up (the system font
// configuration and database) costs a first frame more than the rest of the
// frame together, and only the native text editor needs it.
//
// Main thread only.
#pragma once

#include <QColor>
#include <QPainter>
#include <QRectF>
#include <string_view>

#include "platform/ui/Font.h"

namespace jc::shell::text_painter {

// One line, its baseline starting at `baseline` (points of the painter).
void drawLine(QPainter& p, const Font& font, QPointF baseline, std::string_view line, const QColor& color);

// One line centred in `box`, both ways.
void drawCentered(QPainter& p, const Font& font, QRectF box, std::string_view line, const QColor& color);

// Glyph images kept (tests).
size_t cachedGlyphCount();

}  // namespace jc::shell::text_painter
