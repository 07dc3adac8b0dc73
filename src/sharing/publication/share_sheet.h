#pragma once

#include "platform/foundation/error.h"
#include "platform/images/image.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

namespace velmorant {

/// The share sheet's activity types as raw texts; the events report them under "Application" as they are.
namespace activity_type {
inline const QString addToReadingList = QStringLiteral("com.apple.UIKit.activity.AddToReadingList");
inline const QString airDrop = QStringLiteral("com.apple.UIKit.activity.AirDrop");
inline const QString assignToContact = QStringLiteral("com.apple.UIKit.activity.AssignToContact");
inline const QString copyToPasteboard = QStringLiteral("com.apple.UIKit.activity.CopyToPasteboard");
inline const QString mail = QStringLiteral("com.apple.UIKit.activity.Mail");
inline const QString message = QStringLiteral("com.apple.UIKit.activity.Message");
inline const QString openInIBooks = QStringLiteral("com.apple.UIKit.activity.OpenInIBooks");
inline const QString postToFacebook = QStringLiteral("com.apple.UIKit.activity.PostToFacebook");
inline const QString postToFlickr = QStringLiteral("com.apple.UIKit.activity.PostToFlickr");
inline const QString postToTencentWeibo = QStringLiteral("com.apple.UIKit.activity.TencentWeibo");
inline const QString postToTwitter = QStringLiteral("com.apple.UIKit.activity.PostToTwitter");
inline const QString postToVimeo = QStringLiteral("com.apple.UIKit.activity.PostToVimeo");
inline const QString postToWeibo = QStringLiteral("com.apple.UIKit.activity.PostToWeibo");
inline const QString print = QStringLiteral("com.apple.UIKit.activity.Print");
inline const QString saveToCameraRoll = QStringLiteral("com.apple.UIKit.activity.SaveToCameraRoll");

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

/// How the share sheet ended: the activity chosen (none when the user chose none), whether it completed,
/// and its error.
using ShareSheetCompletion
    = std::function<void(std::optional<QString> activityType, bool completed, platform::OptionalError error)>;

/// The system share sheet as a publication uses it. The implementation presents it over the screen and
/// calls the completion exactly once, on the main thread.
class ShareSheet
{
public:
    virtual ~ShareSheet() = default;
    virtual void present(const ShareSheetRequest &request, ShareSheetCompletion completion) = 0;
};

} // namespace velmorant
