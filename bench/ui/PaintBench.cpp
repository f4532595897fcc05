// One frame of a lit key's animation, as the console panel paints it: the
// card behind the key's area, then the pad's part of it. During a swipe the
// console paints a dozen such frames in the first 0.2 s; what they cost is
// processor time the X server and the input thread share with them.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "Console.h"
#include "ConsoleView.h"
#include "Context.h"
#include "PadView.h"
#include "Settings.h"
#include "Tween.h"
#include "platform/sim/SimDesktop.h"

using namespace zembrin;
using namespace zembrin::ui;

namespace {

void frame(benchmark::State& state, PadKey key, bool alsoCard) {
    auto model = std::make_shared<ConsoleModel>();
    ConsoleView view(model, &Settings::shared());
    view.setPerform([](PadKey) {});
    QCoreApplication::processEvents();
    view.finishAnimations();
    view.resize(view.sizeHint());
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    Tween& lit = const_cast<Tween&>(view.pad()->litTween(key));
    const QRect inPad = PadView::buttonArea(key);
    const QRect inCard = inPad.translated(view.pad()->pos());
    double t = 0;
    for (auto _ : state) {
        t = t >= 1 ? 0 : t + 0.2;
        lit.restart(t, t, motion::instant);
        if (alsoCard)
            view.render(&image, inCard.topLeft(), QRegion(inCard), QWidget::DrawChildren);
        else
            view.pad()->render(&image, inCard.topLeft(), QRegion(inPad), QWidget::DrawChildren);
    }
}

void litDownKeyPadOnly(benchmark::State& state) { frame(state, PadKey::down, false); }
void litDownKeyWithTheCard(benchmark::State& state) { frame(state, PadKey::down, true); }
void litPlayKeyWithTheCard(benchmark::State& state) { frame(state, PadKey::play, true); }
BENCHMARK(litDownKeyPadOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(litDownKeyWithTheCard)->Unit(benchmark::kMicrosecond);
BENCHMARK(litPlayKeyWithTheCard)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    sim::SimDesktop desk;
    Context context(desk.platform());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
