#pragma once

#include <QString>

namespace velmorant::platform {

/// The programs the desktop hands URLs of a scheme to, found as the desktop's opener finds them (xdg-open
/// asks xdg-mime, GNOME's and KDE's openers read the same files): the XDG association lists, then the
/// types the installed applications declare. Reads a few small files in-process, so that asking costs no
/// child process; any thread.
namespace SchemeHandlers {

/// The desktop file of the program that opens "<scheme>:" URLs (the default association, then the added
/// ones, then an application that declares "x-scheme-handler/<scheme>"), or "" when there is none. A
/// desktop file counts only while its program can start: not hidden, its TryExec and Exec programs there.
QString handler(const QString &scheme);

} // namespace SchemeHandlers

} // namespace velmorant::platform
