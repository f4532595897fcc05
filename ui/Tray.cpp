#include "ui/Tray.h"

#include "platform/x11/X11Desktop.h"
#include "ui/GlyphPainter.h"

#include <QActionGroup>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "App.h"
#include "Settings.h"

namespace zembrin::ui {

QIcon Tray::glyphIcon(const QColor& color) { return GlyphPainter::icon(color); }

Tray::Source Tray::sourceOf() {
    // The items with their actions stay here, on the logic's thread; the menu gets their looks.
    auto items = std::make_shared<std::vector<MenuItem>>();
    Feed<MenuLook> menu([items] {
        *items = MenuContent::build();
        MenuLook look;
        for (const MenuItem& item : *items)
            look.push_back({item.kind, item.label, item.isOn && item.isOn(), item.choices,
                            item.selected ? item.selected() : -1, item.shortcutKey});
        return look;
    });
    menu.observe(Settings::shared());
    auto choose = [items](std::size_t place, const std::string& label, int value) {
        toLogic([items, place, label, value] {
            if (place >= items->size() || (*items)[place].label != label) return;  // the menu changed meanwhile
            const MenuItem& item = (*items)[place];
            switch (item.kind) {
                case MenuItem::Kind::button:
                    if (item.action) item.action();
                    break;
                case MenuItem::Kind::toggle:
                    if (item.setOn) item.setOn(value != 0);
                    break;
                case MenuItem::Kind::picker:
                    if (item.select) item.select(value);
                    break;
                case MenuItem::Kind::separator:
                case MenuItem::Kind::text: break;
            }
        });
    };
    return {menu, choose};
}

Tray::Tray(Source source) : source_(std::move(source)) {
    repaintIcon();
    icon_.setToolTip("Zembrin");
    icon_.setContextMenu(&menu_);
    // A right click opens the context menu by itself; a left click (or a host's
    // Activate) opens it too, as a menu-bar item's menu opens.
    connect(&icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger && !menu_.isVisible()) menu_.popup(QCursor::pos());
    });
    // A fresh check that input can be posted every time the menu opens; the settings' switches arrive as they change.
    connect(&menu_, &QMenu::aboutToShow, this, &Tray::refresh);
    source_.menu.deliver(this, [this](const MenuLook&) { rebuild(); });
    qApp->installEventFilter(this);
    rebuild();
    icon_.show();
    // After showing: Qt selects its own events on the tray as the icon docks.
    x11::Desktop::watchTray(this, [this] { repaintIcon(); });
    if (!available())
        std::fprintf(stderr,
                     "Zembrin: no system tray is running here, so there is no Zembrin menu; Zembrin keeps working, "
                     "and Ctrl+Alt+M switches interception on and off.\n");
}

Tray::~Tray() { qApp->removeEventFilter(this); }

bool Tray::eventFilter(QObject* watched, QEvent* event) {
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange) repaintIcon();
    // An open menu takes the keys, and QMenu ignores Control combinations: its
    // items' shortcuts are honoured here while it is open.
    if (event->type() == QEvent::KeyPress &&
        (watched == &menu_ || std::count(submenus_.begin(), submenus_.end(), watched))) {
        const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
        for (QAction* action : menu_.actions()) {
            if (action->shortcut().isEmpty() || action->shortcut() != pressed || !action->isEnabled()) continue;
            menu_.close();
            action->trigger();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void Tray::repaintIcon() {
    // The tray's own foreground where it states one; otherwise the desktop's
    // text colour with a rim of the opposite, which reads on light and dark panels.
    if (auto foreground = x11::Desktop::trayForeground()) {
        icon_.setIcon(glyphIcon(*foreground));
        return;
    }
    const QColor text = QApplication::palette().color(QPalette::WindowText);
    const QColor rim = text.lightness() < 128 ? QColor(255, 255, 255, 220) : QColor(0, 0, 0, 200);
    icon_.setIcon(GlyphPainter::icon(text, rim));
}

void Tray::notify(const std::string& message) {
    if (available()) icon_.showMessage(QStringLiteral("Zembrin"), QString::fromStdString(message));
}

void Tray::refresh() {
    built_.clear();
    rebuild();
    source_.menu.readAgain();
}

void Tray::rebuild() {
    MenuLook look = source_.menu.latest();
    if (look == built_ && !built_.empty()) return;
    built_ = look;
    // clear() deletes the menu's own actions only; a submenu, its group and its
    // choices are the submenu's, so they go with it.
    menu_.clear();
    qDeleteAll(submenus_);
    submenus_.clear();
    auto choose = source_.choose;
    for (std::size_t place = 0; place < look.size(); ++place) {
        const MenuEntry& item = look[place];
        const QString label = QString::fromStdString(item.label);
        switch (item.kind) {
            case MenuItem::Kind::separator: menu_.addSeparator(); break;
            case MenuItem::Kind::text: menu_.addAction(label)->setEnabled(false); break;
            case MenuItem::Kind::button: {
                QAction* action = menu_.addAction(label);
                if (!item.shortcutKey.empty())  // pressed with Control
                    action->setShortcut(QKeySequence(QString("Ctrl+") + QString::fromStdString(item.shortcutKey)));
                connect(action, &QAction::triggered, this, [choose, place, label = item.label] {
                    if (choose) choose(place, label, 0);
                });
                break;
            }
            case MenuItem::Kind::toggle: {
                QAction* action = menu_.addAction(label);
                action->setCheckable(true);
                action->setChecked(item.on);
                connect(action, &QAction::triggered, this, [choose, place, label = item.label](bool on) {
                    if (choose) choose(place, label, on ? 1 : 0);
                });
                break;
            }
            case MenuItem::Kind::picker: {
                QMenu* sub = menu_.addMenu(label);
                submenus_.push_back(sub);
                auto* group = new QActionGroup(sub);
                for (int i = 0; i < static_cast<int>(item.choices.size()); ++i) {
                    QAction* choice = sub->addAction(QString::fromStdString(item.choices[i]));
                    choice->setCheckable(true);
                    choice->setChecked(i == item.selected);
                    group->addAction(choice);
                    connect(choice, &QAction::triggered, this, [choose, place, label = item.label, i] {
                        if (choose) choose(place, label, i);
                    });
                }
                break;
            }
        }
    }
}

}  // namespace zembrin::ui
