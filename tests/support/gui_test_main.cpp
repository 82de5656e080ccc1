// Shared entry point of the test executables with widgets: the offscreen platform, so no display
// is needed, and a home folder of the run's own, so that documents, templates and reports the
// screens write by default never reach the user's documents folder.

#include "test_environment.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char **argv)
{
    kalinor::test::pinTestTimeZone();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const QTemporaryDir home;
    if (!home.isValid())
        return EXIT_FAILURE;
    setenv("HOME", home.path().toLocal8Bit().constData(), 1);
    unsetenv("XDG_CONFIG_HOME");
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
