// The view tests need a QApplication, on the offscreen platform unless told otherwise. Like the
// program's, it fails at once when a widget gets an event off the GUI thread.
#include <gtest/gtest.h>

#include <QApplication>

#include "GuiThread.h"

namespace {
class Application : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        zembrin::ui::checkWidgetThread(receiver, event);
        return QApplication::notify(receiver, event);
    }
};
}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
