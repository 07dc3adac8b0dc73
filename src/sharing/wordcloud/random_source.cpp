#include "random_source.h"

#include <QRandomGenerator>

namespace velmorant {

Rand48 &Rand48::shared()
{
    static Rand48 generator;
    return generator;
}

namespace {

class SystemRandom final : public Random
{
public:
    quint32 randomIndex(quint32 n) override { return n == 0 ? 0 : QRandomGenerator::system()->bounded(n); }
};

} // namespace

Random &Random::system()
{
    static SystemRandom source;
    return source;
}

quint64 SeededRandom::next64()
{
    // splitmix64: every seed, 0 included, gives a well-mixed sequence.
    quint64 z = (m_state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

quint32 SeededRandom::randomIndex(quint32 n)
{
    if (n == 0)
        return 0;
    // Rejection keeps the draw unbiased for every n.
    const quint64 limit = (~quint64(0) / n) * n;
    quint64 x;
    do {
        x = next64();
    } while (x >= limit);
    return quint32(x % n);
}

} // namespace velmorant
