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

    void put(char byte) { m_bytes.push_back(byte); }
    void put(std::string_view bytes)
    {
        m_bytes.append(bytes);
        passOnWhenFull();
    }

    // The text in UTF-8, exactly as QString::toUtf8 encodes it, where every byte that
    // `Escape::needed(byte)` picks is replaced by what `Escape::put(buffer, byte)` puts.
    template<typename Escape> void putText(QStringView text)
    {
        // Most texts (ids, numbers, names of values) are plain ASCII: copied in one pass, up to
        // the first character that is not.
        std::size_t start = m_bytes.size();
        m_bytes.resize(start + std::size_t(text.size()));
        qsizetype plain = 0;
        for (char *out = m_bytes.data() + start; plain < text.size(); ++plain) {
            const char16_t unit = text[plain].unicode();
            if (unit >= 0x80 || Escape::needed(char(unit)))
                break;
            out[plain] = char(unit);
        }
        start += std::size_t(plain);
        m_bytes.resize(start);
        if (plain < text.size())
            putEscapedUtf8<Escape>(start, text.sliced(plain));
        passOnWhenFull();
    }

    // What has been collected and not yet handed on.
    const std::string &bytes() const { return m_bytes; }

protected:
    // A buffer that calls passOn() whenever it holds `limit` bytes or more.
    explicit OutputBuffer(std::size_t limit);

    // Hands the collected bytes on; the buffer is emptied afterwards.
    virtual void passOn(const std::string &) { }
    void passOnNow();

private:
    template<typename Escape> void putEscapedUtf8(std::size_t start, QStringView text)
    {
        putUtf8(text);
        // Escapes are rare: the bytes are rewritten only from the first byte that needs one.
        const auto first = std::find_if(m_bytes.begin() + std::ptrdiff_t(start), m_bytes.end(),
                                        [](char byte) { return Escape::needed(byte); });
        if (first == m_bytes.end())
            return;
        const std::string rest(first, m_bytes.end());
        m_bytes.erase(first, m_bytes.end());
        for (const char byte : rest) {
            if (Escape::needed(byte))
                Escape::put(*this, byte);
            else
                put(byte);
        }
    }

    void passOnWhenFull()
    {
        if (m_bytes.size() >= m_limit)
            passOnNow();
    }
    void putUtf8(QStringView text);

    std::string m_bytes;
    std::size_t m_limit = std::numeric_limits<std::size_t>::max();
    QStringEncoder m_utf8 {QStringEncoder::Utf8, QStringConverter::Flag::Stateless};
};

} // namespace kalinor
