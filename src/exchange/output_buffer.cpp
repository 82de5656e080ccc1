#include "output_buffer.h"

namespace kalinor {

OutputBuffer::OutputBuffer(std::size_t limit)
    : m_limit(limit)
{
    m_bytes.reserve(limit + limit / 4);
}

void OutputBuffer::passOnNow()
{
    passOn(m_bytes);
    m_bytes.clear();
}

void OutputBuffer::putUtf8(QStringView text)
{
    // The encoder writes straight into the buffer, but turns a lone surrogate into U+FFFD where
    // toUtf8 writes '?': a text with any surrogate (an emoji has a pair) goes through toUtf8.
    if (std::any_of(text.begin(), text.end(), [](QChar unit) { return unit.isSurrogate(); })) {
        const QByteArray bytes = text.toUtf8();
        m_bytes.append(bytes.constData(), std::size_t(bytes.size()));
        return;
    }
    const std::size_t start = m_bytes.size();
    m_bytes.resize(start + std::size_t(m_utf8.requiredSpace(text.size())));
    const char *end = m_utf8.appendToBuffer(m_bytes.data() + start, text);
    m_bytes.resize(std::size_t(end - m_bytes.data()));
}

} // namespace kalinor
