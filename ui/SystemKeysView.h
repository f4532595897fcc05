// The list of the mirroring app's own shortcuts: a grid of two leading-aligned
// columns, six rows of a key cap and a description, filled left to right.
#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>
#include <utility>
#include <vector>

class QPainter;

namespace zembrin::ui {

struct Palette;

class SystemKeysView {
public:
    using Row = std::pair<QString, QString>;  // key text, description
    static const std::vector<Row>& defaultRows();
    static constexpr double rowSpacing = 6;
    static constexpr double columnSpacing = 8;

    explicit SystemKeysView(std::vector<Row> rows = defaultRows()) : rows_(std::move(rows)) {}

    const std::vector<Row>& rows() const { return rows_; }
    /// Height of the grid at this width.
    double height(double width) const;
    /// Where row i's cell lies when the grid's top-left is origin.
    QRectF cellRect(std::size_t i, QPointF origin, double width) const;
    /// Where row i's description is written: every description of a column starts at one edge, past
    /// the widest key cap of that column.
    QRectF descriptionRect(std::size_t i, QPointF origin, double width) const;
    void paint(QPainter& painter, QPointF origin, double width, const Palette& palette) const;

private:
    double gridRowHeight(std::size_t gridRow) const;
    std::vector<Row> rows_;
};

}  // namespace zembrin::ui
