#pragma once

#include <QString>

namespace velmorant::sandbox {

/// The three hosts of the service, each served on its own port.
enum class Host { Rest, Upload, Images };

inline QString hostName(Host host)
{
    switch (host) {
    case Host::Rest:
        return QStringLiteral("rest");
    case Host::Upload:
        return QStringLiteral("upload");
    case Host::Images:
        return QStringLiteral("images");
    }
    return {};
}

} // namespace velmorant::sandbox
