#pragma once

#include <QtGlobal>

namespace velmorant::sandbox {

/// A small deterministic generator (SplitMix64): the same seed gives the same world on every machine.
class SeededRandom
{
public:
    explicit SeededRandom(quint64 seed)
        : m_state(seed)
    {
    }

    quint64 next()
    {
        m_state += 0x9E3779B97F4A7C15ULL;
        return finalize(m_state);
    }
    /// A value in [0, bound); 0 when the bound is not positive.
    qint64 below(qint64 bound) { return bound > 0 ? static_cast<qint64>(next() % quint64(bound)) : 0; }
    qint64 between(qint64 low, qint64 high) { return low + below(high - low + 1); }
    double unit() { return double(next() >> 11) / double(1ULL << 53); }
    bool chance(double probability) { return unit() < probability; }

    /// A well-mixed value of up to three inputs, for attributes derived from an index without state.
    static quint64 hash(quint64 a, quint64 b = 0, quint64 c = 0)
    {
        return finalize(finalize(a + 0x9E3779B97F4A7C15ULL) ^ finalize(b + 0xC2B2AE3D27D4EB4FULL)
                        ^ (c * 0x165667B19E3779F9ULL));
    }

private:
    static quint64 finalize(quint64 z)
    {
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    quint64 m_state;
};

} // namespace velmorant::sandbox
