// Test entry point on the offscreen platform: a QApplication for tests of screens, so that they
// can be driven headless, and a QGuiApplication for tests of logic, which load no widgets.
#include <gtest/gtest.h>

#ifdef PEL_TEST_WIDGETS
#include "controls/FocusNav.h"

#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    TestApplication app(argc, argv);
#ifdef PEL_TEST_WIDGETS
    // The keyboard rule the program installs at its start.
    pel::controls::installKeyboardRule();
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
