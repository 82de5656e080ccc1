#include "amount_field.h"

#include <QLineEdit>

namespace kalinor {

namespace {

const QChar rubleSign(0x20BD);

// The spaces a user or our own money format puts between digit groups: ordinary, no-break and
// narrow no-break.
bool isGroupSpace(QChar ch)
{
    return ch == QLatin1Char(' ') || ch == QChar(0x00A0) || ch == QChar(0x202F);
}

// The digits of `text` when it is one run of digits ("1500") or groups of three after a first
// group of one to three digits, one space between groups ("1 500", "12 000 000"); empty
// otherwise.
QString digitsOfGroups(QStringView text)
{
    QString digits;
    qsizetype groupLength = 0;
    bool grouped = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) {
            digits.append(ch);
            ++groupLength;
            continue;
        }
        if (!isGroupSpace(ch) || groupLength == 0 || (grouped && groupLength != 3)
            || (!grouped && groupLength > 3))
            return {};
        grouped = true;
        groupLength = 0;
    }
    if (groupLength == 0 || (grouped && groupLength != 3))
        return {};
    return digits;
}

bool isSpace(QChar ch)
{
    return ch.isSpace() || isGroupSpace(ch);
}

} // namespace

std::optional<qint64> parseRubleAmount(const QString &text)
{
    QStringView rest = QStringView(text);
    while (!rest.isEmpty() && isSpace(rest.front()))
        rest = rest.sliced(1);
    while (!rest.isEmpty() && isSpace(rest.back()))
        rest = rest.chopped(1);
    if (rest.endsWith(rubleSign)) {
        rest = rest.chopped(1);
        while (!rest.isEmpty() && isSpace(rest.back()))
            rest = rest.chopped(1);
    }
    const QString digits = digitsOfGroups(rest);
    if (digits.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 amount = digits.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return amount;
}

AmountField::AmountField(const QString &label, QWidget *parent)
    : TextField(label, {}, QString(rubleSign), parent)
{
    edit()->setInputMethodHints(Qt::ImhDigitsOnly);
}

std::optional<qint64> AmountField::value() const
{
    return parseRubleAmount(text());
}

void AmountField::setValue(qint64 amount)
{
    setText(QString::number(amount));
}

} // namespace kalinor
