/*
 * Writes message templates into the message_templates table, each operation inside sql::guarded.
 * Saving inserts a new id or updates an existing one in a single statement. Deleting removes the
 * row.
 */
#include "local_tutor_database.h"

#include "sqlite_support.h"
#include "stored_time.h"

namespace kalinor {

// A single upsert: a new id gets the same local stamp as both created_at and updated_at. For an
// existing id the DO UPDATE clause leaves created_at out, so only the name, body, type and
// updated_at change.
void LocalTutorDatabase::saveMessageTemplate(const MessageTemplate &messageTemplate)
{
    sql::guarded([&] {
        // Message templates carry their stamps in local time.
        const QString now = localDateTimeText(m_clock->now());
        sql::execute(db(),
                     "INSERT INTO message_templates (id, name, body, type, created_at, "
                     "updated_at) VALUES (?, ?, ?, ?, ?, ?) "
                     "ON CONFLICT(id) DO UPDATE SET name = excluded.name, body = excluded.body, "
                     "type = excluded.type, updated_at = excluded.updated_at;",
                     messageTemplate.id, messageTemplate.name, messageTemplate.body,
                     messageTemplate.type, now, now);
    });
}

// An id that matches no row deletes nothing and raises nothing here.
void LocalTutorDatabase::deleteMessageTemplate(const QString &templateId)
{
    sql::guarded(
        [&] { sql::execute(db(), "DELETE FROM message_templates WHERE id = ?;", templateId); });
}

} // namespace kalinor
