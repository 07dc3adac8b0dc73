#pragma once

#include "app_receivers.h"

namespace velmorant {

/// The caches the reset empties: the picture service's memory and its folder of downloaded pictures. The
/// profile pictures, kept in a folder of their own beside it, stay.
class AppCaches final : public CachedContent
{
public:
    /// The desktop's network access keeps no responses (no request is given a cache), so there are
    /// none to remove.
    void removeAllCachedResponses() override;
    void clearImageMemory() override;
    void clearImageDisk() override;
};

} // namespace velmorant
