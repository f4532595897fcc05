// Renders the README's screenshots on the offscreen platform: the console at
// rest, with a key lit and with the shortcut list open (light and dark), its
// other states (idle, interception off, F lit, ← held) at 1× and 2×, and the
// onboarding steps. Usage: ui_screenshots OUTPUT_DIR (tools/screenshots).
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <cstdio>
#include <functional>

#include "Console.h"
#include "ConsoleView.h"
#include "Context.h"
#include "OnboardingWindow.h"
#include "Settings.h"
#include "Style.h"
#include "platform/sim/SimDesktop.h"

using namespace zembrin;
using namespace zembrin::ui;

namespace {

// Puts the views into fixed states and saves each as a PNG in the output directory. main first
// creates the simulated desktop and the Context, then calls console() and onboarding() for each
// picture. Both build a fresh view, set its state, run its animations to the end, render it and
// hand the image to write(). A picture that cannot be saved does not stop the others, but the
// program then exits with 1.
constexpr int scale = 2;  // rendered at twice the size, for sharp text in the README

// The image has scale times the pixels, while the device pixel ratio keeps painting in logical
// units: 300 × 400 at scale 2 gives 600 × 800 pixels, yet the painter still fills 300 × 400. The
// parameter hides the constant of the same name, hence ::scale for the default.
QImage backdrop(QSize size, bool dark, int scale = ::scale) {
    QImage image(size * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, dark ? QColor(40, 52, 78) : QColor(170, 196, 230));
    gradient.setColorAt(1, dark ? QColor(70, 40, 70) : QColor(232, 196, 214));
    painter.fillRect(QRect(QPoint(), size), gradient);
    return image;
}

bool write(const QImage& image, const QDir& dir, const char* name) {
    QString path = dir.filePath(QString::fromLatin1(name) + QStringLiteral(".png"));
    if (!image.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

bool console(sim::SimDesktop& desk, const QDir& dir, const char* name, bool dark,
             const std::function<void(ConsoleModel&)>& script, int scale = ::scale) {
    // A new model for each picture, so no pressed key or open list carries over from the one
    // before.
    auto model = std::make_shared<ConsoleModel>();
    ConsoleView view(model, &Settings::shared());
    view.setPerform([](PadKey) {});
    view.setPalette(qtPalette(dark));
    script(*model);
    // Lets change notices the script has queued reach the view before its animations are ended.
    QCoreApplication::processEvents();
    // Without this the picture could catch a transition halfway.
    view.finishAnimations();
    // Measured after the script, because an open list makes the view taller.
    view.resize(view.sizeHint());
    const int margin = 24;
    // The margin counts on both sides, so the image is 48 wider and higher than the view.
    QImage image = backdrop(view.size() + QSize(2 * margin, 2 * margin), dark, scale);
    QPainter painter(&image);
    // DrawChildren alone leaves out the widget's own window background, so the backdrop stays
    // visible around the card.
    view.render(&painter, QPoint(margin, margin), QRegion(), QWidget::DrawChildren);
    // Painting must end before the image is saved.
    painter.end();
    (void)desk;
    return write(image, dir, name);
}

bool onboarding(const QDir& dir, int step, bool dark, bool mirrorMissing = false) {
    OnboardingWindow window({{0, 0}, {460, 340}}, "欢迎使用Zembrin", {},
                            {Feed<OnboardingWindow::State>([=] {
                                 // Returns the same state each time it is asked, so the window
                                 // stays at the wanted step. The values are captured by copy.
                                 return OnboardingWindow::State{step, mirrorMissing};
                             }),
                             {}});
    window.setPalette(qtPalette(dark));
    window.refresh();
    window.finishAnimations();
    QImage image(window.size() * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    window.render(&image);
    // Step 1 with the mirror missing becomes onboarding-step1-missing, and step 2 in dark
    // onboarding-step2-dark.
    QByteArray name =
        "onboarding-step" + QByteArray::number(step) + (mirrorMissing ? "-missing" : "") + (dark ? "-dark" : "");
    return write(image, dir, name.constData());
}

}  // namespace

int main(int argc, char** argv) {
    // Must come before the QApplication, which picks its platform when constructed. A value
    // already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Checked after the QApplication is made, since that removes the options Qt knows from argc
    // and argv.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    QDir dir(QString::fromLocal8Bit(argv[1]));
    // Creates missing parent directories too, and succeeds if the directory is already there.
    if (!dir.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }

    sim::SimDesktop desk;
    Context context(desk.platform());
    bool ok = true;
    for (bool dark : {false, true}) {
        const char* suffix = dark ? "-dark" : "";
        // &= still makes the call after an earlier failure, where && would skip it. The temporary
        // string behind c_str() lives until the call has returned.
        ok &= console(desk, dir, (std::string("console-rest") + suffix).c_str(), dark, [](ConsoleModel&) {});
        ok &= console(desk, dir, (std::string("console-key-lit") + suffix).c_str(), dark, [&](ConsoleModel& model) {
            // The right arrow held past the long-press threshold: lit, ring full, "2× 播放".
            model.pressed = PadKey::right;
            model.holding = PadKey::right;
        });
        ok &= console(desk, dir, (std::string("console-list-open") + suffix).c_str(), dark,
                      [](ConsoleModel& model) { model.showSystem = true; });
    }
    // The states a user meets besides those, at 1× and 2× (for people to check both).
    for (int at : {1, 2}) {
        const std::string x = "-" + std::to_string(at) + "x";
        ok &= console(
            desk, dir, ("console-idle" + x).c_str(), false, [](ConsoleModel& model) { model.active = false; }, at);
        // This is a shared setting, not part of the model, so it is set around the call and put
        // back afterwards; otherwise the later pictures would show interception off as well.
        Settings::shared().enabled = false;
        ok &= console(
            desk, dir, ("console-interception-off" + x).c_str(), false, [](ConsoleModel&) {}, at);
        Settings::shared().enabled = true;
        ok &= console(
            desk, dir, ("console-clean-lit" + x).c_str(), false,
            [](ConsoleModel& model) { model.pressed = PadKey::clearScreen; }, at);
        ok &= console(
            desk, dir, ("console-left-held" + x).c_str(), false,
            [](ConsoleModel& model) {
                model.pressed = PadKey::left;
                model.holding = PadKey::left;  // "连退中"
            },
            at);
    }
    for (int step = 0; step <= 3; ++step) ok &= onboarding(dir, step, false);
    ok &= onboarding(dir, 2, true);
    ok &= onboarding(dir, 1, false, true);  // "打开手机镜像" found no mirroring program
    return ok ? 0 : 1;
}
