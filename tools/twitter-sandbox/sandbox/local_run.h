#pragma once

#include "scenario.h"
#include "twitter_sandbox.h"

#include <QStringList>
#include <optional>

namespace velmorant::sandbox {

/// The executable's command line, read into the options of the server it starts.
struct LocalRun
{
    /// The "now" of the seeded history of a local run (2026-01-15 12:00 UTC). Fixed rather than the wall
    /// clock, so a seed gives the same accounts, ids and tweets on every start.
    static constexpr qint64 AnchorMsecs = 1768478400000LL;

    SandboxOptions options;
    std::optional<Scenario> scenario;
    QString infoFile; // empty: the start-up line goes to standard output
    bool quiet = false;
    bool helpRequested = false;

    /// Reads the arguments (the program name first) and the scenario file they name; none with `error`
    /// set to a message for the user when they cannot be used.
    static std::optional<LocalRun> fromArguments(const QStringList &arguments, QString *error);
    static QString helpText();
};

} // namespace velmorant::sandbox
