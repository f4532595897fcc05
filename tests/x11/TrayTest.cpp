// The tray menu as built from the menu content: item kinds, labels, check marks,
// the side picker, the quit shortcut, and the check marks following changes made
// elsewhere (the hotkey), the profile picker. Runs offscreen, where no tray host exists.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTemporaryDir>

#include "Context.h"
#include "Profiles.h"
#include "Settings.h"
#include "TouchPoints.h"
#include "platform/sim/SimDesktop.h"
#include "platform/xdg/Autostart.h"
#include "ui/Tray.h"

// Qt's hooks for debugging tools: called for every QObject made and destroyed.
extern Q_CORE_EXPORT quintptr qtHookData[];

namespace {

/// Counts the QObjects alive while it exists.
class LiveObjects {
public:
    // Qt calls the hooks as plain function addresses with no context argument, so the callbacks
    // and the counter are static and one instance at a time can count. The count restarts at zero
    // here: it is the net change since construction, and goes negative if older objects die.
    LiveObjects() {
        count_ = 0;
        qtHookData[addHook] = reinterpret_cast<quintptr>(&added);
        qtHookData[removeHook] = reinterpret_cast<quintptr>(&removed);
    }
    // Zeroes both slots instead of putting back earlier values, so counting ends with this object
    // and lifetimes must not overlap.
    ~LiveObjects() { qtHookData[addHook] = qtHookData[removeHook] = 0; }
    long count() const { return count_; }

private:
    static constexpr int addHook = 3, removeHook = 4;  // QHooks::AddQObject, QHooks::RemoveQObject
    static void added(QObject*) { ++count_; }
    static void removed(QObject*) { --count_; }
    static inline long count_ = 0;
};

// Matches the whole text exactly and looks at this menu level only; entries of a submenu are
// reached through the found action's menu(). Gives null when nothing matches.
QAction* find(QMenu& menu, const QString& text) {
    for (QAction* action : menu.actions())
        if (action->text() == text) return action;
    return nullptr;
}

class TrayTest : public ::testing::Test {
protected:
    // The context is built from the desk's platform, so it is emplaced after the desk exists and
    // reset before the desk goes.
    TrayTest() { context.emplace(desk.platform()); }
    ~TrayTest() override { context.reset(); }
    sim::SimDesktop desk;
    std::optional<zembrin::Context> context;
};

TEST_F(TrayTest, MenuItemsBecomeActionsBoundToTheSwitches) {
    ::testing::internal::CaptureStderr();
    // Built while stderr is captured, because the hint about the hotkey is written during
    // construction.
    zembrin::ui::Tray tray{zembrin::ui::Tray::sourceOf()};
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(said, ::testing::HasSubstr("Ctrl+Alt+M")) << "no tray host here: say how to switch";

    QMenu& menu = tray.menu();
    QStringList labels;
    // Separators become a dash, so that one string comparison checks order, grouping and wording
    // together.
    for (QAction* action : menu.actions()) labels << (action->isSeparator() ? "—" : action->text());
    EXPECT_THAT(
        labels.join("|").toStdString(),
        ::testing::StrEq(
            "启用快捷键    Ctrl+Alt+M|显示控制台|控制台位置|控制台里显示 ⌘ 系统快捷键|—|当前 App：红果短剧|选择配置|"
            "显示触点|校准触点…|—|打开手机镜像|首次使用引导…|—|退出Zembrin"));
    EXPECT_FALSE(find(menu, "当前 App：红果短剧")->isEnabled());
    EXPECT_EQ(find(menu, "退出Zembrin")->shortcut(), QKeySequence("Ctrl+Q"));

    QAction* enabled = find(menu, "启用快捷键    Ctrl+Alt+M");
    ASSERT_TRUE(enabled->isCheckable());
    EXPECT_TRUE(enabled->isChecked());
    enabled->trigger();
    EXPECT_FALSE(zembrin::Settings::shared().enabled.get());
    // The switch has to reach the stored settings too, not just the shared object in memory.
    EXPECT_EQ(desk.storedSetting("enabled"), platform::StoredValue{false});

    // The side picker: two exclusive choices, the current one checked.
    QMenu* side = find(menu, "控制台位置")->menu();
    ASSERT_TRUE(side);
    ASSERT_EQ(side->actions().size(), 2);
    EXPECT_TRUE(side->actions()[0]->isChecked());  // 镜像窗口右侧: dockLeft false by default
    side->actions()[1]->trigger();
    EXPECT_TRUE(zembrin::Settings::shared().dockLeft.get());
}

TEST_F(TrayTest, TheProfilePickerListsTheFilesAndTheLineFollowsTheChoice) {
    // The file is in place before the profiles start and the tray is built, so the picker has two
    // entries: the built-in one at 0 and this one at 1.
    desk.writeProfileFile("pixel7", "name = 红果 Pixel\n");
    zembrin::Profiles::shared().start();
    zembrin::ui::Tray tray{zembrin::ui::Tray::sourceOf()};
    QMenu* picker = find(tray.menu(), "选择配置")->menu();
    ASSERT_TRUE(picker);
    ASSERT_EQ(picker->actions().size(), 2);
    EXPECT_EQ(picker->actions()[0]->text(), "内置配置");
    EXPECT_TRUE(picker->actions()[0]->isChecked());
    picker->actions()[1]->trigger();
    QApplication::processEvents();  // the menu is rebuilt once the profile has changed
    EXPECT_TRUE(find(tray.menu(), "当前 App：红果 Pixel"));
    EXPECT_TRUE(find(tray.menu(), "选择配置")->menu()->actions()[1]->isChecked());

    QAction* points = find(tray.menu(), "显示触点");
    ASSERT_TRUE(points && points->isCheckable());
    EXPECT_FALSE(points->isChecked());
    points->trigger();
    EXPECT_TRUE(zembrin::TouchPoints::shared().shown.get());
}

TEST_F(TrayTest, CheckMarksFollowChangesMadeElsewhereAndTheMissingPermissionComesFirst) {
    zembrin::ui::Tray tray{zembrin::ui::Tray::sourceOf()};
    zembrin::Settings::shared().showConsole = false;  // e.g. from another view
    QApplication::processEvents();
    EXPECT_FALSE(find(tray.menu(), "显示控制台")->isChecked());

    desk.setTrusted(false);
    tray.refresh();  // as when the menu opens
    QApplication::processEvents();
    ASSERT_FALSE(tray.menu().actions().isEmpty());
    EXPECT_EQ(tray.menu().actions()[0]->text(), "需要授权「辅助功能」…");
    EXPECT_TRUE(tray.menu().actions()[1]->isSeparator());
}

TEST_F(TrayTest, ToggleAfterToggleLeavesNoObjectBehind) {
    zembrin::ui::Tray tray{zembrin::ui::Tray::sourceOf()};
    LiveObjects live;
    // Even steps flip the console; odd steps pick a side, 1 the left and 3 the right, counted
    // modulo 4. Each pick is therefore a real change, and four steps bring both settings back to
    // where they began.
    auto toggle = [&](int i) {
        // The menu is rebuilt after every change: take each action afresh.
        if (i % 2)
            find(tray.menu(), "控制台位置")->menu()->actions()[i % 4 == 1 ? 1 : 0]->trigger();
        else
            find(tray.menu(), "显示控制台")->trigger();
        QApplication::processEvents();
    };
    // One full cycle first, so that objects made once on first use are not counted as left behind.
    for (int i = 0; i < 4; ++i) toggle(i);
    const long before = live.count();
    // 1,000 steps are 250 full cycles, so the menu is compared in the same state as at the
    // baseline. The console flips 502 times in all, an even number, and ends up shown.
    for (int i = 0; i < 1000; ++i) toggle(i);
    EXPECT_EQ(live.count(), before) << "objects left behind by 1,000 toggles";
    EXPECT_TRUE(zembrin::Settings::shared().showConsole.get());
}

TEST_F(TrayTest, StartAtLoginWritesAndRemovesTheAutostartEntryItsCheckMarkShows) {
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    const QString entry = config.filePath("autostart/zembrin.desktop");
    xdg::Autostart autostart({"/usr/bin/zembrin"});
    // Set before the tray is built: the first test sets no login item and its menu has no such
    // line.
    desk.platform().loginItem = &autostart;
    zembrin::ui::Tray tray{zembrin::ui::Tray::sourceOf()};

    QAction* login = find(tray.menu(), "登录时启动");
    ASSERT_TRUE(login && login->isCheckable());
    EXPECT_FALSE(login->isChecked());
    login->trigger();
    EXPECT_TRUE(QFileInfo::exists(entry));

    tray.refresh();  // as when the menu opens again
    QApplication::processEvents();
    login = find(tray.menu(), "登录时启动");
    EXPECT_TRUE(login->isChecked());
    login->trigger();
    EXPECT_FALSE(QFileInfo::exists(entry));

    // rmdir succeeds only on an empty folder, so this also shows that nothing but the entry had
    // been left there.
    ASSERT_TRUE(QDir(config.path()).rmdir("autostart"));
    QFile blocker(config.filePath("autostart"));  // a file where the folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    tray.refresh();
    QApplication::processEvents();
    ::testing::internal::CaptureStderr();
    find(tray.menu(), "登录时启动")->trigger();
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), ::testing::HasSubstr("could not write"));
    tray.refresh();
    QApplication::processEvents();
    EXPECT_FALSE(find(tray.menu(), "登录时启动")->isChecked()) << "nothing written, nothing checked";
    // The autostart object is local to this test while the desk belongs to the fixture and
    // outlives it, so the pointer is cleared before it would dangle.
    desk.platform().loginItem = nullptr;
    // The environment is process-wide and would otherwise still name the temporary folder after
    // its removal.
    qunsetenv("XDG_CONFIG_HOME");
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleMock(&argc, argv);
    // Must come before the QApplication, whose constructor chooses the platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
