#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace velmorant {

/// The social networks the app knows. Only twitter has a client; the others appear in catalogues and texts.
enum class Platform : std::int32_t { none = 0, facebook = 1, instagram = 2, twitter = 3 };

/// The platform of a raw value, or none for a value outside 0...3.
std::optional<Platform> platformFromRawValue(std::int32_t raw);
/// "None", "Facebook", "Instagram", "Twitter".
QString platformDisplayName(Platform platform);

bool containsPlatform(const QList<Platform> &list, Platform value);

/// Membership by raw name, for the feature and list-filter enumerations (anything with rawValue()).
template<typename T>
bool containsByRawValue(const QList<T> &list, const T &value)
{
    for (const T &element : list) {
        if (element.rawValue() == value.rawValue())
            return true;
    }
    return false;
}

/// The element at the index when it lies inside the collection, nothing otherwise.
template<typename Collection>
auto safeElement(const Collection &collection, qsizetype index)
    -> std::optional<std::decay_t<decltype(*std::begin(collection))>>
{
    if (index < 0 || index >= qsizetype(std::size(collection)))
        return std::nullopt;
    return *(std::begin(collection) + index);
}

} // namespace velmorant
