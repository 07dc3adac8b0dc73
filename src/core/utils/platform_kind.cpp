/*
 * Converts raw integers to platforms, gives each platform its display name and tests whether a
 * list holds a platform.
 */
#include "platform_kind.h"

namespace velmorant {

std::optional<Platform> platformFromRawValue(std::int32_t raw)
{
    // The bounds are the first and last enumerators, so the check assumes the values run without
    // gaps from none to twitter; -1 and 4 give nullopt, 3 gives twitter.
    if (raw < std::int32_t(Platform::none) || raw > std::int32_t(Platform::twitter))
        return std::nullopt;
    return Platform(raw);
}

QString platformDisplayName(Platform platform)
{
    switch (platform) {
    case Platform::none:
        return QStringLiteral("None");
    case Platform::facebook:
        return QStringLiteral("Facebook");
    case Platform::instagram:
        return QStringLiteral("Instagram");
    case Platform::twitter:
        return QStringLiteral("Twitter");
    }
    // Reached only for a value outside the enumerators, such as one cast from an unchecked raw
    // number; it gives the empty text.
    return {};
}

bool containsPlatform(const QList<Platform> &list, Platform value)
{
    return list.contains(value);
}

} // namespace velmorant
