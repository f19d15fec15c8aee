/*
 * Runs all tests after isolating their folders and, in GUI builds, defaulting to the offscreen
 * platform, both before the Qt application object exists.
 */
#include "isolatedfolders.h"

#include <gtest/gtest.h>

#ifdef VARNESK_TEST_GUI
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    testsupport::isolateFolders();
#ifdef VARNESK_TEST_GUI
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    TestApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
