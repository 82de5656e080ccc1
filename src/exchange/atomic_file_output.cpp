/*
 * Streams buffered text into a QSaveFile. The OutputBuffer base collects the text and hands it to
 * passOn in pieces of up to 256 KiB, which are written only while every earlier step has
 * succeeded. commit first hands over what is still buffered, then either puts the temporary file
 * in place or abandons it and throws.
 */
#include "atomic_file_output.h"

#include "domain/errors.h"

#include <QDir>

namespace kalinor {

namespace {

// Large enough that a file of several megabytes takes a few dozen writes.
constexpr std::size_t pieceBytes = 256 * 1024;

} // namespace

AtomicFileOutput::AtomicFileOutput(const QString &path)
    : OutputBuffer(pieceBytes)
    , m_path(path)
    , m_file(path)
{
    m_written = m_file.open(QIODevice::WriteOnly);
}

void AtomicFileOutput::passOn(std::string_view bytes)
{
    if (m_written)
        m_written = m_file.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
}

void AtomicFileOutput::commit()
{
    passOnNow();
    // m_written is false after a failed open or a short write. The error text is read before
    // cancelWriting, and cancelWriting keeps the old target file as it was.
    if (!m_written || !m_file.commit()) {
        const QString reason = m_file.errorString();
        m_file.cancelWriting();
        throw Error(QStringLiteral("Не удалось записать файл %1. Проверьте, что папка существует и "
                                   "доступна для записи и на диске есть место. Подробности: %2")
                        .arg(QDir::toNativeSeparators(m_path), reason));
    }
}

} // namespace kalinor
