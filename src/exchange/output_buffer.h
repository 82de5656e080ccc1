#pragma once

#include <QStringEncoder>
#include <QStringView>

#include <algorithm>
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

namespace kalinor {

// Bytes of a text being written, collected in memory. This one keeps them all; a subclass hands
// them on in large pieces as they come (AtomicFileOutput writes them to a file).
class OutputBuffer
{
public:
    OutputBuffer() = default;
    virtual ~OutputBuffer() = default;
    OutputBuffer(const OutputBuffer &) = delete;
    OutputBuffer &operator=(const OutputBuffer &) = delete;

    // The bytes go straight into the room kept ahead (the writers put millions of small pieces).
    void put(char byte)
    {
        makeRoom(1);
        m_bytes[m_size++] = byte;
    }
    void put(std::string_view bytes)
    {
        makeRoom(bytes.size());
        std::copy(bytes.begin(), bytes.end(), m_bytes.data() + m_size);
        m_size += bytes.size();
        passOnWhenFull();
    }

    // The text in UTF-8, exactly as QString::toUtf8 encodes it, where every byte that
    // `Escape::needed(byte)` picks is replaced by what `Escape::put(buffer, byte)` puts.
    template<typename Escape> void putText(QStringView text)
    {
        // Most texts (ids, numbers, names of values) are plain ASCII: copied in one pass, up to
        // the first character that is not.
        makeRoom(std::size_t(text.size()));
        const std::size_t start = m_size;
        qsizetype plain = 0;
        for (char *out = m_bytes.data() + start; plain < text.size(); ++plain) {
            const char16_t unit = text[plain].unicode();
            if (unit >= 0x80 || Escape::needed(char(unit)))
                break;
            out[plain] = char(unit);
        }
        m_size += std::size_t(plain);
        if (plain < text.size())
            putEscapedUtf8<Escape>(m_size, text.sliced(plain));
        passOnWhenFull();
    }

    // What has been collected and not yet handed on.
    std::string bytes() const { return std::string(m_bytes.data(), m_size); }

protected:
    // A buffer that calls passOn() whenever it holds `limit` bytes or more.
    explicit OutputBuffer(std::size_t limit);

    // Hands the collected bytes on; the buffer is emptied afterwards.
    virtual void passOn(std::string_view) { }
    void passOnNow();

private:
    template<typename Escape> void putEscapedUtf8(std::size_t start, QStringView text)
    {
        putUtf8(text);
        // Escapes are rare: the bytes are rewritten only from the first byte that needs one.
        const char *begin = m_bytes.data();
        const char *first = std::find_if(begin + start, begin + m_size,
                                         [](char byte) { return Escape::needed(byte); });
        if (first == begin + m_size)
            return;
        const std::string rest(first, begin + m_size);
        m_size = std::size_t(first - begin);
        for (const char byte : rest) {
            if (Escape::needed(byte))
                Escape::put(*this, byte);
            else
                put(byte);
        }
    }

    // Room for `count` more bytes after the collected ones.
    void makeRoom(std::size_t count)
    {
        if (m_size + count > m_bytes.size())
            grow(count);
    }
    void grow(std::size_t count);
    void passOnWhenFull()
    {
        if (m_size >= m_limit)
            passOnNow();
    }
    void putUtf8(QStringView text);

    std::string m_bytes; // the collected bytes, then the room kept ahead
    std::size_t m_size = 0;
    std::size_t m_limit = std::numeric_limits<std::size_t>::max();
    QStringEncoder m_utf8 {QStringEncoder::Utf8, QStringConverter::Flag::Stateless};
};

} // namespace kalinor
