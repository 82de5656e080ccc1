#pragma once

#include "domain/clock.h"

#include <QString>

#include <memory>
#include <optional>
#include <string_view>

namespace SQLite {
class Database;
}

namespace kalinor {

// Draws row ids of the form prefix-<microseconds since the epoch>-<counter>, where the counter
// belongs to this generator and grows with every draw, until the table has no row with the id.
class IdGenerator
{
public:
    explicit IdGenerator(std::shared_ptr<const Clock> clock);

    QString next(SQLite::Database &db, std::string_view prefix, std::string_view table);

private:
    std::shared_ptr<const Clock> m_clock;
    qint64 m_counter = 0;
};

// `id` when `table` has a row with it, otherwise none (also for an absent id).
std::optional<QString> existingIdOrNull(SQLite::Database &db, std::string_view table,
                                        const std::optional<QString> &id);

} // namespace kalinor
