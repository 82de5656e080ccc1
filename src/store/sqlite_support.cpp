/*
 * Turns SQLite failures into StorageError messages a user can act on, and wraps a raw sqlite3
 * statement for loops over many rows. storageError picks a Russian sentence from the error code
 * through sentenceFor and appends SQLite's own text, except for trigger failures, whose message
 * stands alone. RawQuery prepares its statement in the constructor and finalizes it in the
 * destructor. Its step returns true for a row and false at the end, and throws SQLite::Exception
 * for every other result, which guarded then passes to storageError.
 */
#include "sqlite_support.h"

#include <sqlite3.h>

namespace kalinor::sql {

namespace {

// What happened and what to do, for SQLite's primary result codes that a user can meet.
QString sentenceFor(int extendedCode, const QString &detail)
{
    // Masking the low byte turns an extended code into its primary one, e.g. SQLITE_BUSY_SNAPSHOT
    // (517) becomes SQLITE_BUSY (5), so each variant gets its primary code's sentence.
    switch (extendedCode & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("База данных занята другой программой (например, второй копией "
                              "Kalinor или программой резервного копирования). Закройте её и "
                              "повторите попытку.");
    case SQLITE_READONLY:
        return QStringLiteral("Файл базы данных доступен только для чтения, изменения не "
                              "сохранены. Проверьте права на файл и на папку, в которой он лежит.");
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return QStringLiteral("Нет доступа к файлу базы данных. Проверьте права на файл и на "
                              "папку, в которой он лежит.");
    case SQLITE_CANTOPEN:
        return QStringLiteral("Не удалось открыть файл базы данных. Проверьте, что папка с ним "
                              "существует и доступна для записи.");
    case SQLITE_NOTADB:
        return QStringLiteral("Файл не является базой данных Kalinor или повреждён. Выберите "
                              "другой файл или восстановите данные из резервной копии.");
    case SQLITE_CORRUPT:
        return QStringLiteral("Файл базы данных повреждён. Восстановите данные из резервной "
                              "копии.");
    case SQLITE_FULL:
        return QStringLiteral("На диске закончилось место, изменения не сохранены. Освободите "
                              "место и повторите попытку.");
    case SQLITE_IOERR:
        return QStringLiteral("Не удалось прочитать или записать файл базы данных. Проверьте "
                              "диск и повторите попытку.");
    case SQLITE_NOMEM:
        return QStringLiteral("Не хватило памяти для работы с базой данных. Закройте другие "
                              "программы и повторите попытку.");
    case SQLITE_CONSTRAINT:
        // Only the foreign-key case is singled out; other constraint failures share the second
        // sentence.
        if (extendedCode == SQLITE_CONSTRAINT_FOREIGNKEY)
            return QStringLiteral("Запись ссылается на данные, которых нет в базе (например, на "
                                  "удалённого ученика или занятие). Изменение не сохранено.");
        return QStringLiteral("Данные не соответствуют правилам базы (повтор или пропуск "
                              "обязательного значения). Изменение не сохранено.");
    case SQLITE_ERROR:
        // Missing tables or columns point to a schema this program doesn't expect; any other
        // generic error falls through to the default sentence.
        if (detail.startsWith(QLatin1StringView("no such"))
            || detail.contains(QLatin1StringView("has no column")))
            return QStringLiteral("Устройство базы данных не подходит для этой версии Kalinor: "
                                  "файл создан другой программой или повреждён. Откройте другой "
                                  "файл или восстановите данные из резервной копии.");
        break;
    default:
        break;
    }
    return QStringLiteral("Не удалось выполнить операцию с базой данных. Повторите попытку; если "
                          "ошибка повторится, проверьте базу в диагностике.");
}

} // namespace

RawQuery::RawQuery(SQLite::Database &db, const std::string &query)
    : m_db(db.getHandle())
{
    // The length counts the terminating NUL byte as well.
    const int result =
        sqlite3_prepare_v2(m_db, query.c_str(), int(query.size()) + 1, &m_statement, nullptr);
    if (result != SQLITE_OK) {
        // The destructor never runs when the constructor throws, so the statement is finalized
        // here; finalizing a null statement does nothing.
        sqlite3_finalize(m_statement);
        throw SQLite::Exception(m_db, result);
    }
}

RawQuery::~RawQuery()
{
    sqlite3_finalize(m_statement);
}

bool RawQuery::step()
{
    const int result = sqlite3_step(m_statement);
    if (result == SQLITE_ROW)
        return true;
    if (result == SQLITE_DONE)
        return false;
    // Any result other than a row or the end, such as busy or a constraint failure, is thrown with
    // the connection's message.
    throw SQLite::Exception(m_db, result);
}

int RawQuery::columnCount() const
{
    return sqlite3_column_count(m_statement);
}

StorageError storageError(int extendedCode, const char *sqliteText)
{
    const QString detail = QString::fromUtf8(sqliteText);
    // A trigger's message is the text its author wrote for this very case.
    if (extendedCode == SQLITE_CONSTRAINT_TRIGGER)
        return StorageError(detail, extendedCode);
    return StorageError(sentenceFor(extendedCode, detail) + QStringLiteral(" Подробности: ")
                            + detail,
                        extendedCode);
}

} // namespace kalinor::sql
