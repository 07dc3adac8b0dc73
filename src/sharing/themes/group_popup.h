#pragma once

#include "platform/images/image.h"
#include "shareable_content.h"
#include "theme_context.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <optional>

namespace velmorant {

// The announcement of a theme: the viewed marks that say whether the user has seen a group in the word-cloud
// screen, and what the group's pop-up shows.

namespace viewed_groups {

/// The user-defaults key of the marks: a dictionary from group name to the date it was last marked.
inline const QString kKey = QStringLiteral("shareableContentViewedGroups");
/// How long a mark lasts at least, in calendar days.
constexpr int kKeptDays = 6;

/// The marks as stored; anything but a dictionary of dates reads as no marks.
QVariantMap marks();
/// Whether the group's name has a mark, whatever its date.
bool isViewed(const QString &groupName);
inline bool isViewed(const ShareableContentGroupFields &group)
{
    return isViewed(group.name);
}

/// Marks the groups viewed now and forgets marks older than six calendar days (the time of day kept, in the
/// context's time zone). An empty list changes nothing.
void updateViewedGroups(const QStringList &groupNames, const ThemeContext &context);
template<typename Group> void updateViewedGroups(const QList<Group> &groups, const ThemeContext &context)
{
    QStringList names;
    for (const Group &group : groups)
        names.append(group.name);
    updateViewedGroups(names, context);
}

} // namespace viewed_groups

/// The shade laid over the pop-up's picture, in the picture view's own coordinates.
struct PopupImageShade
{
    enum class Kind { uniform, gradient };
    Kind kind = Kind::gradient;
    /// The picture view's bounds.
    QRectF frame;
    /// For uniform: one colour. For gradient: the colours at `locations`, from `startPoint` to `endPoint` in
    /// the unit square of the frame (y downwards).
    QList<QColor> colors;
    QList<qreal> locations;
    QPointF startPoint;
    QPointF endPoint;
};

/// What the group's pop-up shows, for the screen kit's alert with a large picture.
struct GroupPopupContent
{
    QString title;
    /// Empty when the pop-up has no text.
    QString text;
    std::optional<platform::Image> image;
    /// A black shadow with offset (1, 1) under the title.
    bool titleHasShadow = false;
    QColor textColor = Qt::white;
};

namespace group_popup {

/// None when the group has no pop-up: then nothing is shown and no completion runs.
std::optional<GroupPopupContent> content(const ShareableContentGroupFields &group);
/// A uniform half-black layer over a scrimmed background, otherwise a gradient darkening the lower part.
/// `imageViewGeometry` is where the view sits in its parent; the shade covers its bounds.
PopupImageShade imageShade(const RawPopup &popup, const QRectF &imageViewGeometry);
/// The lower share of the picture (0 to 1 of its height) that the shade darkens fully.
qreal shadedShare(const PopupImageShade &shade);

} // namespace group_popup

} // namespace velmorant
