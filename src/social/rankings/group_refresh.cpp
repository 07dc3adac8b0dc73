/*
 * Lets callers share one running refresh per reference account. The first caller's start function
 * runs, and later callers join the entry kept in m_running. Each entry's Refresh records every
 * progress report, so a joiner hears the earlier reports first and then the live ones. It also
 * collects completions, and all of them run once when the refresh ends. download wraps this for a
 * manager and starts the refresh through its ContentItemManagerTwitter half.
 */
#include "group_refresh.h"

#include "content_item_manager_twitter.h"

#include <QList>
#include <mutex>
#include <tuple>

namespace velmorant {

struct GroupRefresh::Refresh
{
    // Guards the three lists, since the reporting lambda may run on another thread.
    std::mutex mutex;
    // Every report so far, kept so a caller that joins later can have them replayed.
    QList<std::tuple<float, float, float>> reports;
    QList<Progress> listeners;
    QList<Completion> completions;
};

GroupRefresh &GroupRefresh::shared()
{
    // One instance, created on first use.
    static GroupRefresh instance;
    return instance;
}

bool GroupRefresh::run(RowId referenceProfile, Progress progress, Start start, Completion completion)
{
    if (const auto running = m_running.find(referenceProfile); running != m_running.end()) {
        const std::shared_ptr<Refresh> refresh = *running;
        std::lock_guard lock(refresh->mutex);
        // Replayed under the lock, so that no report is heard twice or missed.
        if (progress) {
            for (const auto &[value, increment, maximum] : std::as_const(refresh->reports))
                progress(value, increment, maximum);
            refresh->listeners.append(std::move(progress));
        }
        // An empty completion may be added; empty ones are skipped when the refresh ends.
        refresh->completions.append(std::move(completion));
        return false;
    }
    auto refresh = std::make_shared<Refresh>();
    if (progress)
        refresh->listeners.append(std::move(progress));
    refresh->completions.append(std::move(completion));
    // Registered before start runs, so a call to run for this account made during start joins
    // instead of starting a second refresh.
    m_running.insert(referenceProfile, refresh);
    start(
        [refresh](float value, float increment, float maximum) {
            std::lock_guard lock(refresh->mutex);
            refresh->reports.append({value, increment, maximum});
            for (const Progress &listener : std::as_const(refresh->listeners))
                listener(value, increment, maximum);
        },
        [this, referenceProfile, refresh](platform::OptionalError error, bool isFatal) {
            // Removes the entry only if it still belongs to this refresh, so a later refresh of
            // the same account stays registered.
            if (m_running.value(referenceProfile) == refresh)
                m_running.remove(referenceProfile);
            QList<Completion> completions;
            {
                std::lock_guard lock(refresh->mutex);
                // Completions are taken out under the lock but run after it is released. Since the
                // entry is already gone, a completion that calls run for this account starts a new
                // refresh.
                completions = std::exchange(refresh->completions, {});
                refresh->listeners.clear();
            }
            for (const Completion &each : std::as_const(completions)) {
                if (each)
                    each(error, isFatal);
            }
        });
    return true;
}

bool GroupRefresh::isRunning(RowId referenceProfile) const
{
    return m_running.contains(referenceProfile);
}

TopElementManager::SharedStart GroupRefresh::download(const Profile &profile,
                                                      std::shared_ptr<ContentItemManagerTwitter> half)
{
    return [profile, half = std::move(half)](TopElementManager::ProgressHandler progress,
                                             TopElementManager::DownloadCompletion finished) {
        // Returns run's answer: whether this call started the refresh or joined one.
        return shared().run(
            profile.rowId, std::move(progress),
            [profile, half](Progress refreshProgress, Completion done) {
                half->downloadDataWithProfile(profile, std::move(refreshProgress), std::move(done));
            },
            std::move(finished));
    };
}

} // namespace velmorant
