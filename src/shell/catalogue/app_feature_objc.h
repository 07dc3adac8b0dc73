#pragma once

#include "app_feature.h"

#include <cstdint>

namespace velmorant {

/// One feature as an object, for the older screens: read-only views of the feature's id, platform, texts
/// and images.
class AppFeatureObjc
{
public:
    explicit AppFeatureObjc(AppFeature appFeature)
        : m_appFeature(appFeature)
    {
    }

    AppFeature appFeature() const { return m_appFeature; }

    QString name() const { return m_appFeature.rawValue(); }
    std::int32_t platform() const { return static_cast<std::int32_t>(m_appFeature.platform()); }
    std::optional<QString> localizedName() const { return m_appFeature.localizedName(); }
    std::optional<QString> tabBarItemTitle() const { return m_appFeature.tabBarItemTitle(); }
    std::optional<QString> featureDescription() const { return m_appFeature.featureDescription(); }
    std::optional<platform::Image> icon() const { return m_appFeature.icon(); }
    std::optional<platform::Image> tabBarIcon() const { return m_appFeature.tabBarIcon(); }

    /// Whether the text is the id of a feature when case is ignored.
    static bool checkFeatureId(const QString &featureId);

private:
    AppFeature m_appFeature;
};

} // namespace velmorant
