// The console card: a header (glyph, name, target app, interception switch),
// the pad, a bottom row (clear screen, the shortcut-list button) and the
// optional shortcut list, on a translucent rounded card that dims when idle.
#pragma once

#include <QWidget>
#include <memory>

#include "Console.h"
#include "Feed.h"
#include "Looks.h"
#include "PadView.h"
#include "Settings.h"
#include "Tween.h"
#include "VisualEffectBackground.h"

namespace zembrin::ui {

class ConsoleView : public QWidget {
    Q_OBJECT
public:
    static constexpr int cardWidth = 260;
    static constexpr double cornerRadius = 16;
    static constexpr QMargins margins{12, 10, 12, 12};  // left, top, right, bottom
    static constexpr double spacing = 4;

    /// Where everything lies for the current look, in the card's coordinates.
    struct Layout {
        QRectF glyph, title, appName, toggle;
        QRectF pad;
        QRectF clean;       // the clear-screen button: key cap and text
        QRectF listButton;  // empty when hidden
        QPointF listOrigin;
        double height = 0;
    };

    using Perform = std::function<void(PadKey)>;

    /// What the card draws and where its clicks go. The commands run on the GUI thread and queue their work
    /// on the logic's.
    struct Source {
        Feed<ConsoleLook> look;
        Feed<PadState> pad;
        Perform perform;  // a pad key or clear screen
        std::function<void()> toggle;
        std::function<void()> toggleList;
        std::function<void(bool)> hover;  // the pointer came in (true) or left
    };
    /// On the logic's thread: the card of model and settings, its clicks going to them and the remote.
    static Source sourceOf(std::shared_ptr<ConsoleModel> model, Settings& settings);

    explicit ConsoleView(Source source, QWidget* parent = nullptr);
    /// On the logic's thread: the model defaults to the console controller's, the settings to the shared store.
    explicit ConsoleView(std::shared_ptr<ConsoleModel> model = nullptr, Settings* settings = nullptr,
                         QWidget* parent = nullptr);

    /// Where the pad's and the clear-screen button's clicks go; the remote dispatch unless replaced.
    void setPerform(Perform perform);
    /// How the backdrop is drawn; the panel sets it from what the desktop offers.
    void setBackdropMode(VisualEffectBackground::Mode mode);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    void refresh();
    void finishAnimations();

    const ConsoleLook& look() const { return look_; }
    Layout layout() const;
    /// The app's name as the header shows it in `room` points: cut with "…" when it is longer.
    static QString fittedName(const QString& name, const QFont& font, double room);
    PadView* pad() const { return pad_; }
    const Tween& cardOpacity() const { return *cardOpacity_; }
    const Tween& listReveal() const { return *listReveal_; }
    const Tween& listButtonFill() const { return *listButtonFill_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Control { none, toggle, clean, list };
    Control controlAt(QPointF point) const;
    Layout layoutFor(bool listShown) const;
    void paintHeader(QPainter& painter, const Palette& palette, const Layout& l) const;
    void paintClean(QPainter& painter, const Palette& palette, const Layout& l) const;
    void paintListButton(QPainter& painter, const Palette& palette, const Layout& l) const;

    Source source_;
    ConsoleLook look_;
    PadView* pad_;
    Tween* cardOpacity_;
    Tween* listReveal_;
    Tween* listButtonFill_;
    VisualEffectBackground::Mode backdrop_ = VisualEffectBackground::Mode::translucent;
    Control pressedControl_ = Control::none;
};

}  // namespace zembrin::ui
