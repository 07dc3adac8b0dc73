#pragma once

#include <QtGlobal>
#include <cstdint>

namespace velmorant {

/// The 48-bit linear congruential generator of drand48, as an object: its state is private, so no library
/// call can shift it, and it starts from the state BSD-derived C libraries start from unless seeded.
class Rand48
{
public:
    static constexpr quint64 defaultSeed = 0x1234ABCD330EULL;

    explicit Rand48(quint64 state = defaultSeed)
        : m_state(state & mask)
    {
    }

    /// The next value in [0, 1).
    double next()
    {
        m_state = (0x5DEECE66DULL * m_state + 0xB) & mask;
        return double(m_state) / double(1ULL << 48);
    }
    quint64 state() const { return m_state; }

    /// The generator of the word-cloud start positions for the whole run, never reseeded.
    static Rand48 &shared();

private:
    static constexpr quint64 mask = (1ULL << 48) - 1;
    quint64 m_state;
};

/// The uniform draws of the word cloud (font pick, palette start, orientation, ring start angle). The app
/// draws from the system's cryptographic source; tests and tools inject a seeded one to replay a layout.
class Random
{
public:
    virtual ~Random() = default;
    /// A uniformly distributed integer in 0 ..< n, without bias; 0 when n is 0.
    virtual quint32 randomIndex(quint32 n) = 0;

    /// The system's cryptographic source.
    static Random &system();
};

/// A reproducible source: the same seed gives the same sequence on every machine.
class SeededRandom final : public Random
{
public:
    explicit SeededRandom(quint64 seed)
        : m_state(seed)
    {
    }
    quint32 randomIndex(quint32 n) override;

private:
    quint64 next64();
    quint64 m_state;
};

} // namespace velmorant
