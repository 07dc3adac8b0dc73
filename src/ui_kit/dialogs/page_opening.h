#pragma once

#include "platform/foundation/url_opener.h"

#include <QString>
#include <QUrl>

namespace velmorant {

/// Opens a page the user asked for (a store page, the terms, a link in a text) through the system. The
/// click is answered at once: the pointer shows the app busy until it is known whether a program took the
/// page. When none did, an alert in the window says so and gives its address to be copied. Main thread only.
void openPageForUser(const QUrl &url);

/// The same answer for a mail the user asked to write: the busy pointer from now until the outcome, and when
/// no mail program took it, the alert that gives the address to write to. Main thread only.
platform::UrlOpener::Outcome mailOpeningAnsweredInWindow(const QString &address);

} // namespace velmorant
