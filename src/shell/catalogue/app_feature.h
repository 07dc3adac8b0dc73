#pragma once

#include "core/utils/platform_kind.h"
#include "platform/images/image.h"

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <optional>

namespace velmorant {

/// A feature of the maker's family of apps, this app's screens among them. Its id (raw value) is the one
/// name of the feature everywhere: the remote menu, the head of a deep link (lower-cased), storyboard
/// identifiers, image names, text keys and the catalogue's feature lists. An absent feature is an empty
/// std::optional.
class AppFeature
{
public:
    enum Case : int {
        velmorant = 0,
        followers = 1,
        following = 2,
        dashboard = 3,
        lunderwick = 4,
        bestTimeToPost = 5,
        wordCloud = 6,
        zodIzevod = 7,
        relationships = 8,
        hashTags = 9,
        removeAdvertisings = 10,
        scanner = 11,
        siteChecker = 12,
        socialAccountChecker = 13,
        accountChecker = 14,
        passwordChecker = 15,
        network = 16,
    };

    constexpr AppFeature(Case value)
        : m_case(value)
    {
    }

    constexpr Case value() const { return m_case; }
    /// The id: "Velmorant", "Followers", ..., "Hashtags" for hashTags, ...
    QString rawValue() const;
    /// The feature whose id equals the text exactly (case-sensitive), or none.
    static std::optional<AppFeature> initWithRawValue(const QString &rawValue);
    /// The 17 features in the order of their values.
    static const QList<AppFeature> &allCases();

    /// The platform its texts are looked up under: none for removeAdvertisings, else the current app's.
    Platform platform() const;
    /// The text "Name": the title of the feature's screen.
    std::optional<QString> localizedName() const;
    /// The text "Description".
    std::optional<QString> featureDescription() const;
    /// The text "MenuName" filled with the name of the feature's platform: the title of its tab.
    std::optional<QString> tabBarItemTitle() const;
    /// The image id + "-Icon".
    std::optional<platform::Image> icon() const;
    /// The image id + "-TabIcon", else the icon.
    std::optional<platform::Image> tabBarIcon() const;
    /// The base of the storyboard identifiers of the feature's screens ("Relationships", ...); none for the
    /// features without a screen in this app.
    std::optional<QString> screenBaseName() const;
    /// The base name + "ViewController".
    std::optional<QString> viewControllerIdentifier() const;
    /// Whether this app makes the feature's screens. Results and ZodIzevod have base names but no
    /// screens: a menu or a link that names them gets no tab and no screen.
    bool hasScreen() const;

    /// The feature's text for the key, the most specific key first.
    std::optional<QString> localizedText(const QString &key) const;

    friend bool operator==(AppFeature a, AppFeature b) { return a.m_case == b.m_case; }

private:
    Case m_case;
};

inline size_t qHash(AppFeature feature, size_t seed = 0)
{
    return qHash(feature.rawValue(), seed);
}

/// Whether the list holds the feature, compared by id.
inline bool containsAppFeature(const QList<AppFeature> &list, AppFeature value)
{
    return containsByRawValue(list, value);
}

} // namespace velmorant
