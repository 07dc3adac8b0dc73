#pragma once

#include "virtual_scheduler.h"

#include <QEvent>
#include <QObject>

namespace velmorant::test {

/// A main thread too busy to tell a view of its new size at once: while it lives, the clock moves on by
/// the lag each time Qt tells one of the watched views of a new size, after the view set it.
class SlowResizes : public QObject
{
public:
    SlowResizes(VirtualScheduler &clock, platform::Duration lag)
        : m_clock(clock)
        , m_lag(lag)
    {
    }
    void watch(QObject &view) { view.installEventFilter(this); }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            m_clock.advance(m_lag);
        return false;
    }

private:
    VirtualScheduler &m_clock;
    platform::Duration m_lag;
};

} // namespace velmorant::test
