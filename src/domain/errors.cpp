/*
 * Builds the messages of the exception types and turns any exception into the text shown to the
 * user.
 */
#include "errors.h"

#include <new>
#include <utility>

namespace kalinor {

Error::Error(QString message)
    : m_message(std::move(message))
    , m_utf8(m_message.toUtf8())
{ }

InvalidArgument::InvalidArgument(QString message, QString field, QString value)
    : Error(std::move(message))
    , m_field(std::move(field))
    , m_value(std::move(value))
{ }

SeriesSizeLimitException::SeriesSizeLimitException(int limit)
    : Error(QStringLiteral("SeriesSizeLimitException: серия не может содержать больше %1 занятий")
                .arg(limit))
    , m_limit(limit)
{ }

ProtectedLessonException::ProtectedLessonException(QString lessonId)
    : Error(QStringLiteral("ProtectedLessonException: занятие %1 защищено от массового изменения")
                .arg(lessonId))
    , m_lessonId(std::move(lessonId))
{ }

StorageError::StorageError(QString message, int code)
    : Error(std::move(message))
    , m_code(code)
{ }

QString userMessage(const std::exception &error)
{
    // Checked first, so every program error, subclasses included, shows its own text unchanged.
    if (const auto *ours = dynamic_cast<const Error *>(&error))
        return ours->message();
    // Out of memory gets a fixed sentence without the library's text.
    if (dynamic_cast<const std::bad_alloc *>(&error))
        return QStringLiteral("Не хватило памяти для этой операции. Закройте другие программы и "
                              "повторите попытку.");
    return QStringLiteral("Операция прервана из-за внутренней ошибки программы. Повторите "
                          "попытку; если ошибка повторится, сообщите о ней. Подробности: ")
        + QString::fromUtf8(error.what());
}

} // namespace kalinor
