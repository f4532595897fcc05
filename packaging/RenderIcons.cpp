// Renders the application icon from the program's glyph into an icon theme
// tree: OUT/hicolor/NxN/apps/zembrin.png at the sizes desktops look for, and
// OUT/hicolor/scalable/apps/zembrin.svg. Run at build time; no display needed.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

#include <cstdio>

#include "ui/GlyphPainter.h"

namespace {
// The light palette's accent: the installed icon does not follow the desktop's colours.
const QColor accent(0, 122, 255);
constexpr int sizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};
constexpr int svgSize = 256;
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT-DIRECTORY\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QDir out(QString::fromLocal8Bit(argv[1]));
    bool ok = true;
    for (int size : sizes) {
        const QString dir = QString("hicolor/%1x%1/apps").arg(size);
        ok = out.mkpath(dir) &&
             zembrin::ui::GlyphPainter::appIcon(size, accent).save(out.filePath(dir + "/zembrin.png"));
        if (!ok) break;
    }
    if (ok && out.mkpath("hicolor/scalable/apps")) {
        QSvgGenerator svg;
        svg.setFileName(out.filePath("hicolor/scalable/apps/zembrin.svg"));
        svg.setSize(QSize(svgSize, svgSize));
        svg.setViewBox(QRect(0, 0, svgSize, svgSize));
        svg.setTitle("Zembrin");
        QPainter painter;
        ok = painter.begin(&svg);
        if (ok) zembrin::ui::GlyphPainter::paintAppIcon(painter, QRectF(0, 0, svgSize, svgSize), accent);
        ok = ok && painter.end();
    }
    if (!ok) std::fprintf(stderr, "could not write the icons into %s\n", argv[1]);
    return ok ? 0 : 1;
}
