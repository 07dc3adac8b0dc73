#pragma once

#include "app_feature.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace velmorant {

/// One row of the static catalogue of the maker's apps.
struct AppCatalogueRow
{
    QString appId; // the App Store id, the key
    QString groupId; // the product line, also the folder of the app's assets
    Platform platform;
    QStringList localUrls; // the schemes that open an installed copy, preferred first
    bool isProVersion;
    bool isFree;
    QList<AppFeature> features;
    std::optional<QList<AppFeature>> mainFeatures; // the features to present; `features` when none
};

/// The catalogue compiled into the app, keyed by App Store id.
class AppCatalogue
{
public:
    static const QList<AppCatalogueRow> &rows();
    static const AppCatalogueRow *row(const QString &appId);
};

} // namespace velmorant
