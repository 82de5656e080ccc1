#pragma once

#include <QtGlobal>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kalinor {

// A sum per text key, kept in one block of text and one open-addressed table of small slots:
// tens of thousands of ids are summed and looked up without an allocation per id. (Fresh memory
// is dear: every page is a fault on first touch.)
class SumsByText
{
public:
    // The sum kept for `key`, a new one starting at 0 when the key is new; none when the keys no
    // longer fit in the table's offsets.
    qint64 *operator[](std::string_view key)
    {
        if (4 * (m_count + 1) > 3 * m_slots.size())
            grow();
        const quint32 hash = hashOf(key);
        Slot &slot = m_slots[find(key, hash)];
        if (slot.offset == empty) {
            if (m_texts.size() + sizeof(quint32) + key.size() >= empty)
                return nullptr;
            slot.offset = quint32(m_texts.size());
            slot.hash = hash;
            const quint32 length = quint32(key.size());
            m_texts.append(reinterpret_cast<const char *>(&length), sizeof length);
            m_texts.append(key);
            ++m_count;
        }
        return &slot.sum;
    }

    // Calls visit(key, sum) for every key, in no particular order.
    template<typename Visit> void forEach(Visit visit) const
    {
        for (const Slot &slot : m_slots) {
            if (slot.offset != empty)
                visit(keyAt(slot.offset), slot.sum);
        }
    }

    // The sum kept for `key`, or none.
    const qint64 *find(std::string_view key) const
    {
        if (m_slots.empty())
            return nullptr;
        const Slot &slot = m_slots[find(key, hashOf(key))];
        return slot.offset == empty ? nullptr : &slot.sum;
    }

private:
    static constexpr quint32 empty = 0xffffffff;

    struct Slot
    {
        quint32 offset = empty; // of the key's length and bytes in m_texts
        quint32 hash = 0;
        qint64 sum = 0;
    };

    static quint32 hashOf(std::string_view key)
    {
        return quint32(std::hash<std::string_view>()(key));
    }

    std::string_view keyAt(quint32 offset) const
    {
        quint32 length = 0;
        std::memcpy(&length, m_texts.data() + offset, sizeof length);
        return std::string_view(m_texts.data() + offset + sizeof length, length);
    }

    // The slot holding `key`, or the empty one where it would go.
    std::size_t find(std::string_view key, quint32 hash) const
    {
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot &slot = m_slots[i];
            if (slot.offset == empty || (slot.hash == hash && keyAt(slot.offset) == key))
                return i;
        }
    }

    void grow()
    {
        std::vector<Slot> old(std::max<std::size_t>(4096, 2 * m_slots.size()));
        old.swap(m_slots);
        for (const Slot &slot : old) {
            if (slot.offset != empty)
                m_slots[find(keyAt(slot.offset), slot.hash)] = slot;
        }
    }

    std::vector<Slot> m_slots;
    std::string m_texts;
    std::size_t m_count = 0;
};

} // namespace kalinor
