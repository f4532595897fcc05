/*
 * Checks the menu as plain data: MenuContent::build() returns a list of items, and the tests find
 * an item by its label and call its callbacks as a click would. The callbacks read and write the
 * live settings, so a menu built once has to follow changes made by the hotkey, by code or by the
 * platform. Which items exist is settled at build time, so a test that changes the permission or
 * the login item builds again.
 */
#include <gmock/gmock.h>

#include "App.h"
#include "Fixture.h"
#include "KeyTap.h"
#include "Mirror.h"
#include "Settings.h"

namespace zembrin::testing {
namespace {

using Kind = MenuItem::Kind;

class MenuTest : public ZembrinTest {
protected:
    /// The item with this label; fails the test when there is none.
    const MenuItem& item(const std::vector<MenuItem>& menu, std::string_view label) {
        // The result refers into the caller's vector, so the menu must be kept in a variable for
        // as long as the item is used. The first match wins, which matters for separators, as they
        // share the empty label.
        for (const auto& entry : menu)
            if (entry.label == label) return entry;
        // ADD_FAILURE does not end the test, so a reference still has to be returned; the static
        // item keeps it valid.
        ADD_FAILURE() << "no item " << label;
        static const MenuItem none;
        return none;
    }
    static constexpr std::string_view enabledLabel = "启用快捷键    Ctrl+Alt+M";
};

TEST_F(MenuTest, ItemsInOrderWithAndWithoutThePermission) {
    struct Line {
        Kind kind;
        std::string label;
        bool operator==(const Line&) const = default;
    };
    const std::vector<Line> always = {
        {Kind::toggle, "启用快捷键    Ctrl+Alt+M"},
        {Kind::toggle, "显示控制台"},
        {Kind::picker, "控制台位置"},
        {Kind::toggle, "控制台里显示 ⌘ 系统快捷键"},
        {Kind::separator, ""},
        {Kind::text, "当前 App：红果短剧"},
        {Kind::picker, "选择配置"},
        {Kind::toggle, "显示触点"},
        {Kind::button, "校准触点…"},
        {Kind::separator, ""},
        {Kind::button, "打开手机镜像"},
        {Kind::button, "首次使用引导…"},
        {Kind::separator, ""},
        {Kind::button, "退出Zembrin"},
    };
    auto lines = [] {
        std::vector<Line> result;
        for (const auto& entry : MenuContent::build()) result.push_back({entry.kind, entry.label});
        return result;
    };

    EXPECT_EQ(lines(), always);

    desk.setTrusted(false);  // the trust query is made afresh at every build
    // Without the permission the request and a separator go in front, and the rest of the menu
    // keeps its order.
    auto withRequest = always;
    withRequest.insert(withRequest.begin(), {{Kind::button, "需要授权「辅助功能」…"}, {Kind::separator, ""}});
    EXPECT_EQ(lines(), withRequest);
}

TEST_F(MenuTest, TogglesAreBoundBothWays) {
    const struct {
        std::string_view label;
        Observed<bool> Settings::*property;
        std::string key;
    } toggles[] = {
        {enabledLabel, &Settings::enabled, "enabled"},
        {"显示控制台", &Settings::showConsole, "showConsole"},
        {"控制台里显示 ⌘ 系统快捷键", &Settings::showSystemKeys, "showSystemKeys"},
    };
    // Built once for all three toggles, so the checks below show the callbacks reading the current
    // value and not one copied at build time.
    auto menu = MenuContent::build();
    for (const auto& [label, property, key] : toggles) {
        SCOPED_TRACE(label);
        auto& value = Settings::shared().*property;
        const auto& toggle = item(menu, label);
        // Fatal, because the lines below call both callbacks.
        ASSERT_TRUE(toggle.isOn && toggle.setOn);
        EXPECT_TRUE(toggle.isOn());  // all three default on

        toggle.setOn(false);
        EXPECT_FALSE(value);
        EXPECT_EQ(desk.settingWrites().back(), (std::pair<std::string, bool>{key, false}));
        value = true;  // changed elsewhere: the item follows
        EXPECT_TRUE(toggle.isOn());
    }
}

TEST_F(MenuTest, TheHotkeyAndTheToggleFlipTheSameSwitch) {
    KeyTap::shared().start();
    auto menu = MenuContent::build();
    const auto& toggle = item(menu, enabledLabel);
    EXPECT_TRUE(desk.keyDown(platform::Key::m, platform::modifier::control | platform::modifier::alt));
    EXPECT_FALSE(toggle.isOn());
    toggle.setOn(true);
    EXPECT_TRUE(Settings::shared().enabled);
    EXPECT_TRUE(toggle.shortcutKey.empty());  // Ctrl+Alt+M is text in the label, not a shortcut of the item
}

TEST_F(MenuTest, SidePickerFollowsAndStoresDockLeft) {
    // The value is stored first and the program restarted after it, so the new Context starts from
    // the stored side. Index 0 stands for right and index 1 for left.
    desk.storeSetting("dockLeft", true);
    restart();
    auto menu = MenuContent::build();
    const auto& side = item(menu, "控制台位置");
    EXPECT_EQ(side.choices, (std::vector<std::string>{"镜像窗口右侧", "镜像窗口左侧"}));
    EXPECT_EQ(side.selected(), 1);

    side.select(0);
    EXPECT_FALSE(Settings::shared().dockLeft);
    EXPECT_EQ(desk.storedSetting("dockLeft"), platform::StoredValue{false});
    EXPECT_EQ(side.selected(), 0);

    side.select(1);
    EXPECT_TRUE(Settings::shared().dockLeft);

    // An index outside the two choices must leave the setting alone and also cause no write to the
    // store, so the number of writes is compared as well.
    const auto writes = desk.settingWrites().size();
    side.select(2);  // no such choice
    side.select(-1);
    EXPECT_TRUE(Settings::shared().dockLeft);
    EXPECT_EQ(desk.settingWrites().size(), writes);
}

TEST_F(MenuTest, ButtonsDoWhatTheySay) {
    // The permission is withdrawn before the build, otherwise the request item used first would
    // not be in the menu.
    desk.setTrusted(false);
    desk.install(std::string(Mirror::programId), "/usr/bin/scrcpy");
    auto menu = MenuContent::build();

    item(menu, "需要授权「辅助功能」…").action();
    item(menu, "首次使用引导…").action();
    // Both items lead to the same window: it is created once and shown twice.
    EXPECT_EQ(desk.onboardingWindowsCreated(), 1);
    EXPECT_EQ(desk.onboardingWindow()->shows, 2);

    item(menu, "打开手机镜像").action();
    EXPECT_EQ(desk.openedPrograms().size(), 1u);

    const auto& quit = item(menu, "退出Zembrin");
    EXPECT_EQ(quit.shortcutKey, "q");
    EXPECT_EQ(desk.terminations(), 0);
    quit.action();
    EXPECT_EQ(desk.terminations(), 1);

    for (const auto& entry : menu) {
        // Compared by address, which works because quit refers to an element of this same menu.
        if (&entry != &quit) {
            EXPECT_TRUE(entry.shortcutKey.empty()) << entry.label;
        }
    }
}

TEST_F(MenuTest, StartAtLoginFollowsTheLoginItemWhenThePlatformHasOne) {
    // A login item held in memory. asked records the requests, including refused ones, and refuse
    // stands for a platform that can't write the entry: the state stays and the answer is false.
    struct FakeLoginItem final : platform::LoginItem {
        bool enabled = false;
        bool refuse = false;
        std::vector<bool> asked;
        bool isEnabled() override { return enabled; }
        bool setEnabled(bool on) override {
            asked.push_back(on);
            if (!refuse) enabled = on;
            return !refuse;
        }
    } login;
    auto labels = [] {
        std::vector<std::string> result;
        for (const auto& entry : MenuContent::build()) result.push_back(entry.label);
        return result;
    };
    EXPECT_THAT(labels(), ::testing::Not(::testing::Contains("登录时启动")));  // a platform without one

    desk.platform().loginItem = &login;
    const auto all = labels();
    const auto at = std::find(all.begin(), all.end(), "登录时启动");
    ASSERT_NE(at, all.end());
    EXPECT_EQ(*(at - 1), "首次使用引导…");

    auto menu = MenuContent::build();
    const auto& toggle = item(menu, "登录时启动");
    EXPECT_EQ(toggle.kind, Kind::toggle);
    EXPECT_FALSE(toggle.isOn());
    toggle.setOn(true);
    EXPECT_TRUE(toggle.isOn());
    login.enabled = false;  // the entry removed behind our back: the check mark follows
    EXPECT_FALSE(toggle.isOn());
    login.refuse = true;  // cannot be written: the check mark stays off
    toggle.setOn(true);
    EXPECT_FALSE(toggle.isOn());
    // Two requests came from the two setOn calls. Reading the state and changing the entry
    // directly add none.
    EXPECT_EQ(login.asked, (std::vector<bool>{true, true}));
    EXPECT_TRUE(desk.settingWrites().empty()) << "start at login is no setting of the store";
    // login is a local of this test while the desktop belongs to the fixture and lives longer, so
    // the pointer is taken back before login goes out of scope.
    desk.platform().loginItem = nullptr;
}

}  // namespace
}  // namespace zembrin::testing
