#pragma once

#include "platform/foundation/error.h"
#include "social/engine/top_element_manager.h"
#include "social/model/entity.h"

#include <QHash>
#include <functional>
#include <memory>

namespace velmorant {

class ContentItemManagerTwitter;

/// Keeps to one refresh at a time of the ranked tweets (group 1) of each account. The top-tweets and the
/// dashboard managers rescore the same rows: a second refresh started while one runs would set the
/// previous scores from a half-finished ranking. A caller that finds a refresh running joins it: it hears
/// the refresh's progress, from the reports made before it joined on, and is answered with its outcome.
/// Main thread, but for the progress, which the refresh's half reports from any thread.
class GroupRefresh
{
public:
    using Progress = TopElementManager::ProgressHandler;
    using Completion = std::function<void(platform::OptionalError error, bool isFatal)>;
    /// Starts the refresh, reporting to `progress` and calling `done` once at its end.
    using Start = std::function<void(Progress progress, Completion done)>;

    static GroupRefresh &shared();

    /// Starts the refresh of the account's rows unless one runs, else joins it; either way the
    /// completion runs once when the running refresh ends. Answers whether this call started it.
    bool run(RowId referenceProfile, Progress progress, Start start, Completion completion);
    bool isRunning(RowId referenceProfile) const;

    /// A manager's download of the profile's ranked tweets: through its half, or following the refresh
    /// of the same rows that already runs.
    static TopElementManager::SharedStart download(const Profile &profile,
                                                   std::shared_ptr<ContentItemManagerTwitter> half);

private:
    struct Refresh;
    QHash<RowId, std::shared_ptr<Refresh>> m_running;
};

} // namespace velmorant
