#pragma once

#include "platform/foundation/error.h"

#include <QStringList>
#include <functional>

namespace velmorant {

/// Brings stored profiles up to date from Twitter's user look-up: the ids go out 100 to a POST, all
/// batches at once, and every user object that comes back is converted into its stored profile (names,
/// pictures, counts; no history point) in a background save.
class TwitterUserLookup
{
public:
    /// (the first error, whether a request failed). A failed save alone is reported with `isFatal` false.
    using Completion = std::function<void(platform::OptionalError error, bool isFatal)>;

    static inline const QString Path = QStringLiteral("/1.1/users/lookup.json");
    static constexpr int batchSize = 100;
    static constexpr int maximumProfiles = 1000;

    /// Looks up each id once, in the order given, the first `maximumProfiles` distinct ids at most; empty
    /// ids are skipped. The completion runs once, on the main queue, when every batch has been answered
    /// and its profiles saved. A batch whose ids all no longer exist (404 with Twitter's code 17) has
    /// nothing to update and is no error; an answer that cannot be read stores nothing and reports nothing.
    static void lookUpProfileIDs(const QStringList &profileIDs, Completion completion);

    /// The ids to send: each once, in order, without empty ones, at most `maximumProfiles`.
    static QStringList distinctProfileIDs(const QStringList &profileIDs);
};

} // namespace velmorant
