#pragma once

#include "core/app/app_life_manager.h"

#include <memory>

namespace velmorant {

/// The parts of the app the life manager reaches, as the app connects them: the object store, the
/// catalogue, the deep links given, the app user's session and the caches.
AppLifeManager::Dependencies appLifeDependencies(std::shared_ptr<DeepLinkReceiver> deepLinks);

/// The object store of the app's data model.
std::shared_ptr<StoreStack> dataModelStore();

} // namespace velmorant
