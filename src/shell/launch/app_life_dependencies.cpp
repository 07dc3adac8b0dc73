/*
 * Gathers what the life manager reaches from the app's own parts. The object store is a thin
 * adapter that forwards setup and clean-up to the data model's database helper, while the app-user
 * session comes from the app-user manager.
 */
#include "app_life_dependencies.h"

#include "core/app/app_caches.h"
#include "shell/catalogue/catalogue_probe.h"
#include "shell/user/app_user_manager.h"
#include "social/model/database_helper.h"

namespace velmorant {

namespace {

class DataModelStore final : public StoreStack
{
public:
    platform::OptionalError setupStore(const QString &path) override
    {
        return DatabaseHelper::setupStore(path);
    }
    void cleanUp() override { DatabaseHelper::cleanUp(); }
};

} // namespace

std::shared_ptr<StoreStack> dataModelStore()
{
    return std::make_shared<DataModelStore>();
}

AppLifeManager::Dependencies appLifeDependencies(std::shared_ptr<DeepLinkReceiver> deepLinks)
{
    AppLifeManager::Dependencies dependencies;
    // Each call makes a new adapter, but every adapter forwards to the same static database-helper
    // functions.
    dependencies.store = dataModelStore();
    dependencies.catalogue = std::make_shared<CatalogueProbe>();
    dependencies.deepLinks = std::move(deepLinks);
    dependencies.appUser = AppUserManager::lifeSession();
    dependencies.caches = std::make_shared<AppCaches>();
    return dependencies;
}

} // namespace velmorant
