#pragma once

#include "entity.h"

namespace velmorant {

/// Part of the model that nothing in the app writes; its table exists so that queries over tweets can
/// name it.
struct Album
{
    static QString entityName() { return QStringLiteral("Album"); }
    static QString primaryKey() { return primaryKeyOfEntity(entityName()); }

    RowId rowId = 0;
    QString albumID;
    std::optional<QString> name;
    OptionalDate createdDate;

    friend bool operator==(const Album &, const Album &) = default;
};

} // namespace velmorant
