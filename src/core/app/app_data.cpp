/*
 * Builds the store's file path from the shared file helper and the bundle name, then opens the
 * store there, turning an unusable folder, missing path or missing stack into an error.
 */
#include "app_data.h"

#include "core/utils/file_helper.h"
#include "core/utils/utils.h"
#include "platform/foundation/bundle_info.h"

namespace velmorant {

QString AppData::storePath()
{
    const FileHelper &files = FileHelper::shared();
    const QString bundleName = platform::BundleInfo::bundleName();
    if (!files.isValid() || bundleName.isEmpty())
        return QString();
    return files.applicationSupportPath() + u'/' + bundleName + QStringLiteral(".sqlite");
}

platform::OptionalError AppData::setupStore(StoreStack *store)
{
    const FileHelper &files = FileHelper::shared();
    // Checked before storePath() so that the folder's own error is reported rather than the
    // generic database one.
    if (!files.isValid())
        return files.error();
    const QString path = storePath();
    // Without a store every later query would fail, so start-up fails here instead.
    if (path.isEmpty() || !store)
        return Utils::errorDatabase();
    return store->setupStore(path);
}

} // namespace velmorant
