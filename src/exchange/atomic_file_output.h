#pragma once

#include "exchange/output_buffer.h"

#include <QSaveFile>
#include <QString>

namespace kalinor {

// A file written through a temporary file that replaces it only on commit(): the file is whole or
// as it was. The text is written in large pieces as it is put. Opening and writing errors are
// kept until commit(), which reports the first; a file never committed leaves nothing behind.
class AtomicFileOutput final : public OutputBuffer
{
public:
    explicit AtomicFileOutput(const QString &path);

    const QString &path() const { return m_path; }

    // Writes what is left and puts the file in place. Throws Error naming the file.
    void commit();

protected:
    void passOn(std::string_view bytes) override;

private:
    QString m_path;
    QSaveFile m_file;
    bool m_written = false; // opened, and every piece written whole
};

} // namespace kalinor
