#pragma once

#include "platform/media/media_player.h"

#include <QStringList>
#include <QWidget>
#include <memory>
#include <vector>

namespace velmorant::test {

/// A player that decodes nothing: it records what it was asked and lets the test end the item.
class FakeMediaPlayer final : public platform::MediaPlayer
{
public:
    void replaceCurrentItem(const std::optional<QUrl> &url) override
    {
        m_item = url;
        m_time = 0;
        calls << QStringLiteral("replace %1").arg(url ? url->toString() : QStringLiteral("none"));
    }
    std::optional<QUrl> currentItem() const override { return m_item; }
    void play() override
    {
        calls << QStringLiteral("play");
        setStatus(TimeControlStatus::playing);
    }
    void pause() override
    {
        calls << QStringLiteral("pause");
        setStatus(TimeControlStatus::paused);
    }
    void seekToTime(qint64 milliseconds) override
    {
        calls << QStringLiteral("seek %1").arg(milliseconds);
        m_time = milliseconds;
    }
    qint64 currentTime() const override { return m_time; }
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

    /// Plays on for a while.
    void advance(qint64 milliseconds) { m_time += milliseconds; }
    /// The item plays to its end: the end action, then the notice.
    void finishItem()
    {
        if (actionAtItemEnd == ActionAtItemEnd::pause)
            setStatus(TimeControlStatus::paused);
        if (onPlayedToEnd)
            onPlayedToEnd();
    }

    QStringList calls;
    ActionAtItemEnd actionAtItemEnd = ActionAtItemEnd::none;

private:
    void setStatus(TimeControlStatus status)
    {
        if (status == m_status)
            return;
        m_status = status;
        if (onTimeControlStatusChanged)
            onTimeControlStatusChanged(status);
    }

    std::optional<QUrl> m_item;
    qint64 m_time = 0;
    bool m_muted = false;
    TimeControlStatus m_status = TimeControlStatus::paused;
    QWidget *m_view = nullptr;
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
