#include "output_buffer.h"

namespace kalinor {

OutputBuffer::OutputBuffer(std::size_t limit)
    : m_limit(limit)
{
    m_bytes.resize(limit + limit / 4);
}

void OutputBuffer::grow(std::size_t count)
{
    m_bytes.resize(std::max(2 * m_bytes.size(), m_size + count));
}

void OutputBuffer::passOnNow()
{
    passOn(std::string_view(m_bytes.data(), m_size));
    m_size = 0;
}

void OutputBuffer::putUtf8(QStringView text)
{
    // The encoder writes straight into the buffer, but turns a lone surrogate into U+FFFD where
    // toUtf8 writes '?': a text with any surrogate (an emoji has a pair) goes through toUtf8.
    if (std::any_of(text.begin(), text.end(), [](QChar unit) { return unit.isSurrogate(); })) {
        const QByteArray bytes = text.toUtf8();
        makeRoom(std::size_t(bytes.size()));
        std::copy(bytes.begin(), bytes.end(), m_bytes.data() + m_size);
        m_size += std::size_t(bytes.size());
        return;
    }
    makeRoom(std::size_t(m_utf8.requiredSpace(text.size())));
    const char *end = m_utf8.appendToBuffer(m_bytes.data() + m_size, text);
    m_size = std::size_t(end - m_bytes.data());
}

} // namespace kalinor
