#include "Looks.h"

#include <algorithm>

namespace zembrin::ui {

namespace {
bool held(const ConsoleModel& model, PadKey key) { return model.pressed.get() == key || model.holding.get() == key; }
}  // namespace

PadLook padLook(const ConsoleModel& model) {
    PadLook look;
    for (PadKey key : {PadKey::up, PadKey::down, PadKey::left, PadKey::right}) {
        ArrowLook& arrow = look.arrows[static_cast<std::size_t>(key)];
        arrow.lit = held(model, key);
        arrow.fillOpacity = arrow.lit ? 0.24 : 0.001;
        arrow.scale = arrow.lit ? 0.9 : 1;
        arrow.ringRunning = arrow.lit && (key == PadKey::left || key == PadKey::right);
    }
    look.center.lit = model.pressed.get() == PadKey::play;
    look.center.fillOpacity = look.center.lit ? 0.26 : 0.1;
    look.center.shadowOpacity = look.center.lit ? 0 : 0.2;
    look.center.scale = look.center.lit ? 0.92 : 1;

    auto caption = [&](std::string text, PadKey key) {
        bool lit = model.isLit(key);
        return CaptionLook{std::move(text), lit, lit ? Tone::primary : Tone::secondary};
    };
    look.top = caption("上一集", PadKey::up);
    look.bottom = caption("下一集", PadKey::down);

    auto side = [&](std::string title, std::string hint, PadKey key) {
        bool lit = model.isLit(key);
        return SideCaptionLook{std::move(title), std::move(hint), lit, lit ? Tone::primary : Tone::secondary};
    };
    bool holdingLeft = model.holding.get() == PadKey::left;
    bool holdingRight = model.holding.get() == PadKey::right;
    look.left = side(holdingLeft ? "连退中" : "后退", "按住连退", PadKey::left);
    look.right = side(holdingRight ? "2× 播放" : "快进", "按住 2×", PadKey::right);
    return look;
}

ConsoleLook consoleLook(const ConsoleModel& model, const Settings& settings) {
    ConsoleLook look;
    look.cardOpacity = model.active.get() ? 1 : 0.6;
    look.switchOn = settings.enabled.get();
    look.padOpacity = look.switchOn ? 1 : 0.35;
    look.padTakesMouse = look.switchOn;
    look.appName = "· " + settings.profile.name;
    look.cleanTone = model.isLit(PadKey::clean) ? Tone::primary : Tone::secondary;
    look.showListButton = settings.showSystemKeys.get();
    look.listButtonFill = model.showSystem.get() ? 0.2 : 0.07;
    look.showList = settings.showSystemKeys.get() && model.showSystem.get();
    return look;
}

OnboardingLook onboardingLook(int step, bool mirrorMissing) {
    step = std::clamp(step, 0, 3);
    OnboardingLook look;
    int current = std::min(step, 2);
    for (int i = 0; i < 3; ++i) look.marks[i] = MarkLook{i == current ? 22.0 : 8.0, i <= step};
    switch (step) {
        case 0:
            look.picture = OnboardingLook::Picture::settingsRow;
            look.title = "打开「辅助功能」开关";
            look.button = "去打开";
            break;
        case 1:
            look.picture = OnboardingLook::Picture::phone;
            look.title = "打开手机镜像";
            look.button = "打开手机镜像";
            if (mirrorMissing)
                look.notice =
                    "没有找到手机镜像程序：请安装 scrcpy，或用“-- 命令”指定别的镜像程序；"
                    "手边没有手机，可以先用 scripts/run --demo 试试替身手机。";
            break;
        case 2:
            look.picture = OnboardingLook::Picture::swipeHint;
            look.title = "切到手机镜像，按一下 ↓";
            look.button = "跳过";
            look.prominent = false;
            break;
        default:
            look.picture = OnboardingLook::Picture::checkmark;
            look.title = "可以开始刷剧了";
            look.button = "完成";
            break;
    }
    return look;
}

}  // namespace zembrin::ui
