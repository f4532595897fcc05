// A fresh set of services on a fresh simulated desktop, plus helpers to let the
// views catch up with the model and to render them.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QWidget>

#include "Style.h"
#include "logic/Fixture.h"

namespace zembrin::ui::testing {

class UiTest : public zembrin::testing::ZembrinTest {
protected:
    /// Lets the views run the refreshes their model notifications scheduled.
    static void settle() { QCoreApplication::processEvents(); }

    /// Advances the virtual clock, then lets the views refresh.
    void at(double seconds) {
        desk.advanceTo(seconds);
        settle();
    }

    /// Renders a widget on a plain background of its palette's window colour.
    static QImage render(QWidget& widget, const QColor& background) {
        QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(background);
        widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }
    /// Keeps a render under the build folder for people to look at.
    static void save(const QImage& image, const QString& name) {
        QDir().mkpath(QStringLiteral(ZEMBRIN_RENDER_DIR));
        image.save(QStringLiteral(ZEMBRIN_RENDER_DIR "/") + name + QStringLiteral(".png"));
    }
};

}  // namespace zembrin::ui::testing
