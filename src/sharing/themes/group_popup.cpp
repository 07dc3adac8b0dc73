#include "group_popup.h"

#include "core/utils/utils_swift.h"
#include "platform/settings/user_defaults.h"
#include "theme_images.h"

#include <cmath>

namespace velmorant {

namespace viewed_groups {

QVariantMap marks()
{
    const QVariant stored = platform::UserDefaults::standard().value(kKey);
    if (stored.typeId() != QMetaType::QVariantMap)
        return {};
    const QVariantMap map = stored.toMap();
    for (const QVariant &date : map) {
        if (date.typeId() != QMetaType::QDateTime || !date.toDateTime().isValid())
            return {};
    }
    return map;
}

bool isViewed(const QString &groupName)
{
    return marks().contains(groupName);
}

void updateViewedGroups(const QStringList &groupNames, const ThemeContext &context)
{
    const QDateTime now = context.now();
    if (groupNames.isEmpty())
        return;
    // Calendar days: across a change of daylight-saving time the limit keeps the time of day.
    const QDateTime limit = now.toTimeZone(context.timeZone).addDays(-kKeptDays);
    if (!limit.isValid())
        return;
    QVariantMap map = marks();
    for (auto it = map.begin(); it != map.end();) {
        if (it->toDateTime() < limit)
            it = map.erase(it);
        else
            ++it;
    }
    for (const QString &name : groupNames)
        map.insert(name, now);
    UtilsSwift::setPersistentVariable(kKey, QVariant(map));
}

} // namespace viewed_groups

namespace group_popup {

std::optional<GroupPopupContent> content(const ShareableContentGroupFields &group)
{
    if (!group.rawPopup)
        return std::nullopt;
    const RawPopup &popup = *group.rawPopup;
    GroupPopupContent content;
    content.title = popup.title;
    content.text = popup.text.value_or(QString());
    if (popup.background && popup.background->image)
        content.image = ThemeImages::imageNamed(*popup.background->image);
    content.titleHasShadow = popup.background && popup.background->isScrimNeeded != true
        && popup.background->isTextShadowVisible != false;
    return content;
}

PopupImageShade imageShade(const RawPopup &popup, const QRectF &imageViewGeometry)
{
    const QColor halfBlack = QColor::fromRgbF(0, 0, 0, 0.5);
    PopupImageShade shade;
    // The layer lives inside the view, so it takes the view's bounds; its frame in the parent would shift it
    // by the view's own position.
    shade.frame = QRectF(QPointF(0, 0), imageViewGeometry.size());
    if (popup.background && popup.background->isScrimNeeded == true) {
        shade.kind = PopupImageShade::Kind::uniform;
        shade.colors = {halfBlack};
        return shade;
    }
    shade.kind = PopupImageShade::Kind::gradient;
    shade.colors = {halfBlack, halfBlack, QColor(0, 0, 0, 0)};
    shade.locations = {0.0, 0.7, 1.0};
    shade.startPoint = QPointF(0.5, 1.0);
    shade.endPoint = QPointF(0.5, 0.4);
    return shade;
}

qreal shadedShare(const PopupImageShade &shade)
{
    if (shade.kind == PopupImageShade::Kind::uniform)
        return 1;
    // The colours up to the last full one are the same: the shade is full from the start to that location.
    qsizetype full = 0;
    while (full + 1 < shade.colors.size() && shade.colors[full + 1] == shade.colors[0])
        ++full;
    const qreal location = shade.locations.value(full);
    return std::abs(shade.endPoint.y() - shade.startPoint.y()) * location;
}

} // namespace group_popup

} // namespace velmorant
