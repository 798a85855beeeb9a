// The widget tests need a QApplication (offscreen platform) before any widget exists.
#include <gtest/gtest.h>

#include <QApplication>
#include <clocale>

#include "ui/qt_ui.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The application object takes the desktop's locale for the C library too; numbers in
    // the configuration, the store and the texts are always read and written with a point.
    std::setlocale(LC_NUMERIC, "C");
    // No test may wait for a user: a box without a scripted answer is counted instead.
    velmora::ui::QtUi::SetScriptedOnly(true);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
