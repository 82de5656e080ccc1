// Shared entry point of the test executables: pins the time zone (Europe/Moscow unless the
// runner chose another through TZ) and provides the Qt application object.

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

int main(int argc, char **argv)
{
    if (!std::getenv("TZ"))
        setenv("TZ", "Europe/Moscow", 1);
    tzset();
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
