#include "errors.h"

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

StorageError::StorageError(QString message, int code)
    : Error(std::move(message))
    , m_code(code)
{ }

} // namespace kalinor
