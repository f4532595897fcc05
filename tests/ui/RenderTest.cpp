// Offscreen renders: sizes and a few pixels per state. Every render is kept
// under the build folder (tests/ui/renders) for people to look at.
#include <gtest/gtest.h>

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <functional>

#include "ConsolePanel.h"
#include "ConsoleView.h"
#include "GlyphPainter.h"
#include "KeyCap.h"
#include "OnboardingWindow.h"
#include "PadView.h"
#include "Style.h"
#include "Symbols.h"
#include "SystemKeysView.h"
#include "UiFixture.h"
#include "VisualEffectBackground.h"

namespace zembrin::ui::testing {
namespace {

int lightness(QRgb c) { return (qRed(c) + qGreen(c) + qBlue(c)) / 3; }
bool bluish(QRgb c) { return qBlue(c) > qRed(c) + 80 && qBlue(c) > qGreen(c) + 30; }
bool greenish(QRgb c) { return qGreen(c) > qRed(c) + 60 && qGreen(c) > qBlue(c) + 40; }

class PadRender : public UiTest {
protected:
    std::shared_ptr<ConsoleModel> model = std::make_shared<ConsoleModel>();
    PadView pad{model};

    QImage shot(const char* name) {
        settle();
        pad.finishAnimations();
        QImage image = render(pad, Qt::white);
        save(image, QStringLiteral("pad-") + QLatin1String(name));
        return image;
    }
    static QPoint spot(PadKey key, QPointF offset) { return (PadView::buttonCentre(key) + offset).toPoint(); }
};

TEST_F(PadRender, statesOfTheArrowsRingAndCentre) {
    QImage rest = shot("rest");
    ASSERT_EQ(rest.size(), QSize(236, 192));
    // Off the glyphs: inside the lower part of each button's circle.
    // A lit arrow is scaled by 0.9, its ring with it: the ring's middle lies at 17.1.
    const QPointF inside(0, 14), ringTop(0, -17), centreSide(-19, 0);
    EXPECT_FALSE(bluish(rest.pixel(spot(PadKey::right, ringTop))));

    model->tap(PadKey::down);
    QImage down = shot("down-tapped");
    EXPECT_LT(lightness(down.pixel(spot(PadKey::down, inside))),
              lightness(rest.pixel(spot(PadKey::down, inside))) - 25);
    EXPECT_EQ(down.pixel(spot(PadKey::up, inside)), rest.pixel(spot(PadKey::up, inside)));

    at(0.2);  // the press is over; only the caption still glows
    QImage glowing = shot("down-glowing");
    EXPECT_EQ(glowing.pixel(spot(PadKey::down, inside)), rest.pixel(spot(PadKey::down, inside)));

    at(1);
    model->pressed = PadKey::right;
    model->holding = PadKey::right;
    QImage held = shot("right-held");
    EXPECT_TRUE(bluish(held.pixel(spot(PadKey::right, ringTop))));
    EXPECT_TRUE(bluish(held.pixel(spot(PadKey::right, QPointF(-17, 0)))));  // full ring: the far side too
    QRectF caption = pad.sideCaptionRect(PadKey::right);
    EXPECT_NE(held.copy(caption.toAlignedRect()), rest.copy(caption.toAlignedRect()));  // "2× 播放"

    model->release(PadKey::right);
    QImage released = shot("right-released");
    EXPECT_FALSE(bluish(released.pixel(spot(PadKey::right, ringTop))));
    EXPECT_EQ(released.pixel(spot(PadKey::right, inside)), rest.pixel(spot(PadKey::right, inside)));

    model->tap(PadKey::play);
    QImage play = shot("play-tapped");
    EXPECT_LT(lightness(play.pixel(spot(PadKey::play, centreSide))),
              lightness(rest.pixel(spot(PadKey::play, centreSide))) - 25);
}

// The centre button's shadow belongs to its disc: the glyph and "space" are drawn once. A sharp copy
// one point lower (a shadow without its blur) left faint ink under every stroke and read as bold.
TEST_F(PadRender, theCentreButtonsLabelIsDrawnOnce) {
    const QImage image = shot("centre");
    const QPoint c = PadView::buttonCentre(PadKey::play).toPoint();
    const int disc = lightness(image.pixel(c + QPoint(-18, 0)));  // inside the disc, left of the content
    // Rows of the content (glyph and label), strong ink and faint ink apart.
    int faint = 0, strong = 0;
    for (int y = c.y() - 16; y <= c.y() + 18; ++y)
        for (int x = c.x() - 16; x <= c.x() + 16; ++x) {
            const int l = lightness(image.pixel(x, y));
            if (l < disc - 60)
                ++strong;
            else if (l < disc - 8)
                ++faint;
        }
    ASSERT_GT(strong, 20);
    // Drawn once, the strokes' soft edges come to about a third of their ink; the copy took it past half.
    EXPECT_LT(faint, 0.43 * strong) << strong << " strong, " << faint << " faint";
}

TEST_F(PadRender, halfFilledRingCoversTheRightSideOnly) {
    model->pressed = PadKey::left;
    settle();
    pad.finishAnimations();
    // Half way: from the top clockwise, the right half of the ring is drawn.
    const_cast<Tween&>(pad.ringTween(PadKey::left)).restart(0.5, 0.5, motion::instant);
    QImage image = render(pad, Qt::white);
    save(image, QStringLiteral("pad-left-ring-half"));
    EXPECT_TRUE(bluish(image.pixel(spot(PadKey::left, QPointF(17, 0)))));
    EXPECT_FALSE(bluish(image.pixel(spot(PadKey::left, QPointF(-17, 0)))));
}

class ConsoleRender : public UiTest {
protected:
    std::shared_ptr<ConsoleModel> model = std::make_shared<ConsoleModel>();
    ConsoleView view{model, &Settings::shared()};

    QImage shot(const char* name, const QColor& background = QColor(128, 128, 128)) {
        settle();
        view.finishAnimations();
        view.resize(view.sizeHint());
        QImage image = render(view, background);
        save(image, QStringLiteral("console-") + QLatin1String(name));
        return image;
    }
    QPoint padPoint(QPointF offset) const { return (view.layout().pad.center() + offset).toPoint(); }
};

TEST_F(ConsoleRender, cardSizesAndCorners) {
    QImage rest = shot("rest");
    EXPECT_EQ(rest.width(), 260);
    EXPECT_GT(rest.height(), 192 + 10 + 12);
    EXPECT_EQ(view.pad()->geometry(), QRect(12, view.layout().pad.top(), 236, 192));
    // Rounded corners: the very corner shows the background, the card's inside does not.
    EXPECT_EQ(rest.pixel(0, 0), QColor(128, 128, 128).rgb());
    EXPECT_NE(rest.pixel(20, 20), QColor(128, 128, 128).rgb());

    model->showSystem = true;
    QImage open = shot("list-open");
    EXPECT_EQ(open.width(), 260);
    EXPECT_GT(open.height(), rest.height());
    // The first key cap of the list is drawn on the card.
    QPointF firstCap = view.layout().listOrigin + QPointF(3, 3);
    EXPECT_LT(lightness(open.pixel(firstCap.toPoint())), lightness(open.pixel(QPoint(130, 5))) - 10);
}

TEST_F(ConsoleRender, interceptionOffDimsOnlyThePad) {
    QImage on = shot("rest");
    Settings::shared().enabled = false;
    QImage off = shot("interception-off");
    QPoint disc = padPoint(QPointF(-30, -30));  // on the disc, away from the buttons
    QRgb backdrop = on.pixel(QPoint(130, 5));
    EXPECT_LT(std::abs(lightness(off.pixel(disc)) - lightness(backdrop)),
              std::abs(lightness(on.pixel(disc)) - lightness(backdrop)));
    // The header keeps its full strength: the glyph's dot is as dark as before.
    QPoint glyph = view.layout().glyph.center().toPoint();
    EXPECT_EQ(off.pixel(glyph), on.pixel(glyph));
}

// Dimmed views are drawn as one layer at their opacity: a white knob stays white (or neutral grey over
// grey) rather than taking the colour of the track beneath it.
TEST_F(ConsoleRender, dimmedSwitchesKeepTheirWhiteKnob) {
    auto blueCast = [](QRgb pixel) { return qBlue(pixel) - qRed(pixel); };
    // The onboarding window's disabled switch, on white.
    QImage image(60, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        Symbols::toggleSwitch(painter, QRectF(10, 10, 38, 22), true, false, QColor(0, 122, 255), false);
    }
    const QRgb knob = image.pixel(10 + 38 - 1 - 10, 21);  // the knob's centre, at the right end when on
    EXPECT_GE(qRed(knob), 250) << std::hex << knob;
    EXPECT_LT(blueCast(knob), 4) << std::hex << knob;
    EXPECT_GT(blueCast(image.pixel(14, 21)), 40) << "the track is still blue";

    // The header's switch on the idle card.
    model->scheduleIdle();
    at(3);
    ASSERT_FALSE(model->active.get());
    const QImage idle = shot("idle");
    const QRectF toggle = view.layout().toggle;
    const QPoint centre(static_cast<int>(toggle.right() - 1 - (toggle.height() - 2) / 2), int(toggle.center().y()));
    EXPECT_LT(blueCast(idle.pixel(centre)), 8) << std::hex << idle.pixel(centre);
}

// The card's corners: without a compositor the window's mask keeps whole pixels and what it keeps
// must be the card, never a partly painted edge over the black that stands behind; with one, the
// card leaves everything outside its rounded shape untouched.
TEST_F(ConsoleRender, cornersAreCleanWithAndWithoutACompositor) {
    view.setBackdropMode(VisualEffectBackground::Mode::opaque);
    const QImage opaque = shot("corners-opaque", Qt::black);
    const QRegion kept = ConsolePanel::cornerMask(opaque.size());
    // The band along the edge, where the content never reaches: the card there is its light fill.
    QPainterPath inner;
    inner.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(opaque.size())).adjusted(3, 3, -3, -3),
                         ConsoleView::cornerRadius - 3, ConsoleView::cornerRadius - 3);
    int dark = 0;
    for (const QRect& r : kept)
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (!inner.contains(QPointF(x + 0.5, y + 0.5)) && lightness(opaque.pixel(x, y)) < 150) ++dark;
    EXPECT_EQ(dark, 0) << "pixels the mask keeps that show the black behind";

    view.setBackdropMode(VisualEffectBackground::Mode::translucent);
    QImage translucent(view.size(), QImage::Format_ARGB32_Premultiplied);
    translucent.fill(Qt::transparent);
    view.render(&translucent, QPoint(), QRegion(), QWidget::DrawChildren);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(view.size())).adjusted(-0.5, -0.5, 0.5, 0.5),
                         ConsoleView::cornerRadius, ConsoleView::cornerRadius);
    int outside = 0;
    for (int y = 0; y < translucent.height(); ++y)
        for (int x = 0; x < translucent.width(); ++x)
            if (!shape.contains(QPointF(x + 0.5, y + 0.5)) && qAlpha(translucent.pixel(x, y)) > 0) ++outside;
    EXPECT_EQ(outside, 0) << "pixels painted outside the rounded card";
}

// The dot before the app's name is a small dot close to the name, on the middle of its lower-case
// letters: the CJK font's "·" is a full em wide and left a wide, uneven gap.
TEST_F(ConsoleRender, theDotBeforeTheAppNameSitsCloseAndSmall) {
    const QImage image = shot("header");
    const QRectF name = view.layout().appName;
    const int top = int(name.top()), bottom = int(name.bottom());
    const int card = lightness(image.pixel(int(name.left()) - 2, int(name.center().y())));
    auto inked = [&](int x) {
        for (int y = top; y <= bottom; ++y)
            if (lightness(image.pixel(x, y)) < card - 40) return true;
        return false;
    };
    // The first run of inked columns is the dot; the next one begins the name.
    int x = int(name.left());
    while (x < name.right() && !inked(x)) ++x;
    const int dotStart = x;
    while (x < name.right() && inked(x)) ++x;
    const int dotEnd = x;
    while (x < name.right() && !inked(x)) ++x;
    const int nameStart = x;
    EXPECT_LE(dotEnd - dotStart, 3) << "a small dot";
    EXPECT_LE(nameStart - dotEnd, 6) << "close to the name";
}

// In the shortcut list's "Alt+ ← →" the CJK font's arrow, which has no side bearing, keeps off the "+".
TEST_F(ConsoleRender, theArrowInTheRotateShortcutKeepsOffThePlus) {
    const QString text = SystemKeysView::defaultRows().back().first;
    const int ratio = 4;  // fine enough to see a point of space
    const QSizeF size = KeyCap::size(text);
    QImage image((size * ratio).toSize() + QSize(2, 2), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        KeyCap::paint(painter, QPointF(0, 0), text, Palette::light().color(Tone::primary), Palette::light());
    }
    // Runs of columns with ink in the cap's middle band (the cap's own fill is light).
    std::vector<std::pair<int, int>> runs;
    const int top = image.height() / 4, bottom = image.height() * 3 / 4;
    for (int x = 0, start = -1; x <= image.width(); ++x) {
        bool ink = false;
        for (int y = top; x < image.width() && y < bottom && !ink; ++y) ink = lightness(image.pixel(x, y)) < 120;
        if (ink && start < 0) start = x;
        if (!ink && start >= 0) runs.emplace_back(start, x), start = -1;
    }
    // The arrows are the widest runs; the run before the first of them is the "+".
    int widest = 0;
    for (auto [a, b] : runs) widest = std::max(widest, b - a);
    std::size_t arrow = 0;
    while (arrow < runs.size() && runs[arrow].second - runs[arrow].first < widest * 0.9) ++arrow;
    ASSERT_GT(arrow, 0u);
    ASSERT_LT(arrow, runs.size());
    EXPECT_GE(runs[arrow].first - runs[arrow - 1].second, ratio) << "less than a point between + and ←";
}

TEST_F(ConsoleRender, idleCardLetsMoreOfTheDesktopThrough) {
    const QColor red(220, 0, 0);
    QImage active = shot("active-on-red", red);
    model->scheduleIdle();
    at(3);
    EXPECT_FALSE(model->active.get());
    QImage idle = shot("idle-on-red", red);
    QPoint inside(130, 5);
    EXPECT_GT(qRed(idle.pixel(inside)) - qGreen(idle.pixel(inside)),
              qRed(active.pixel(inside)) - qGreen(active.pixel(inside)) + 20);
}

TEST_F(ConsoleRender, darkPaletteDrawsLightInk) {
    view.setPalette(qtPalette(true));
    QImage dark = shot("dark", QColor(30, 30, 30));
    QPoint glyph = view.layout().glyph.center().toPoint();
    EXPECT_GT(lightness(dark.pixel(glyph)), 150);
    EXPECT_LT(lightness(dark.pixel(QPoint(130, 5))), 90);
}

// An animating part repaints only its own area of the card: every pixel it
// changes must lie inside, and that area painted alone must give what a full
// paint gives (the card behind a key is drawn there without its corners).
struct PartialCase {
    const char* name;
    std::function<Tween&(ConsoleView&)> tween;
    std::function<QRect(ConsoleView&)> area;  // in the card
    double from, to;
    friend void PrintTo(const PartialCase& c, std::ostream* os) { *os << c.name; }
};

class ConsolePartialRender : public ConsoleRender, public ::testing::WithParamInterface<PartialCase> {};

TEST_P(ConsolePartialRender, changesStayInsideTheRepaintedAreaAndMatchAFullPaint) {
    const PartialCase& c = GetParam();
    // Held: the arrow's ring is drawn, so its tween has something to show.
    model->pressed = PadKey::left;
    model->holding = PadKey::left;
    shot("partial-base");
    const QColor background(128, 128, 128);
    Tween& tween = c.tween(view);
    tween.restart(c.from, c.from, motion::instant);
    QImage before = render(view, background);
    tween.restart(c.to, c.to, motion::instant);
    QImage after = render(view, background);
    const QRect area = c.area(view);
    ASSERT_NE(before.copy(area), after.copy(area)) << "the tween changes nothing to compare";

    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            if (!area.contains(x, y)) {
                ASSERT_EQ(before.pixel(x, y), after.pixel(x, y)) << "at " << x << "," << y;
            }

    // As the window's backing store does: the area is cleared, then painted.
    QImage partial = before;
    {
        QPainter painter(&partial);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(area, background);
    }
    view.render(&partial, area.topLeft(), QRegion(area), QWidget::DrawChildren);
    EXPECT_EQ(partial, after);
}

QRect keyArea(ConsoleView& view, PadKey key) { return PadView::buttonArea(key).translated(view.pad()->pos()); }
Tween& litOf(ConsoleView& view, PadKey key) { return const_cast<Tween&>(view.pad()->litTween(key)); }

INSTANTIATE_TEST_SUITE_P(
    Parts, ConsolePartialRender,
    ::testing::Values(
        PartialCase{"up", [](ConsoleView& v) -> Tween& { return litOf(v, PadKey::up); },
                    [](ConsoleView& v) { return keyArea(v, PadKey::up); }, 0, 1},
        PartialCase{"down", [](ConsoleView& v) -> Tween& { return litOf(v, PadKey::down); },
                    [](ConsoleView& v) { return keyArea(v, PadKey::down); }, 0, 1},
        PartialCase{"right", [](ConsoleView& v) -> Tween& { return litOf(v, PadKey::right); },
                    [](ConsoleView& v) { return keyArea(v, PadKey::right); }, 0, 1},
        PartialCase{"play", [](ConsoleView& v) -> Tween& { return litOf(v, PadKey::play); },
                    [](ConsoleView& v) { return keyArea(v, PadKey::play); }, 0, 1},
        PartialCase{"ring",
                    [](ConsoleView& v) -> Tween& { return const_cast<Tween&>(v.pad()->ringTween(PadKey::left)); },
                    [](ConsoleView& v) { return keyArea(v, PadKey::left); }, 0, 1},
        PartialCase{"listButton", [](ConsoleView& v) -> Tween& { return const_cast<Tween&>(v.listButtonFill()); },
                    [](ConsoleView& v) { return v.layout().listButton.toAlignedRect().adjusted(-4, -4, 4, 4); }, 0.07,
                    0.2}),
    [](const auto& info) { return std::string(info.param.name); });

// On screen, a model change repaints only parts of the pad: every pixel that
// differs after the change must have been repainted, or the old one stays.
class PaintedRegion : public QObject {
public:
    QRegion region;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) region |= static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

struct ModelChange {
    const char* name;
    std::function<void(ConsoleModel&)> change;
    friend void PrintTo(const ModelChange& c, std::ostream* os) { *os << c.name; }
};

class PadRepaint : public PadRender, public ::testing::WithParamInterface<ModelChange> {};

TEST_P(PadRepaint, everyChangedPixelIsRepainted) {
    pad.show();
    settle();
    QImage before = shot("repaint-before");
    PaintedRegion painted;
    pad.installEventFilter(&painted);
    GetParam().change(*model);
    settle();
    pad.finishAnimations();
    QCoreApplication::sendPostedEvents();
    settle();
    pad.removeEventFilter(&painted);
    QImage after = shot("repaint-after");
    ASSERT_NE(before, after) << "the change shows nothing";
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            if (before.pixel(x, y) != after.pixel(x, y)) {
                ASSERT_TRUE(painted.region.contains(QPoint(x, y))) << "not repainted at " << x << "," << y;
            }
}

INSTANTIATE_TEST_SUITE_P(Changes, PadRepaint,
                         ::testing::Values(ModelChange{"tapDown", [](ConsoleModel& m) { m.tap(PadKey::down); }},
                                           ModelChange{"tapUp", [](ConsoleModel& m) { m.tap(PadKey::up); }},
                                           ModelChange{"holdRight",
                                                       [](ConsoleModel& m) {
                                                           m.pressed = PadKey::right;
                                                           m.holding = PadKey::right;
                                                       }},
                                           ModelChange{"tapPlay", [](ConsoleModel& m) { m.tap(PadKey::play); }}),
                         [](const auto& info) { return std::string(info.param.name); });

class OnboardingRender : public UiTest, public ::testing::WithParamInterface<int> {};

TEST_P(OnboardingRender, pageKeepsItsSizeAndShowsTheStep) {
    int step = GetParam();
    OnboardingWindow window({{0, 0}, {460, 340}}, "欢迎使用Zembrin", {},
                            {Feed<OnboardingWindow::State>([step] { return OnboardingWindow::State{step}; }), {}});
    window.refresh();
    window.finishAnimations();
    QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
    window.render(&image);
    save(image, QStringLiteral("onboarding-step%1").arg(step));
    ASSERT_EQ(image.size(), QSize(460, 340));

    auto layout = window.layout();
    EXPECT_EQ(layout.picture.height(), 150);
    int current = std::min(step, 2);
    for (int i = 0; i < 3; ++i) {
        QRgb mark = image.pixel(layout.marks[i].center().toPoint());
        EXPECT_EQ(bluish(mark), i <= step) << "mark " << i;
        EXPECT_EQ(layout.marks[i].width(), i == current ? 22 : 8) << "mark " << i;
    }
    // Everything stays inside the page.
    for (const QRectF& r : {layout.marks[0], layout.title, layout.button})
        EXPECT_TRUE(QRectF(0, 0, 460, 340).contains(r)) << step;
    QRgb button = image.pixel(layout.button.topLeft().toPoint() + QPoint(6, 14));
    EXPECT_EQ(bluish(button), step != 2);  // the skip button is the plain one

    QPointF c = layout.picture.center();
    switch (step) {
        case 1: EXPECT_TRUE(bluish(image.pixel((c + QPointF(-26 + 1.6, 0)).toPoint()))); break;  // phone outline
        case 3: EXPECT_TRUE(greenish(image.pixel((c + QPointF(0, -30)).toPoint()))); break;
        default: break;
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, OnboardingRender, ::testing::Values(0, 1, 2, 3));

/// How much ink a text leaves: the summed alpha of its pixels.
double ink(const QFont& font, const QString& text) {
    QImage image(400, 80, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(4, 56), text);
    painter.end();
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) sum += qAlpha(image.pixel(x, y));
    return sum;
}

TEST(Fonts, oneFamilyForLatinAndChineseWhoseSemiboldIsHeavierThanRegular) {
    // One family carries both scripts, so captions measure alike wherever the
    // setup script installed it; a missing family would change every layout.
    EXPECT_EQ(QFontInfo(systemFont(12)).family().toStdString(), "Noto Sans CJK SC");
    for (const QString& text : {QStringLiteral("可以开始刷剧了"), QStringLiteral("Zembrin space ↓")}) {
        const double regular = ink(systemFont(18), text), semibold = ink(systemFont(18, QFont::DemiBold), text);
        EXPECT_GT(semibold, regular * 1.15) << text.toStdString() << ": semibold draws as regular";
    }
}

TEST(GlyphRender, paintsTheDotAndChevronsOnTransparency) {
    QImage glyph = GlyphPainter::image(Qt::black, 18);
    ASSERT_EQ(glyph.size(), QSize(18, 18));
    EXPECT_EQ(qAlpha(glyph.pixel(9, 9)), 255);  // the dot's centre
    EXPECT_EQ(qAlpha(glyph.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(glyph.pixel(17, 17)), 0);
    EXPECT_GT(qAlpha(glyph.pixel(9, 2)), 128);   // the up chevron's apex
    EXPECT_GT(qAlpha(glyph.pixel(15, 9)), 128);  // the right one's
    EXPECT_EQ(qAlpha(glyph.pixel(9, 5)), 0);     // between the chevron and the dot

    QImage sharp = GlyphPainter::image(Qt::red, 18, 2);
    EXPECT_EQ(sharp.size(), QSize(36, 36));
    EXPECT_EQ(sharp.pixel(18, 18), QColor(Qt::red).rgba());
    EXPECT_FALSE(GlyphPainter::icon(Qt::black).availableSizes().isEmpty());
}

}  // namespace
}  // namespace zembrin::ui::testing
