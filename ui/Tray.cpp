#include "ui/Tray.h"

#include "ui/GlyphPainter.h"

#include <QActionGroup>
#include <QApplication>
#include <QTimer>
#include <cstdio>

#include "App.h"
#include "Settings.h"

namespace zembrin::ui {

QIcon Tray::glyphIcon(const QColor& color) { return GlyphPainter::icon(color); }

Tray::Tray() {
    repaintIcon();
    icon_.setToolTip("Zembrin");
    icon_.setContextMenu(&menu_);
    // A fresh trust query and the current switches every time the menu opens.
    connect(&menu_, &QMenu::aboutToShow, this, &Tray::rebuild);
    settingsToken_ = Settings::shared().subscribe([this] {
        // The will-change notice comes before the value is set: rebuild once it is.
        QTimer::singleShot(0, this, &Tray::rebuild);
    });
    qApp->installEventFilter(this);
    rebuild();
    icon_.show();
    if (!available())
        std::fprintf(stderr,
                     "Zembrin: no system tray is running here, so there is no Zembrin menu; Zembrin keeps working, "
                     "and Control+Alt+M switches interception on and off.\n");
}

Tray::~Tray() {
    qApp->removeEventFilter(this);
    Settings::shared().unsubscribe(settingsToken_);
}

bool Tray::eventFilter(QObject* watched, QEvent* event) {
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange) repaintIcon();
    return QObject::eventFilter(watched, event);
}

void Tray::repaintIcon() { icon_.setIcon(glyphIcon(QApplication::palette().color(QPalette::WindowText))); }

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
