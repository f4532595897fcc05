// The tray item: the glyph as a monochrome icon following the palette, and the
// menu built from the menu content each time it opens or the settings change.
#pragma once

#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>
#include <vector>

namespace zembrin::ui {

class Tray final : public QObject {
    Q_OBJECT
public:
    /// Shows the tray icon; without a tray host, says once how to switch interception.
    Tray();
    ~Tray() override;

    /// Whether a tray host shows the icon.
    static bool available() { return QSystemTrayIcon::isSystemTrayAvailable(); }
    /// The menu as it stands (rebuilt on demand).
    QMenu& menu() { return menu_; }
    /// Rebuilds the menu from the menu content.
    void rebuild();

    /// The program's glyph in one colour at the usual tray sizes.
    static QIcon glyphIcon(const QColor& color);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void repaintIcon();

    QMenu menu_;
    std::vector<QMenu*> submenus_;  // the last build's, owned by menu_
    QSystemTrayIcon icon_;
    int settingsToken_ = 0;
};

}  // namespace zembrin::ui
