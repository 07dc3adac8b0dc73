#pragma once

#include "platform/foundation/error.h"
#include "platform/images/image.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

namespace velmorant {

/// The share sheet's activity types as raw texts, named as the app's share sheets report them; the events
/// carry them under "Application" as they are.
namespace activity_type {
inline const QString addToReadingList = QStringLiteral("AddToReadingList");
inline const QString airDrop = QStringLiteral("AirDrop");
inline const QString assignToContact = QStringLiteral("AssignToContact");
inline const QString copyToPasteboard = QStringLiteral("CopyToPasteboard");
inline const QString mail = QStringLiteral("Mail");
inline const QString message = QStringLiteral("Message");
inline const QString openInIBooks = QStringLiteral("OpenInIBooks");
inline const QString postToFacebook = QStringLiteral("PostToFacebook");
inline const QString postToFlickr = QStringLiteral("PostToFlickr");
inline const QString postToTencentWeibo = QStringLiteral("PostToTencentWeibo");
inline const QString postToTwitter = QStringLiteral("PostToTwitter");
inline const QString postToVimeo = QStringLiteral("PostToVimeo");
inline const QString postToWeibo = QStringLiteral("PostToWeibo");
inline const QString print = QStringLiteral("Print");
inline const QString saveToCameraRoll = QStringLiteral("SaveToCameraRoll");

/// What a publication never offers, in this order, unless the publication allows it back.
QStringList publicationExclusions();
/// The exclusions without every entry that the allowed list names, order kept; none allowed excludes all.
QStringList excludedActivityTypes(const std::optional<QStringList> &allowed);
} // namespace activity_type

/// What the share sheet offers: the items present among the text, the picture and the video file, and
/// the activities it leaves out.
struct ShareSheetRequest
{
    std::optional<QString> text;
    std::optional<platform::Image> image;
    std::optional<QUrl> videoURL;
    QStringList excludedActivityTypes;
};

/// How the share sheet ended, reported once on the main thread: the activity chosen (none when the user
/// chose none), whether it completed, and its error.
using ShareSheetCompletion
    = std::function<void(std::optional<QString> activityType, bool completed, platform::OptionalError error)>;

} // namespace velmorant
