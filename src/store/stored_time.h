#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>
#include <string_view>

namespace kalinor {

// Text forms of moments and dates in the database columns (ISO-8601 extended form).

// An instant in UTC with the suffix "Z": 2026-12-16T09:05:36.123Z.
QString instantText(const QDateTime &moment);
// Local wall-clock time without a zone suffix: 2026-12-16T12:05:36.123.
QString localDateTimeText(const QDateTime &moment);
// Local midnight of a calendar date without a zone suffix: 2026-12-16T00:00:00.000.
QString localDateText(QDate date);

// Parses "YYYY-MM-DD", optionally followed by "T" (or a space) and "HH:MM[:SS[.fraction]]",
// optionally followed by "Z" or an offset "+HH:MM". Text without a zone is local time.
// Returns the moment in local time, or none when the text is not such a form.
std::optional<QDateTime> parseStoredDateTime(std::string_view text);
std::optional<QDateTime> parseStoredDateTime(const QString &text);

// The local calendar date of a stored date or moment, or none when the text does not parse.
std::optional<QDate> parseStoredDate(std::string_view text);

} // namespace kalinor
