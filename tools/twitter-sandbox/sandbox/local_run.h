#pragma once

#include "scenario.h"
#include "twitter_sandbox.h"

#include <QStringList>
#include <optional>

namespace velmorant::sandbox {

/// The executable's command line, read into the options of the server it starts. The seeded history ends
/// at the start (a scenario's "date" pins it), so a local run always shows recent tweets.
struct LocalRun
{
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
