// The tray item: the glyph as a monochrome icon following the palette, and the
// menu built from the menu content each time it opens or the settings change.
// The content is built on the logic's thread and arrives here as plain entries;
// a chosen entry goes back there by its place and label.
#pragma once

#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>
#include <string>
#include <vector>

#include "App.h"
#include "Feed.h"

namespace zembrin::ui {

/// One menu item as the menu shows it.
struct MenuEntry {
    MenuItem::Kind kind = MenuItem::Kind::separator;
    std::string label;
    bool on = false;                   // toggle
    std::vector<std::string> choices;  // picker
    int selected = -1;                 // picker
    std::string shortcutKey;
    friend bool operator==(const MenuEntry&, const MenuEntry&) = default;
};
using MenuLook = std::vector<MenuEntry>;

class Tray final : public QObject {
    Q_OBJECT
public:
    /// The menu's content and what choosing an entry does.
    struct Source {
        Feed<MenuLook> menu;
        /// Runs the entry at this place if it still has this label: a button's action, a toggle set to
        /// value != 0, a picker's choice number value. Queued on the logic's thread.
        std::function<void(std::size_t place, const std::string& label, int value)> choose;
    };
    /// On the logic's thread: the menu content, rebuilt after each change of the settings.
    static Source sourceOf();

    /// Shows the tray icon; without a tray host, says once how to switch interception.
    explicit Tray(Source source);
    ~Tray() override;

    /// Whether a tray host shows the icon.
    static bool available() { return QSystemTrayIcon::isSystemTrayAvailable(); }
    /// The menu as it stands (rebuilt on demand).
    QMenu& menu() { return menu_; }
    /// As the menu opens: rebuilt from the content last read (a check mark Qt flipped on a click that
    /// changed nothing comes back), and read afresh, which the menu follows once it is read.
    void refresh();
    /// Rebuilds the menu from the latest content.
    void rebuild();

    /// Shows a one-line message by the icon, where a tray host shows one.
    void notify(const std::string& message);

    /// The program's glyph in one colour at the usual tray sizes.
    static QIcon glyphIcon(const QColor& color);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void repaintIcon();

    QMenu menu_;
    std::vector<QMenu*> submenus_;  // the last build's, owned by menu_
    QSystemTrayIcon icon_;
    Source source_;
    MenuLook built_;
};

}  // namespace zembrin::ui
