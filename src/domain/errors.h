#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace kalinor {

// Root of every error the program raises on purpose. Carries the Russian text that the screen
// shows as it stands.
class Error : public std::exception
{
public:
    explicit Error(QString message);

    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// A rule was violated by the input. May name the offending field and the rejected value.
class InvalidArgument : public Error
{
public:
    explicit InvalidArgument(QString message, QString field = {}, QString value = {});

    const QString &field() const noexcept { return m_field; }
    const QString &value() const noexcept { return m_value; }

private:
    QString m_field;
    QString m_value;
};

// The record an operation needs does not exist (or no longer exists).
class StateError : public Error
{
public:
    using Error::Error;
};

// Stored or exchanged data could not be read: an unknown name, a malformed date, a broken file.
class FormatError : public Error
{
public:
    using Error::Error;
};

// A series request would produce more lessons than a series may hold.
class SeriesSizeLimitException : public Error
{
public:
    explicit SeriesSizeLimitException(int limit);

    int limit() const noexcept { return m_limit; }

private:
    int m_limit;
};

// A lesson chosen for a bulk change may not be changed (it started, was held or was paid).
class ProtectedLessonException : public Error
{
public:
    explicit ProtectedLessonException(QString lessonId);

    const QString &lessonId() const noexcept { return m_lessonId; }

private:
    QString m_lessonId;
};

// The database itself failed; the message is SQLite's own.
class StorageError : public Error
{
public:
    StorageError(QString message, int code);

    int code() const noexcept { return m_code; }

private:
    int m_code;
};

// The text a user sees for any exception that reaches the edge of the program: the message of
// one of ours, or a Russian sentence with the library's own text only as a detail.
QString userMessage(const std::exception &error);

} // namespace kalinor
