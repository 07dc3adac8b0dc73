/*
 * Animates a list's leading rows: start resets the state, shrinks each bar to zero width and
 * animates it ease-out back to its target width, then starts a repeating timer whose tick raises
 * one shared count value and writes it into each label until the count reaches the top percentage.
 */
#include "fan_bar_animation.h"

#include "content_item_row.h"
#include "platform/qtuikit/animator.h"

#include <algorithm>

namespace velmorant::top_posts {

namespace uik = platform::uik;

void FanBarAnimation::start(std::vector<Bar> bars, float top)
{
    m_timer.invalidate();
    m_bars = std::move(bars);
    m_top = top;
    m_value = 0;
    for (const Bar &entry : m_bars) {
        if (!entry.bar || !entry.label)
            continue;
        QRectF frame = entry.bar->frame();
        entry.bar->setFrame(QRectF(frame.topLeft(), QSizeF(0, frame.height())));
        entry.bar->setHidden(false);
        entry.label->setText(percentageText(0));
        entry.label->setHidden(false);
        // A top of 0 (nothing scored) shows every bar at once.
        const double seconds = top > 0 ? topSeconds * double(entry.percentage) / double(top) : 0;
        uik::AnimationOptions options;
        options.curve = uik::AnimationCurve::easeOut();
        QPointer<uik::UIView> bar = entry.bar;
        const qreal width = entry.width;
        uik::Animator::shared().animate(platform::seconds(seconds), options, [bar, frame, width] {
            if (bar)
                bar->setFrame(QRectF(frame.topLeft(), QSizeF(width, frame.height())));
        });
    }
    if (m_top <= 0) {
        for (const Bar &entry : m_bars) {
            if (entry.label)
                entry.label->setText(percentageText(entry.percentage));
        }
        return;
    }
    m_timer.startRepeating(platform::seconds(tickSeconds), [this] { tick(); });
}

void FanBarAnimation::tick()
{
    // With top 40 each tick adds 2; a label at 7 is still written at value 8, as min(8, 7) = 7,
    // and is left alone from 10 on.
    const float step = m_top / float(ticks);
    m_value += step;
    for (const Bar &entry : m_bars) {
        if (entry.label && entry.percentage + step > m_value)
            entry.label->setText(percentageText(std::min(m_value, entry.percentage)));
    }
    if (m_value >= m_top)
        m_timer.invalidate();
}

} // namespace velmorant::top_posts
