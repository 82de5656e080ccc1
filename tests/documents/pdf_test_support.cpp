#include "pdf_test_support.h"

#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace kalinor::test {

namespace {

QString runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000)) {
        ADD_FAILURE() << program.toStdString() << " did not finish";
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString()
                      << " failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

QString pdfText(const QString &path)
{
    return runTool(QStringLiteral("pdftotext"),
                   {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                    path, QStringLiteral("-")});
}

QStringList pdfFonts(const QString &path)
{
    QStringList lines =
        runTool(QStringLiteral("pdffonts"), {path}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines.mid(2);
}

int pdfPageCount(const QString &path)
{
    static const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)$"),
                                          QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = pages.match(runTool(QStringLiteral("pdfinfo"), {path}));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

QStringList trimmedLines(const QString &text)
{
    static const QRegularExpression trailing(QStringLiteral("\\s+$"));
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        line.remove(trailing);
    return lines;
}

QStringList squeezedLines(const QString &text)
{
    QStringList lines;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        QString squeezed = line.simplified();
        squeezed.replace(QStringLiteral(" ₽"), QStringLiteral("₽"));
        if (!squeezed.isEmpty())
            lines.append(squeezed);
    }
    return lines;
}

bool hasLine(const QStringList &lines, const QString &line)
{
    return lines.contains(squeezedLines(line).value(0));
}

QString fontEmbedded(const QStringList &pdffontsRows, const QString &fontName)
{
    for (const QString &row : pdffontsRows) {
        const QStringList columns = row.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // name, type (one or two words), encoding, emb, sub, uni, object id, generation
        if (columns.size() < 7)
            continue;
        const QString name = columns.constFirst();
        if (name == fontName || name.endsWith(QLatin1Char('+') + fontName))
            return columns[columns.size() - 5];
    }
    return {};
}

} // namespace kalinor::test
