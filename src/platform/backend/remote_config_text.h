#pragma once

#include <QString>
#include <QVariant>
#include <optional>

namespace velmorant::platform {

/// Configuration values are texts: a text stays as it is, Booleans become "true" or "false", numbers
/// their shortest decimal form, lists and maps their compact JSON. Null has no text.
namespace RemoteConfigText {
std::optional<QString> fromVariant(const QVariant &value);
} // namespace RemoteConfigText

} // namespace velmorant::platform
