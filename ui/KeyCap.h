// A key drawn as a small rounded cap: semibold 11-point text, 5 points of room
// on each side, at least 18 × 18, on primary at 0.14 with corner radius 4.
#pragma once

#include <QColor>
#include <QPointF>
#include <QSizeF>
#include <QString>

class QPainter;

namespace zembrin::ui {

struct Palette;

namespace KeyCap {
QSizeF size(const QString& text);
/// Draws the cap with its top-left corner at origin; the text takes the surrounding foreground colour.
void paint(QPainter& painter, QPointF origin, const QString& text, const QColor& foreground, const Palette& palette);
}  // namespace KeyCap

}  // namespace zembrin::ui
