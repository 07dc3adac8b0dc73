/*
 * Answers information-file keys from a fixed table built into the program, and asks Secrets only
 * for keys that table lacks; the three named getters are shorthands over value().
 */
#include "bundle_info.h"

#include "secrets.h"

#include <QHash>

namespace velmorant::platform {

namespace {
// Values that hold no secret. The version follows the project version of the build.
const QHash<QString, QVariant> &fixedValues()
{
    static const QHash<QString, QVariant> values{
        {QStringLiteral("CFBundleName"), QStringLiteral("Velmorant")},
        {QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.kelvor.velmorant")},
        {QStringLiteral("CFBundleShortVersionString"), QStringLiteral(VELMORANT_VERSION)},
        {QStringLiteral("AppID"), QStringLiteral("1495826317")},
        {QStringLiteral("FacebookFanPageID"), QStringLiteral("104381237726519")},
        {QStringLiteral("FacebookFanPageName"), QStringLiteral("Velmorant")},
    };
    return values;
}
} // namespace

QVariant BundleInfo::value(const QString &key)
{
    // A fixed key wins over a secret of the same name, so Secrets is consulted only for keys
    // absent from the table.
    if (auto it = fixedValues().find(key); it != fixedValues().end())
        return *it;
    if (auto secret = Secrets::value(key))
        return *secret;
    // A key neither source holds yields an invalid QVariant, which the getters' toString() turns
    // into an empty string.
    return {};
}

QString BundleInfo::bundleName()
{
    return value(QStringLiteral("CFBundleName")).toString();
}

QString BundleInfo::bundleIdentifier()
{
    return value(QStringLiteral("CFBundleIdentifier")).toString();
}

QString BundleInfo::shortVersion()
{
    return value(QStringLiteral("CFBundleShortVersionString")).toString();
}

} // namespace velmorant::platform
