#pragma once

#include "theme_context.h"
#include "word_cloud_groups.h"

#include <QList>
#include <QString>

namespace velmorant {

/// A remote group text that gave no group, and why.
struct SkippedGroupText
{
    QString parameter;
    QString reason;
};

namespace word_cloud {

/// The remote parameters of group texts, in the order their groups are offered.
const QStringList &groupParameters();

/// The word-cloud groups to offer. While the automatic choice is on: the groups of the seasonal preset, of
/// the end of the month when due, and of the standard preset. Otherwise the groups of the remote texts
/// "customWordCloud", "recurringWordCloud" and "standardWordCloud", in that order; a text that does not
/// decode or builds no group is left out, and `skipped` (when given) says which and why. Nothing is reported.
QList<WordCloudGroup> loadGroups(const ThemeContext &context, QList<SkippedGroupText> *skipped = nullptr);

} // namespace word_cloud

} // namespace velmorant
