/*
 * Maps each AppFeature case to a row of a static table by its enum value, and answers every
 * per-feature question from that row or from the shared AppManager. The row's id is the raw value
 * that text lookups, image names, hashing and matching by text all start from. Texts go through
 * AppManager's layered key lookup under the type "AppFeature" with no version, and images come
 * from the asset catalogue at the screen's scale. Only the list of all cases is cached, built once
 * on first use.
 */
#include "app_feature.h"

#include "app_manager.h"
#include "platform/app/asset_catalog.h"
#include "platform/qtuikit/ui_screen.h"
#include "platform/foundation/string_format.h"

namespace velmorant {

namespace {
// One table entry per feature: its id, the base of its storyboard identifiers or null, and whether
// this app builds its screens; a row that gives only two values keeps isBuilt false.
struct FeatureRow
{
    const char *id;
    const char *screenBaseName; // null: no screen in this app
    bool isBuilt = false;
};

// In the order of the cases. Results and ZodIzevod keep their base names, under which a menu or a link
// asks for them, but their screens are not made.
constexpr FeatureRow kRows[] = {
    {"Velmorant", "Results"},
    {"Followers", "Relationships", true},
    {"Following", "Relationships", true},
    {"Dashboard", "Dashboard", true},
    {"Lunderwick", "ContentItems", true},
    {"BestTimeToPost", "BestTime", true},
    {"WordCloud", "WordCloud", true},
    {"ZodIzevod", "ZodIzevod"},
    {"Relationships", nullptr},
    {"Hashtags", nullptr},
    {"RemoveAdvertisings", nullptr},
    {"Scanner", nullptr},
    {"SiteChecker", nullptr},
    {"SocialAccountChecker", nullptr},
    {"AccountChecker", nullptr},
    {"PasswordChecker", nullptr},
    {"Network", nullptr},
};

// Indexes the table by the enum value, so kRows must hold exactly one row per case, in the order
// of the values 0 to 16.
const FeatureRow &row(AppFeature feature)
{
    return kRows[feature.value()];
}
} // namespace

QString AppFeature::rawValue() const
{
    return QString::fromLatin1(row(*this).id);
}

std::optional<AppFeature> AppFeature::initWithRawValue(const QString &rawValue)
{
    // A linear scan over all 17 cases with an exact, case-sensitive comparison, so "followers"
    // finds nothing.
    for (const AppFeature &feature : allCases()) {
        if (feature.rawValue() == rawValue)
            return feature;
    }
    return std::nullopt;
}

const QList<AppFeature> &AppFeature::allCases()
{
    static const QList<AppFeature> cases = [] {
        QList<AppFeature> list;
        // Relies on the cases running without gaps from velmorant (0) to network (16).
        for (int value = velmorant; value <= network; ++value)
            list.append(AppFeature(static_cast<Case>(value)));
        return list;
    }();
    return cases;
}

Platform AppFeature::platform() const
{
    // removeAdvertisings is looked up under no platform; every other feature dereferences the
    // current app, so it needs the running app to be in the catalogue.
    if (m_case == removeAdvertisings)
        return Platform::none;
    return AppManager::shared().currentApp()->platform();
}

std::optional<QString> AppFeature::localizedText(const QString &key) const
{
    return AppManager::shared().getLocalizedStringWithType(QStringLiteral("AppFeature"), rawValue(),
                                                           std::nullopt, platform(), key);
}

std::optional<QString> AppFeature::localizedName() const
{
    return localizedText(QStringLiteral("Name"));
}

std::optional<QString> AppFeature::featureDescription() const
{
    return localizedText(QStringLiteral("Description"));
}

std::optional<QString> AppFeature::tabBarItemTitle() const
{
    // A missing "MenuName" text gives no title rather than an empty one.
    const std::optional<QString> format = localizedText(QStringLiteral("MenuName"));
    if (!format)
        return std::nullopt;
    // A translated text is a format: it is filled by the checked formatter, never read as printf's.
    return platform::formatLocalized(*format, {platformDisplayName(platform())});
}

std::optional<platform::Image> AppFeature::icon() const
{
    return platform::AssetCatalog::image(rawValue() + QStringLiteral("-Icon"), platform::uik::UIScreen::scale());
}

std::optional<platform::Image> AppFeature::tabBarIcon() const
{
    // A dedicated tab image wins when the catalogue has one; otherwise the tab falls back to the
    // plain "-Icon" image, which may itself be absent.
    if (auto image = platform::AssetCatalog::imageIfPresent(rawValue() + QStringLiteral("-TabIcon"),
                                                            platform::uik::UIScreen::scale()))
        return image;
    return icon();
}

std::optional<QString> AppFeature::screenBaseName() const
{
    const char *base = row(*this).screenBaseName;
    if (!base)
        return std::nullopt;
    return QString::fromLatin1(base);
}

bool AppFeature::hasScreen() const
{
    // Reads only isBuilt, so Velmorant and ZodIzevod answer false although screenBaseName still
    // gives "Results" and "ZodIzevod".
    return row(*this).isBuilt;
}

std::optional<QString> AppFeature::viewControllerIdentifier() const
{
    const std::optional<QString> base = screenBaseName();
    if (!base)
        return std::nullopt;
    // For example, Followers and Following both give "RelationshipsViewController". isBuilt is not
    // consulted, so Velmorant still gives "ResultsViewController".
    return *base + QStringLiteral("ViewController");
}

} // namespace velmorant
