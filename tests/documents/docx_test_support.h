#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace kalinor::test {

// One entry of a ZIP archive as the tests build and inspect it.
struct ZipPart
{
    QString name;
    QByteArray data;

    friend bool operator==(const ZipPart &, const ZipPart &) = default;
};

// Writes a ZIP archive with the entries in the given order (a name ending with "/" is a
// directory entry).
void writeZip(const QString &path, const QList<ZipPart> &parts);

// Every entry of the archive at `path` in archive order; fails the test when it cannot be read.
QList<ZipPart> readZip(const QString &path);

// The data of the named entry; fails the test when there is none.
QByteArray partData(const QList<ZipPart> &parts, const QString &name);

// A WordprocessingML main document whose body holds `bodyXml` (prefix w).
QByteArray wordDocument(const char *bodyXml);

// The smallest package Word opens: content types, package relationships and the main
// document with the given body.
QList<ZipPart> minimalPackage(const char *bodyXml);

// The text of every paragraph (w:p) of a part, one line per paragraph, after checking that the
// part is well-formed XML.
QString paragraphLines(const QByteArray &partXml);

// The texts of the w:t elements of a part, in document order.
QStringList textElements(const QByteArray &partXml);

QString u(const char *text);

} // namespace kalinor::test
