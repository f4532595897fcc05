/*
 * Lays out and paints the shortcut list as a two-column grid of key caps with descriptions.
 * Nothing is cached: height, cellRect and descriptionRect measure the text and caps again on each
 * call, and paint places its entries through the same two rect methods, so a caller's measurements
 * match what is drawn. An index i counts single entries, while a grid row holds up to two of them.
 */
#include "SystemKeysView.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

#include "KeyCap.h"
#include "Style.h"

namespace zembrin::ui {

namespace {
QFont descriptionFont() { return systemFont(11); }
constexpr double cellSpacing = 6;
}  // namespace

// scrcpy's own shortcuts, with its default modifier (left Alt; left Super works too).
const std::vector<SystemKeysView::Row>& SystemKeysView::defaultRows() {
    static const std::vector<Row> rows = {
        {QStringLiteral("Alt+H"), QStringLiteral("主屏幕")},
        {QStringLiteral("Alt+B"), QStringLiteral("返回")},
        {QStringLiteral("Alt+S"), QStringLiteral("最近任务")},
        {QStringLiteral("Alt+N"), QStringLiteral("通知栏")},
        {QStringLiteral("Alt+W"), QStringLiteral("窗口去黑边")},
        // A thin space keeps the CJK font's arrow, which has no side bearing, off the "+".
        {QStringLiteral("Alt+\u2009← →"), QStringLiteral("旋转画面")},
    };
    return rows;
}

double SystemKeysView::gridRowHeight(std::size_t gridRow) const {
    double h = 0;
    double text = QFontMetricsF(descriptionFont()).height();
    // Entries 2n and 2n + 1 share grid row n; the bound lets the last grid row hold a single
    // entry.
    for (std::size_t i = gridRow * 2; i < std::min(rows_.size(), gridRow * 2 + 2); ++i)
        h = std::max({h, KeyCap::size(rows_[i].first).height(), text});
    return h;
}

double SystemKeysView::height(double) const {
    // Rounds up: six entries make 3 grid rows, seven make 4. An empty list has height 0.
    std::size_t gridRows = (rows_.size() + 1) / 2;
    double h = 0;
    for (std::size_t r = 0; r < gridRows; ++r) h += gridRowHeight(r) + (r ? rowSpacing : 0);
    return h;
}

QRectF SystemKeysView::cellRect(std::size_t i, QPointF origin, double width) const {
    double column = (width - columnSpacing) / 2;
    double y = origin.y();
    for (std::size_t r = 0; r < i / 2; ++r) y += gridRowHeight(r) + rowSpacing;
    // At width 208 a column is 100 wide, so entry 3 starts 108 from the left, in the second grid
    // row.
    double x = origin.x() + (i % 2) * (column + columnSpacing);
    return {x, y, column, gridRowHeight(i / 2)};
}

QRectF SystemKeysView::descriptionRect(std::size_t i, QPointF origin, double width) const {
    double widestCap = 0;
    // Visits only the entries in i's own column, since i % 2 is the column.
    for (std::size_t k = i % 2; k < rows_.size(); k += 2)
        widestCap = std::max(widestCap, KeyCap::size(rows_[k].first).width());
    const QFontMetricsF m(descriptionFont());
    const QRectF cell = cellRect(i, origin, width);
    const double x = cell.left() + widestCap + cellSpacing;
    return {x, cell.center().y() - m.height() / 2, m.horizontalAdvance(rows_[i].second) + 2, m.height()};
}

void SystemKeysView::paint(QPainter& painter, QPointF origin, double width, const Palette& palette) const {
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        QRectF cell = cellRect(i, origin, width);
        QSizeF cap = KeyCap::size(rows_[i].first);
        KeyCap::paint(painter, QPointF(cell.left(), cell.center().y() - cap.height() / 2), rows_[i].first,
                      palette.color(Tone::primary), palette);
        // Nothing restores the painter here, so the caller gets it back with this font and pen.
        painter.setFont(descriptionFont());
        painter.setPen(palette.color(Tone::secondary));
        painter.drawText(descriptionRect(i, origin, width), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         rows_[i].second);
    }
}

}  // namespace zembrin::ui
