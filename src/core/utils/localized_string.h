#pragma once

#include "platform_kind.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace velmorant {

/// The app-wide localized text. With twitter among the platforms the key "<key>.Twitter" is looked up
/// instead of the key. The English text comes first and stands in for the current language; a key with no
/// text gives the default text when one is given, otherwise the empty text. Then each pair of
/// `replacementPairs` (text to find, text to put) is applied in order; an odd last element is ignored.
QString getLocalizedString(const QString &key, const QString &table = QStringLiteral("Velmorant"),
                           const QList<Platform> &platforms = {}, const QString &defaultText = {},
                           const QStringList &replacementPairs = {});

} // namespace velmorant
