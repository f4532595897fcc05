// Drawn stand-ins for the system symbols the views name, each of the same
// meaning and about the size the named symbol has at the given font size.
#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

class QPainter;

namespace zembrin::ui::Symbols {

enum class Direction { up, down, left, right };

/// "chevron.up" … at font size 14, bold: centred on centre.
void chevron(QPainter& painter, QPointF centre, Direction direction, const QColor& color);
/// "playpause.fill" at font size 14: the box it takes.
QSizeF playPauseSize();
void playPause(QPainter& painter, const QRectF& box, const QColor& color);
/// "iphone.gen3" at font size 88, light.
QSizeF phoneSize();
void phone(QPainter& painter, const QRectF& box, const QColor& color);
/// "rectangle.portrait.on.rectangle.portrait" at font size 70, light.
QSizeF stackedPagesSize();
void stackedPages(QPainter& painter, const QRectF& box, const QColor& color);
/// "checkmark.circle.fill" at font size 88.
QSizeF checkmarkCircleSize();
void checkmarkCircle(QPainter& painter, const QRectF& box, const QColor& color);

/// A switch-style toggle; mini is 26 × 15, regular 38 × 22.
QSizeF switchSize(bool mini);
void toggleSwitch(QPainter& painter, const QRectF& box, bool on, bool enabled, const QColor& accent, bool dark);

}  // namespace zembrin::ui::Symbols
