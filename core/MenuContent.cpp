#include <algorithm>

#include "App.h"
#include "Calibration.h"
#include "Context.h"
#include "Onboarding.h"
#include "Profiles.h"
#include "Settings.h"
#include "TouchPoints.h"

namespace zembrin::MenuContent {

namespace {

MenuItem separator() { return MenuItem{}; }

MenuItem button(std::string label, std::function<void()> action) {
    MenuItem item;
    item.kind = MenuItem::Kind::button;
    item.label = std::move(label);
    item.action = std::move(action);
    return item;
}

// Bound two-way: the item reads the switch whenever it is drawn, and writing
// it goes through the settings store, which notifies and stores at once.
MenuItem toggle(std::string label, Observed<bool> Settings::*property) {
    MenuItem item;
    item.kind = MenuItem::Kind::toggle;
    item.label = std::move(label);
    item.isOn = [property] { return (Settings::shared().*property).get(); };
    item.setOn = [property](bool on) { Settings::shared().*property = on; };
    return item;
}

void showOnboarding() { OnboardingController::shared().show(); }

}  // namespace

std::vector<MenuItem> build() {
    std::vector<MenuItem> items;
    if (!os().events.canPostInput()) {
        items.push_back(button("需要授权「辅助功能」…", showOnboarding));
        items.push_back(separator());
    }
    // Four spaces, then the hotkey's name: part of the text, not a shortcut of the item.
    items.push_back(toggle("启用快捷键    Ctrl+Alt+M", &Settings::enabled));
    items.push_back(toggle("显示控制台", &Settings::showConsole));

    MenuItem side;
    side.kind = MenuItem::Kind::picker;
    side.label = "控制台位置";
    side.choices = {"镜像窗口右侧", "镜像窗口左侧"};  // false, true
    side.selected = [] { return Settings::shared().dockLeft.get() ? 1 : 0; };
    side.select = [](int choice) {
        if (choice == 0 || choice == 1) Settings::shared().dockLeft = choice == 1;
    };
    items.push_back(std::move(side));

    items.push_back(toggle("控制台里显示 ⌘ 系统快捷键", &Settings::showSystemKeys));
    items.push_back(separator());

    MenuItem app;
    app.kind = MenuItem::Kind::text;
    app.label = "当前 App：" + Settings::shared().profile.name;
    items.push_back(std::move(app));

    // The profiles as they are on disk now: the menu is built afresh each time it opens.
    MenuItem profiles;
    profiles.kind = MenuItem::Kind::picker;
    profiles.label = "选择配置";
    const auto names = Profiles::shared().available();
    for (const auto& name : names)
        profiles.choices.push_back(name == Profiles::builtInName ? std::string("内置配置") : name);
    profiles.selected = [names] {
        // A chosen file that has gone is not offered: the check goes to the profile in use.
        auto& current = Profiles::shared();
        auto it = std::find(names.begin(), names.end(), current.chosen());
        if (it == names.end()) it = std::find(names.begin(), names.end(), current.inUse());
        return it == names.end() ? -1 : static_cast<int>(it - names.begin());
    };
    profiles.select = [names](int choice) {
        if (choice >= 0 && choice < static_cast<int>(names.size())) Profiles::shared().choose(names[choice]);
    };
    items.push_back(std::move(profiles));

    MenuItem points;
    points.kind = MenuItem::Kind::toggle;
    points.label = "显示触点";
    points.isOn = [] { return TouchPoints::shared().shown.get(); };
    points.setOn = [](bool on) { TouchPoints::shared().show(on); };
    items.push_back(std::move(points));
    items.push_back(button("校准触点…", [] { Calibration::shared().start(); }));
    items.push_back(separator());

    items.push_back(button("打开手机镜像", Permissions::openMirroring));
    items.push_back(button("首次使用引导…", showOnboarding));
    if (os().loginItem) {
        // Checked while the autostart entry exists, asked afresh each time the item is drawn.
        MenuItem login;
        login.kind = MenuItem::Kind::toggle;
        login.label = "登录时启动";
        login.isOn = [] { return os().loginItem && os().loginItem->isEnabled(); };
        login.setOn = [](bool on) {
            if (os().loginItem) os().loginItem->setEnabled(on);
        };
        items.push_back(std::move(login));
    }
    items.push_back(separator());

    MenuItem quit = button("退出Zembrin", [] { os().windowing.quitProgram(); });
    quit.shortcutKey = "q";
    items.push_back(std::move(quit));
    return items;
}

}  // namespace zembrin::MenuContent
