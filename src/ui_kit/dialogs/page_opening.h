#pragma once

#include <QString>
#include <QUrl>

namespace velmorant {

/// Opens a page the user asked for (a store page, the terms, a link in a text) through the system. When no
/// program opens it, an alert in the window says so and gives its address, so that the tap is never left
/// without a sign. Main thread only.
void openPageForUser(const QUrl &url);

/// The alert for a mail the user asked to write that no mail program took: it gives the address to write
/// to. Main thread only.
void showMailNotOpened(const QString &address);

} // namespace velmorant
