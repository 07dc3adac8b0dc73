#pragma once

#include "platform/store/object_store.h"

#include <QList>

namespace velmorant {

/// The store's schema, as the migrations that build it. Table and column names are the model's, in
/// snake case, with these exceptions: a to-one relationship is a column named after it that holds the
/// row id of the other row ("actor", "recipient", "reference_profile"), the key of an entity is the
/// decimal text of its Twitter id ("profile_id", "content_item_id"; a profile's key is stored as the
/// integer when the text is one, and read back as text: see Profile), and fields that share a model name
/// but not a meaning get their own column name ("converted_date" of a profile, "run_start_date" of a
/// ranked entry, "value_changed_date" and "checked_date" of a follow edge, "account_type",
/// "content_type", "media_type", "reaction_type"). Dates are integer milliseconds since 1970 UTC.
class ModelSchema
{
public:
    static const QList<platform::Migration> &migrations();
    static int currentVersion();
};

} // namespace velmorant
