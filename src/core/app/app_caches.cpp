/*
 * Passes image clearing to the shared image manager; cached responses need no work here.
 */
#include "app_caches.h"

#include "platform/images/image_manager.h"

namespace velmorant {

void AppCaches::removeAllCachedResponses()
{
}

void AppCaches::clearImageMemory()
{
    platform::ImageManager::shared().clearMemory();
}

void AppCaches::clearImageDisk()
{
    platform::ImageManager::shared().clearDisk();
}

} // namespace velmorant
