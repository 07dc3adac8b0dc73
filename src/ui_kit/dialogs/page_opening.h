#pragma once

#include <QUrl>

namespace velmorant {

/// Opens a page the user asked for (a store page, for instance) through the system. When no program opens
/// it, an alert in the window says so and gives its address, so that the tap is never left without a
/// sign. Main thread only.
void openPageForUser(const QUrl &url);

} // namespace velmorant
