#pragma once

#include "platform/foundation/error.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <variant>

namespace velmorant::platform {

/// The shape of values in the realtime database: what may be stored, and how a stored tree is shown.
namespace DatabaseValue {

/// The deepest a leaf may lie below the root, as hosted realtime databases document it.
constexpr qsizetype maxDepth = 32;

/// Whether a key or path component may be used: not empty, no "/", ".", "#", "$", "[", "]" and no
/// control characters.
bool isValidKey(const QString &key);
/// The first invalid component of a path, or none.
std::optional<QString> invalidComponent(const QStringList &path);
/// Why a path cannot be used (an invalid component, or deeper than maxDepth), or none.
std::optional<Error> pathError(const QStringList &path);

/// A value ready for storage: nested QVariantMaps whose leaves are bool, qint64, double or QString,
/// lists turned into maps keyed "0", "1", ..., server timestamps replaced by `serverTime`, and null members
/// and empty maps dropped (a null result removes the node). An Error when the value cannot be stored,
/// among others when, stored at a path `depth` components deep, it would reach deeper than maxDepth.
std::variant<QVariant, Error> normalized(const QVariant &value, qint64 serverTime, qsizetype depth = 0);

/// A stored tree as callers see it: maps whose keys are exactly "0".."n-1" become lists. The tree is at
/// most maxDepth deep.
QVariant presented(const QVariant &tree);

/// The order of values in queries: null, false, true, numbers, texts, then maps; <0, 0, >0.
int compare(const QVariant &a, const QVariant &b);

} // namespace DatabaseValue

} // namespace velmorant::platform
