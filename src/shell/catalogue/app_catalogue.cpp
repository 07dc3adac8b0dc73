/*
 * Holds the catalogue compiled into the app as one static table of rows, built from a few shared
 * feature lists, and finds a row by its App Store id with a linear scan. The table is built on the
 * first call of rows and lives until the program exits, so the references and pointers handed out
 * stay valid.
 */
#include "app_catalogue.h"

namespace velmorant {

namespace {
using F = AppFeature;

// Both Twitter rows of the first product line use this list; the Pro row adds removeAdvertisings
// to it.
const QList<AppFeature> kVelmorantFeatures {F::velmorant,  F::followers,      F::following, F::dashboard,
                                            F::lunderwick, F::bestTimeToPost, F::wordCloud, F::zodIzevod};
const QList<AppFeature> kVelmorantMainFeatures {F::followers, F::dashboard, F::wordCloud, F::bestTimeToPost};
// Both rows of the checker product line use this whole list, so the Pro row lists
// removeAdvertisings too.
const QList<AppFeature> kCheckerFeatures {F::scanner,           F::siteChecker,     F::socialAccountChecker,
                                          F::accountChecker,    F::passwordChecker, F::network,
                                          F::removeAdvertisings};
} // namespace

const QList<AppCatalogueRow> &AppCatalogue::rows()
{
    // As a function-local static, the table is built once, with thread-safe initialisation, on
    // first use. Each Pro row puts its own scheme before the base edition's scheme. Rows with no
    // main features leave that field empty, so callers fall back to features.
    static const QList<AppCatalogueRow> catalogue {
        {QStringLiteral("1495826317"),
         QStringLiteral("Velmorant"),
         Platform::twitter,
         {QStringLiteral("doviridadi://")},
         false,
         true,
         kVelmorantFeatures,
         kVelmorantMainFeatures},
        {QStringLiteral("1501736482"),
         QStringLiteral("Velmorant"),
         Platform::twitter,
         {QStringLiteral("doviridadipro://"), QStringLiteral("doviridadi://")},
         true,
         false,
         kVelmorantFeatures + QList<AppFeature> {F::removeAdvertisings},
         kVelmorantMainFeatures},
        {QStringLiteral("1449270513"),
         QStringLiteral("Velmorant"),
         Platform::instagram,
         {QStringLiteral("doviridadiig://")},
         false,
         true,
         {F::velmorant, F::followers, F::following, F::dashboard, F::lunderwick},
         std::nullopt},
        {QStringLiteral("1449270527"),
         QStringLiteral("Velmorant"),
         Platform::facebook,
         {QStringLiteral("doviridadifb://")},
         false,
         true,
         {F::velmorant, F::dashboard, F::lunderwick},
         std::nullopt},
        {QStringLiteral("5830416279"),
         QStringLiteral("Tagorelle"),
         Platform::instagram,
         {QStringLiteral("tagorelle://")},
         false,
         true,
         {F::hashTags, F::relationships, F::removeAdvertisings},
         QList<AppFeature> {F::hashTags}},
        {QStringLiteral("5830462714"),
         QStringLiteral("Tagorelle"),
         Platform::twitter,
         {QStringLiteral("tagorelletw://")},
         false,
         true,
         {F::hashTags, F::removeAdvertisings},
         std::nullopt},
        {QStringLiteral("1562093847"),
         QStringLiteral("Secuvant"),
         Platform::none,
         {QStringLiteral("secuvant://")},
         false,
         true,
         kCheckerFeatures,
         QList<AppFeature> {F::scanner, F::passwordChecker, F::network}},
        {QStringLiteral("1562093861"),
         QStringLiteral("Secuvant"),
         Platform::none,
         {QStringLiteral("secuvantpro://"), QStringLiteral("secuvant://")},
         true,
         false,
         kCheckerFeatures,
         std::nullopt},
    };
    return catalogue;
}

const AppCatalogueRow *AppCatalogue::row(const QString &appId)
{
    // Returns the first row with the id, or nullptr for an unknown one; each id appears only once
    // in the table.
    for (const AppCatalogueRow &candidate : rows()) {
        if (candidate.appId == appId)
            return &candidate;
    }
    return nullptr;
}

} // namespace velmorant
