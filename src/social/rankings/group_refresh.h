#pragma once

#include "platform/foundation/error.h"
#include "social/model/entity.h"

#include <QHash>
#include <QList>
#include <functional>

namespace velmorant {

/// Keeps to one refresh at a time of the ranked tweets (group 1) of each account. The top-tweets and the
/// dashboard managers rescore the same rows: a second refresh started while one runs would set the
/// previous scores from a half-finished ranking. A caller that finds a refresh running joins it and is
/// answered with its outcome. Main thread only.
class GroupRefresh
{
public:
    using Completion = std::function<void(platform::OptionalError error, bool isFatal)>;
    using Start = std::function<void(Completion done)>;

    static GroupRefresh &shared();

    /// Starts the refresh of the account's rows unless one runs; either way the completion runs once
    /// when the running refresh ends. Answers whether this call started it.
    bool run(RowId referenceProfile, Start start, Completion completion);
    bool isRunning(RowId referenceProfile) const;

private:
    QHash<RowId, QList<Completion>> m_waiting;
};

} // namespace velmorant
