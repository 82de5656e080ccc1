#pragma once

#include <QtGlobal>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kalinor::bench {

// Random draws that are the same on every standard library: the engine's output is fixed by the
// standard, and the reductions below are done by hand.
class Dice
{
public:
    explicit Dice(std::uint64_t seed)
        : m_engine(seed)
    { }

    // A whole number in [low, high].
    int between(int low, int high) { return low + int(m_engine() % std::uint64_t(high - low + 1)); }
    bool chance(double probability) { return double(m_engine() >> 11) * 0x1.0p-53 < probability; }
    std::size_t index(std::size_t size) { return std::size_t(m_engine() % size); }

    template<typename Items> auto pick(const Items &items) -> decltype(items[0])
    {
        return items[index(std::size(items))];
    }

    template<typename T> void shuffle(std::vector<T> &items)
    {
        for (std::size_t i = items.size(); i > 1; --i)
            std::swap(items[i - 1], items[index(i)]);
    }

private:
    std::mt19937_64 m_engine;
};

// Picks an index with probability proportional to its weight.
class WeightedPick
{
public:
    void add(int weight) { m_cumulative.push_back(total() + weight); }
    int total() const { return m_cumulative.empty() ? 0 : m_cumulative.back(); }
    std::size_t draw(Dice &dice) const
    {
        const int roll = dice.between(0, total() - 1);
        return std::size_t(std::upper_bound(m_cumulative.begin(), m_cumulative.end(), roll)
                           - m_cumulative.begin());
    }

private:
    std::vector<int> m_cumulative;
};

// Row ids in the store's form: prefix-<microseconds of creation>-<counter>.
class IdSource
{
public:
    std::string next(std::string_view prefix, qint64 createdMs)
    {
        std::string id(prefix);
        id += '-';
        id += std::to_string(createdMs * 1000);
        id += '-';
        id += std::to_string(m_counter++);
        return id;
    }

private:
    qint64 m_counter = 0;
};

} // namespace kalinor::bench
