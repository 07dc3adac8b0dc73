/*
 * Answers whether a text names a feature when case is ignored, by lower-casing both sides and
 * scanning every case.
 */
#include "app_feature_objc.h"

namespace velmorant {

bool AppFeatureObjc::checkFeatureId(const QString &featureId)
{
    const QString wanted = featureId.toLower();
    for (const AppFeature &feature : AppFeature::allCases()) {
        if (feature.rawValue().toLower() == wanted)
            return true;
    }
    return false;
}

} // namespace velmorant
