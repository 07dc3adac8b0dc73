#pragma once

#include "top_element_filter.h"

#include <QSet>
#include <QString>

namespace velmorant {

/// What a ranking manager asks of its platform half: stopping the running download (the manager's
/// time-outs), the filters the half offers, and the permissions it needs (none on Twitter).
class TopElementManagerPlatformProtocol
{
public:
    virtual ~TopElementManagerPlatformProtocol() = default;

    /// A soft stop (no further pages, queued requests dropped) or, with `immediately`, a hard one (the
    /// download completes at once with what was saved). Safe from any thread.
    virtual void stopDownload(bool immediately) = 0;
    /// The half's filters; the objects are shared with every caller.
    virtual TopElementFilterList filters() const { return {}; }
    virtual QSet<QString> requiredPermissions() const { return {}; }
};

} // namespace velmorant
