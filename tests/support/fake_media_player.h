#pragma once

#include "platform/media/media_player.h"

#include <QStringList>
#include <QWidget>
#include <memory>
#include <vector>

namespace velmorant::test {

/// A player that decodes nothing: it records what it was asked, and its time runs on the Scheduler while
/// it plays (so on a test's virtual clock). The test gives the item its duration, as loading would, and
/// then the item ends when its time is up; or the test ends it.
class FakeMediaPlayer final : public platform::MediaPlayer
{
public:
    void replaceCurrentItem(const std::optional<QUrl> &url) override
    {
        m_item = url;
        m_time = 0;
        m_since = now();
        m_end.invalidate();
        calls << QStringLiteral("replace %1").arg(url ? url->toString() : QStringLiteral("none"));
        if (m_duration) {
            m_duration.reset();
            if (onDurationChanged)
                onDurationChanged(std::nullopt);
        }
    }
    std::optional<QUrl> currentItem() const override { return m_item; }
    void play() override
    {
        calls << QStringLiteral("play");
        if (m_status != TimeControlStatus::playing)
            m_since = now();
        setStatus(TimeControlStatus::playing);
        scheduleEnd();
    }
    void pause() override
    {
        calls << QStringLiteral("pause");
        holdTime();
        setStatus(TimeControlStatus::paused);
    }
    void seekToTime(qint64 milliseconds) override
    {
        calls << QStringLiteral("seek %1").arg(milliseconds);
        m_time = milliseconds;
        m_since = now();
        scheduleEnd();
        reportTimeJump();
    }
    qint64 currentTime() const override
    {
        qint64 time = m_time;
        if (m_status == TimeControlStatus::playing)
            time += (now() - m_since).count();
        return m_duration ? std::min(time, *m_duration) : time;
    }
    std::optional<qint64> duration() const override { return m_duration; }
    bool isMuted() const override { return m_muted; }
    void setMuted(bool muted) override { m_muted = muted; }
    TimeControlStatus timeControlStatus() const override { return m_status; }
    void setActionAtItemEnd(ActionAtItemEnd action) override { actionAtItemEnd = action; }
    QWidget *videoView(QWidget *parent) override
    {
        if (!m_view)
            m_view = new QWidget(parent);
        return m_view;
    }
    VideoGravity videoGravity() const override { return m_gravity; }
    void setVideoGravity(VideoGravity gravity) override { m_gravity = gravity; }
    /// As soon as there is an item: a fake has no picture to wait for.
    bool isReadyForDisplay() const override { return m_item.has_value(); }

    /// Plays on for a while, whatever the clock says.
    void advance(qint64 milliseconds) { m_time += milliseconds; }
    /// The item's duration is known (or, with none, not any more).
    void setDuration(std::optional<qint64> milliseconds)
    {
        m_duration = milliseconds;
        if (onDurationChanged)
            onDurationChanged(milliseconds);
        scheduleEnd();
    }
    /// The item plays to its end: the end action, then the notice.
    void finishItem()
    {
        m_end.invalidate();
        if (m_duration)
            m_time = *m_duration;
        m_since = now();
        if (actionAtItemEnd == ActionAtItemEnd::pause)
            setStatus(TimeControlStatus::paused);
        if (onPlayedToEnd)
            onPlayedToEnd();
    }

    QStringList calls;
    ActionAtItemEnd actionAtItemEnd = ActionAtItemEnd::none;

private:
    static platform::Duration now() { return platform::Scheduler::shared().monotonicNow(); }
    void holdTime()
    {
        m_time = currentTime();
        m_since = now();
        m_end.invalidate();
    }
    /// While playing an item of known length, its end comes when the time reaches it.
    void scheduleEnd()
    {
        m_end.invalidate();
        if (m_status != TimeControlStatus::playing || !m_duration)
            return;
        const qint64 left = std::max<qint64>(0, *m_duration - currentTime());
        m_end.start(platform::Duration(left), [this] { finishItem(); });
    }
    void setStatus(TimeControlStatus status)
    {
        if (status == m_status)
            return;
        m_status = status;
        reportTimeControlStatus(status);
    }

    std::optional<QUrl> m_item;
    qint64 m_time = 0;
    platform::Duration m_since {0};
    std::optional<qint64> m_duration;
    platform::Timer m_end;
    bool m_muted = false;
    TimeControlStatus m_status = TimeControlStatus::paused;
    QWidget *m_view = nullptr;
    VideoGravity m_gravity = VideoGravity::resizeAspect;
};

/// Makes every new player a fake for the lifetime of the object, and keeps a pointer to each one made.
class ScopedFakeMediaPlayers
{
public:
    ScopedFakeMediaPlayers()
    {
        m_previous = platform::MediaPlayer::setFactory([this] {
            auto player = std::make_unique<FakeMediaPlayer>();
            made.push_back(player.get());
            return player;
        });
    }
    ~ScopedFakeMediaPlayers() { platform::MediaPlayer::setFactory(std::move(m_previous)); }
    ScopedFakeMediaPlayers(const ScopedFakeMediaPlayers &) = delete;
    ScopedFakeMediaPlayers &operator=(const ScopedFakeMediaPlayers &) = delete;

    std::vector<FakeMediaPlayer *> made;

private:
    platform::MediaPlayer::Factory m_previous;
};

} // namespace velmorant::test
