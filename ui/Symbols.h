// The views' glyphs, drawn: each sized as a glyph of the given font size and
// weight would be.
#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

class QPainter;

namespace zembrin::ui::Symbols {

enum class Direction { up, down, left, right };

/// A chevron pointing up, down, left or right, as a bold 14-point glyph: centred on centre.
void chevron(QPainter& painter, QPointF centre, Direction direction, const QColor& color);
/// Play and pause side by side, filled, as a 14-point glyph: the box it takes.
QSizeF playPauseSize();
void playPause(QPainter& painter, const QRectF& box, const QColor& color);
/// A phone's outline, as a light 88-point glyph.
QSizeF phoneSize();
void phone(QPainter& painter, const QRectF& box, const QColor& color);
/// Two portrait pages, one over the other, as a light 70-point glyph.
QSizeF stackedPagesSize();
void stackedPages(QPainter& painter, const QRectF& box, const QColor& color);
/// A tick in a filled circle, as an 88-point glyph.
QSizeF checkmarkCircleSize();
void checkmarkCircle(QPainter& painter, const QRectF& box, const QColor& color);

/// A switch-style toggle; mini is 26 × 15, regular 38 × 22.
QSizeF switchSize(bool mini);
void toggleSwitch(QPainter& painter, const QRectF& box, bool on, bool enabled, const QColor& accent, bool dark);

}  // namespace zembrin::ui::Symbols
