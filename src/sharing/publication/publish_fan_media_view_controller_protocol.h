#pragma once

#include "publish_media_view_controller_protocol.h"

namespace velmorant {

/// The publication of a picture of the user's fans: the publication of one picture, plus the message it
/// proposes (assembled from the remote "publishFanMedia" texts with their localized fall-backs) and the
/// fans' names offered as tags, which a switch adds to the message or takes out again. The word-cloud
/// screen derives from it. Main thread only.
class PublishFanMediaViewControllerProtocol : public PublishMediaViewControllerProtocol
{
public:
    /// The hashtag every proposed message carries.
    static QString velmorantHashtag() { return QStringLiteral("#corvanthes"); }

    /// The proposed message; fills `eventTextParameters`.
    QString getMessageText(bool isCustom);
    /// The custom parameter's text, else the standard parameter's, else the key's localized text.
    QString remoteText(std::optional<AppConfigSwift::Parameter> custom, AppConfigSwift::Parameter standard,
                       const QString &key) const;
    /// Stores the tags and offers them: the first time they are offered they go into the message.
    void setTagString(const std::optional<QString> &tagString);
    /// Adds the tags to the message or takes them out, as the switch says, and cuts it to a tweet's length.
    void applyTags();

    /// The text cut for a tweet: from 251 characters on, its first 250, then back to its last space.
    /// Characters are what the user perceives as one; a cut never splits one.
    static QString cutToTweetLength(const QString &text);
};

} // namespace velmorant
