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

Tray::Tray() {
    repaintIcon();
    icon_.setToolTip("Zembrin");
    icon_.setContextMenu(&menu_);
    // A right click opens the context menu by itself; a left click (or a host's
    // Activate) opens it too, as a menu-bar item's menu opens.
    connect(&icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger && !menu_.isVisible()) menu_.popup(QCursor::pos());
    });
    // A fresh trust query and the current switches every time the menu opens.
    connect(&menu_, &QMenu::aboutToShow, this, &Tray::rebuild);
    settingsToken_ = Settings::shared().subscribe([this] {
        // The will-change notice comes before the value is set: rebuild once it is.
        QTimer::singleShot(0, this, &Tray::rebuild);
    });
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

Tray::~Tray() {
    qApp->removeEventFilter(this);
    Settings::shared().unsubscribe(settingsToken_);
}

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

void Tray::rebuild() {
    // clear() deletes the menu's own actions only; a submenu, its group and its
    // choices are the submenu's, so they go with it.
    menu_.clear();
    qDeleteAll(submenus_);
    submenus_.clear();
    for (const MenuItem& item : MenuContent::build()) {
        switch (item.kind) {
            case MenuItem::Kind::separator: menu_.addSeparator(); break;
            case MenuItem::Kind::text: menu_.addAction(QString::fromStdString(item.label))->setEnabled(false); break;
            case MenuItem::Kind::button: {
                QAction* action = menu_.addAction(QString::fromStdString(item.label));
                if (!item.commandKey.empty())  // the command key is Control here
                    action->setShortcut(QKeySequence(QString("Ctrl+") + QString::fromStdString(item.commandKey)));
                auto run = item.action;
                connect(action, &QAction::triggered, this, [run] {
                    if (run) run();
                });
                break;
            }
            case MenuItem::Kind::toggle: {
                QAction* action = menu_.addAction(QString::fromStdString(item.label));
                action->setCheckable(true);
                action->setChecked(item.isOn && item.isOn());
                auto set = item.setOn;
                connect(action, &QAction::triggered, this, [set](bool on) {
                    if (set) set(on);
                });
                break;
            }
            case MenuItem::Kind::picker: {
                QMenu* sub = menu_.addMenu(QString::fromStdString(item.label));
                submenus_.push_back(sub);
                auto* group = new QActionGroup(sub);
                const int current = item.selected ? item.selected() : -1;
                for (int i = 0; i < static_cast<int>(item.choices.size()); ++i) {
                    QAction* choice = sub->addAction(QString::fromStdString(item.choices[i]));
                    choice->setCheckable(true);
                    choice->setChecked(i == current);
                    group->addAction(choice);
                    auto select = item.select;
                    connect(choice, &QAction::triggered, this, [select, i] {
                        if (select) select(i);
                    });
                }
                break;
            }
        }
    }
}

}  // namespace zembrin::ui
