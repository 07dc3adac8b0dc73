#include "push_key_generator.h"

#include "platform/dispatch/scheduler.h"

#include <QRandomGenerator>
#include <algorithm>

namespace velmorant::platform {

namespace {
// 64 characters in ASCII order: the order of the keys is the order of their values.
constexpr char Alphabet[] = "-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";
static_assert(sizeof(Alphabet) == 65);
} // namespace

PushKeyGenerator &PushKeyGenerator::shared()
{
    static PushKeyGenerator generator;
    return generator;
}

QString PushKeyGenerator::nextKey()
{
    return nextKey(Scheduler::shared().nowMsecsSinceEpoch());
}

QString PushKeyGenerator::nextKey(qint64 msecsSinceEpoch)
{
    std::lock_guard lock(m_mutex);
    // A clock that went back still gives later keys: the last time stands until the clock passes it.
    const qint64 time = std::max({msecsSinceEpoch, m_lastTime, qint64(0)});
    if (time != m_lastTime) {
        for (int &digit : m_random)
            digit = int(QRandomGenerator::system()->bounded(64));
    } else {
        int i = int(m_random.size()) - 1;
        for (; i >= 0 && m_random[i] == 63; --i)
            m_random[i] = 0;
        if (i >= 0)
            ++m_random[i];
    }
    m_lastTime = time;

    QString key(20, u'-');
    qint64 rest = time;
    for (int i = 7; i >= 0; --i) {
        key[i] = QLatin1Char(Alphabet[rest % 64]);
        rest /= 64;
    }
    for (int i = 0; i < 12; ++i)
        key[8 + i] = QLatin1Char(Alphabet[m_random[i]]);
    return key;
}

} // namespace velmorant::platform
