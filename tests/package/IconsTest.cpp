// The icons rendered at build time: each size is the glyph on its rounded
// square (transparent corners, the white centre dot, the accent around it),
// and the scalable icon draws the same picture as the largest bitmap.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

namespace {

const QString icons = ZEMBRIN_ICONS;

TEST(Icons, EverySizeShowsTheGlyphOnItsSquare) {
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        SCOPED_TRACE(size);
        const QImage png(icons + QString("/hicolor/%1x%1/apps/zembrin.png").arg(size));
        ASSERT_FALSE(png.isNull());
        EXPECT_EQ(png.size(), QSize(size, size));
        EXPECT_EQ(qAlpha(png.pixel(0, 0)), 0) << "corners are transparent";
        EXPECT_EQ(qAlpha(png.pixel(size - 1, size - 1)), 0);
        const QColor centre = png.pixelColor(size / 2, size / 2);
        if (size >= 22) {  // at 16 pixels the dot is smaller than a pixel's worth of white
            EXPECT_GT(centre.lightness(), 200) << "the white centre dot";
        }
        const QColor margin = png.pixelColor(size / 2, size * 0.12);  // on the square, above the glyph
        EXPECT_EQ(margin.alpha(), 255);
        EXPECT_GT(margin.blue(), margin.red() + 60) << "the accent blue";
    }
}

TEST(Icons, TheScalableIconIsTheSamePicture) {
    QSvgRenderer svg(icons + "/hicolor/scalable/apps/zembrin.svg");
    ASSERT_TRUE(svg.isValid());
    const QImage png =
        QImage(icons + "/hicolor/512x512/apps/zembrin.png").convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage drawn(png.size(), QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    svg.render(&painter);
    painter.end();

    double difference = 0;
    int far = 0;
    for (int y = 0; y < png.height(); ++y) {
        for (int x = 0; x < png.width(); ++x) {
            const QRgb a = png.pixel(x, y), b = drawn.pixel(x, y);
            const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                    std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
            difference += d;
            far += d > 64;
        }
    }
    EXPECT_LT(difference / (png.width() * png.height()), 2.0) << "mean difference per pixel";
    EXPECT_LT(far, png.width() * png.height() / 200) << "pixels far apart (edges may differ by antialiasing)";
}

}  // namespace
