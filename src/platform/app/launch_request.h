#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace velmorant::platform {

/// What a start of the program asks for: a URL to open (the desktop passes it as the argument of the
/// app's .desktop entry for its URL scheme), a quick action ("--quick-action=<type>", from a .desktop
/// action), or nothing beyond showing the app.
struct LaunchRequest
{
    std::optional<QString> url;
    std::optional<QString> shortcutType;

    /// Reads the program's arguments (the program name first). Options that are not understood are ignored;
    /// of several URLs the first counts.
    static LaunchRequest fromArguments(const QStringList &arguments);

    /// One line of JSON, for handing the request to the instance that is already running.
    QByteArray encode() const;
    /// The request of such a line; none when the line is not one.
    static std::optional<LaunchRequest> decode(const QByteArray &line);

    friend bool operator==(const LaunchRequest &, const LaunchRequest &) = default;
};

} // namespace velmorant::platform
