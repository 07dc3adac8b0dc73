/*
 * Inserts one analytics row and keeps its new id on the value; each call adds another row.
 */
#include "analytics.h"

namespace velmorant {

void Analytics::insert(StoreContext &context)
{
    context.execute(
        "INSERT INTO analytics(reference_profile, event_type, date, error, value) VALUES (?, ?, ?, ?, ?)",
        referenceProfile, eventType, date, error, value);
    rowId = context.lastInsertRowId();
}

} // namespace velmorant
