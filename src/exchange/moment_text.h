#pragma once

#include <QDate>
#include <QDateTime>

#include <array>
#include <optional>
#include <string_view>

namespace kalinor {

// The text forms of moments and dates that backups and exports write, exactly those of
// stored_time.h (localDateTimeText, instantText, localDateText), made without
// QDateTime::toString, which reads its format anew for every value: a backup writes some
// hundred thousand of them. ASCII only, so they need no escaping in JSON or CSV.
class MomentText
{
public:
    std::string_view view() const { return {m_bytes.data(), m_size}; }

    // Local wall-clock time without a zone suffix: 2026-12-16T12:05:36.123.
    static MomentText localDateTime(const QDateTime &moment);
    // An instant in UTC with the suffix "Z": 2026-12-16T09:05:36.123Z.
    static MomentText instant(const QDateTime &moment);
    // Local midnight of a calendar date: 2026-12-16T00:00:00.000.
    static MomentText localDate(QDate date);

private:
    static std::optional<MomentText> fromParts(QDate date, QTime time, std::string_view suffix);
    static MomentText fromText(const QString &text);

    std::array<char, 48> m_bytes {};
    std::size_t m_size = 0;
};

} // namespace kalinor
