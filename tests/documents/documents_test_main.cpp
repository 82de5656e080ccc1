// Entry point of the documents tests: a GUI application on the offscreen platform, because the
// PDF writer and the font database need one, with a font configuration that offers DejaVu only.
// Roboto is installed on the machine too; hiding it leaves the program's own copy in its
// resources as the only way to get Roboto into a PDF.

#include "support/test_environment.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

bool writeFontConfig(const QTemporaryDir &folder)
{
    QFile file(folder.filePath(QStringLiteral("fonts.conf")));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray config = "<?xml version=\"1.0\"?>\n"
                              "<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                              "<fontconfig>\n"
                              "  <dir>/usr/share/fonts/truetype/dejavu</dir>\n"
                              "  <cachedir>"
        + folder.filePath(QStringLiteral("cache")).toUtf8()
        + "</cachedir>\n"
          "</fontconfig>\n";
    return file.write(config) == config.size() && file.flush();
}

} // namespace

int main(int argc, char **argv)
{
    kalinor::test::pinTestTimeZone();
    QTemporaryDir fontFolder;
    if (!fontFolder.isValid() || !writeFontConfig(fontFolder)) {
        std::fprintf(stderr, "cannot write the test font configuration\n");
        return 1;
    }
    setenv("FONTCONFIG_FILE",
           fontFolder.filePath(QStringLiteral("fonts.conf")).toUtf8().constData(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
