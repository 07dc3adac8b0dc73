#pragma once

#include "app_receivers.h"

#include <QString>

namespace velmorant {

/// The set-up of the on-device object store.
class AppData
{
public:
    /// The store file: the bundle name with the extension "sqlite" in the application-support folder;
    /// empty when the folder or the bundle name is unknown.
    static QString storePath();

    /// Sets up the store at storePath() and reports why when there is none afterwards: the folder's error
    /// when the app's folders are unusable, otherwise the store error. A file that is not a store is left
    /// where it is. Blocks while the store opens, so it runs off the main thread.
    static platform::OptionalError setupStore(StoreStack *store);
};

} // namespace velmorant
