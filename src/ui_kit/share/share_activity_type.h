#pragma once

#include <QString>

namespace velmorant {

/// The ways of sharing a share sheet may offer, by the raw names its completion reports and its exclusion
/// lists name; the events carry them as they are.
namespace ShareActivityType {
inline const QString addToReadingList = QStringLiteral("AddToReadingList");
inline const QString airDrop = QStringLiteral("AirDrop");
inline const QString assignToContact = QStringLiteral("AssignToContact");
inline const QString copyToPasteboard = QStringLiteral("CopyToPasteboard");
inline const QString mail = QStringLiteral("Mail");
inline const QString message = QStringLiteral("Message");
/// The desktop's opening of a file with its default program reports this one: the way the exclusion lists
/// name of handing a file to another program, so excluding it hides that button.
inline const QString openInIBooks = QStringLiteral("OpenInIBooks");
inline const QString postToFacebook = QStringLiteral("PostToFacebook");
inline const QString postToFlickr = QStringLiteral("PostToFlickr");
inline const QString postToTencentWeibo = QStringLiteral("PostToTencentWeibo");
inline const QString postToTwitter = QStringLiteral("PostToTwitter");
inline const QString postToVimeo = QStringLiteral("PostToVimeo");
inline const QString postToWeibo = QStringLiteral("PostToWeibo");
inline const QString print = QStringLiteral("Print");
inline const QString saveToCameraRoll = QStringLiteral("SaveToCameraRoll");
/// Saving into a file the user picks, which no exclusion list names (as the phone's own save-to-files
/// is not), so that a sheet with every listed way excluded still offers to keep what it shares.
inline const QString saveToFile = QStringLiteral("SaveToFile");
} // namespace ShareActivityType

} // namespace velmorant
