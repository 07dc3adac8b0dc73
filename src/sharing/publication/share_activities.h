#pragma once

#include "ui_kit/share/share_activity_sheet.h"
#include "ui_kit/share/share_activity_type.h"

#include <QStringList>
#include <optional>

namespace velmorant {

/// The share sheet's activity types as raw texts, named as the app's share sheets report them; the events
/// carry them under "Application" as they are.
namespace activity_type {
using namespace ShareActivityType;

/// What a publication never offers, in this order, unless the publication allows it back.
QStringList publicationExclusions();
/// The exclusions without every entry that the allowed list names, order kept; none allowed excludes all.
QStringList excludedActivityTypes(const std::optional<QStringList> &allowed);
} // namespace activity_type

} // namespace velmorant
