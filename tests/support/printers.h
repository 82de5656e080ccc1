/*
 * GoogleTest PrintTo overloads that show Qt strings, lists, dates and times, and the domain's
 * pricing and tax values, as readable text in failure messages. The Qt overloads sit in the global
 * namespace and the domain ones in kalinor, so argument-dependent lookup finds each one beside its
 * type.
 */
#pragma once

// Readable failure messages for Qt and domain values in GoogleTest assertions.

#include "domain/lesson_pricing.h"
#include "domain/tutor_models.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <ostream>

// Quoted, so an empty string or stray spaces stay visible.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList &list, std::ostream *out)
{
    *out << '[' << list.join(QStringLiteral(", ")).toStdString() << ']';
}

inline void PrintTo(const QDate &date, std::ostream *out)
{
    *out << date.toString(Qt::ISODate).toStdString();
}

// With milliseconds, so moments that differ below a second print differently.
inline void PrintTo(const QDateTime &moment, std::ostream *out)
{
    *out << moment.toString(Qt::ISODateWithMs).toStdString();
}

namespace kalinor {

inline void PrintTo(const LessonPriceRule &rule, std::ostream *out)
{
    *out << toStoredName(rule.mode).toStdString() << ' ' << rule.amount;
}

inline void PrintTo(const LessonDiscount &discount, std::ostream *out)
{
    *out << toStoredName(discount.type).toStdString() << ' ' << discount.discountValue;
}

inline void PrintTo(const LessonPriceBreakdown &breakdown, std::ostream *out)
{
    *out << "base " << breakdown.basePrice << ", final " << breakdown.finalPrice;
}

// Rates print in basis points, the unit the settings keep them in.
inline void PrintTo(const TaxSettings &tax, std::ostream *out)
{
    *out << toStoredName(tax.regime).toStdString() << ", limit " << tax.annualIncomeLimit
         << ", individual " << tax.individualRateBasisPoints << " bp, legal entity "
         << tax.legalEntityRateBasisPoints << " bp";
}

} // namespace kalinor
