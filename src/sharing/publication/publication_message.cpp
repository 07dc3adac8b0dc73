// The proposed message and the tags of a publication.

#include "core/config/remote_number.h"
#include "core/utils/localized_string.h"
#include "publish_media_view_controller_protocol.h"

#include <QTextBoundaryFinder>

namespace velmorant {

namespace {
using Parameter = AppConfigSwift::Parameter;

/// The structure used when the configured one has no text in any language tried.
const QString defaultStructure = QStringLiteral("%text@ %hashtags@ %CTA@");
/// A tweet's text, in characters, before the tags are cut back to whole words.
constexpr int maxMessageLength = 250;

/// Remote texts write a line break as the two characters "\n".
QString withLineBreaks(const QString &text)
{
    // The parameter is const, so the replacement works on a copy.
    QString result = text;
    return result.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
}
} // namespace

// Tries the custom parameter, then the standard one, then the bundled string for the key. A
// parameter counts only when localizedParameterText finds a text for it.
QString PublishMediaViewControllerProtocol::remoteText(std::optional<Parameter> custom, Parameter standard,
                                                       const QString &key) const
{
    const AppConfigSwift &config = configuration();
    if (custom) {
        if (auto text = config.localizedParameterText(config.remoteParameterValue(*custom)))
            return *text;
    }
    if (auto text = config.localizedParameterText(config.remoteParameterValue(standard)))
        return *text;
    return getLocalizedString(key);
}

QString PublishMediaViewControllerProtocol::getMessageText(bool isCustom)
{
    // Other platforms get only the placeholder text, and their event parameters are left
    // unchanged.
    if (publishMediaProperties.platform != Platform::twitter)
        return getLocalizedString(QStringLiteral("PublishFanMedia.Message.Placeholder"));
    const AppConfigSwift &config = configuration();
    const auto localized = [&](Parameter parameter) {
        return config.localizedParameterText(config.remoteParameterValue(parameter));
    };
    const auto plain = [&](Parameter parameter) {
        return withLineBreaks(config.remoteParameterValue(parameter).stringValue());
    };

    // The custom structure is used only when isCustom is set and it has a text. Otherwise the
    // standard structure is used, and if neither has a text, defaultStructure applies at the
    // return.
    std::optional<QString> structure
        = isCustom ? localized(Parameter::publishFanMediaTextStructureCustom) : std::nullopt;
    if (!structure)
        structure = localized(Parameter::publishFanMediaTextStructure);
    const QString text
        = remoteText(isCustom ? std::optional<Parameter>(Parameter::publishFanMediaTextCustom) : std::nullopt,
                     Parameter::publishFanMediaText, QStringLiteral("PublishFanMedia.Message"));
    const QString link = plain(Parameter::publishMediaUrlPhoto);
    const QString urlVariant = plain(Parameter::publishFanMediaUrlVariant);
    // With no URL variant the line is the bare link. Otherwise it is the localized source sentence
    // with the link in place of "%@". A variant of "MadeWith", in any letter case, selects the key
    // "PublishMedia.Message.Source.MadeWith".
    QString linkLine = link;
    if (!urlVariant.isEmpty()) {
        QString key = QStringLiteral("PublishMedia.Message.Source");
        if (urlVariant.toLower() == QLatin1String("madewith"))
            key += QStringLiteral(".MadeWith");
        linkLine = getLocalizedString(key).replace(QStringLiteral("%@"), link);
    }
    QString ctaKey = QStringLiteral("PublishFanMedia.Message.CTA");
    // A variant of "retweet", in any case, only changes the fallback key. A remote call to action
    // with a text still wins.
    if (plain(Parameter::publishFanMediaCTAVariant).toLower() == QLatin1String("retweet"))
        ctaKey += QStringLiteral(".Retweet");
    const QString callToAction
        = remoteText(isCustom ? std::optional<Parameter>(Parameter::publishFanMediaCTACustom) : std::nullopt,
                     Parameter::publishFanMediaCTA, ctaKey);

    // The event parameters hold the bare link, not linkLine, and are replaced on every Twitter
    // message built.
    publishMediaProperties.eventTextParameters = QHash<QString, QString> {
        {QStringLiteral("Message"), text},
        {QStringLiteral("Velmorant hashtag"), velmorantHashtag()},
        {QStringLiteral("Url"), link},
    };
    // One placeholder after the other, so a part that holds a later placeholder is expanded too.
    return structure.value_or(defaultStructure)
        .replace(QStringLiteral("%text@"), text)
        .replace(QStringLiteral("%hashtags@"), velmorantHashtag())
        .replace(QStringLiteral("%url@"), linkLine)
        .replace(QStringLiteral("%CTA@"), callToAction);
}

void PublishMediaViewControllerProtocol::setTagString(const std::optional<QString> &tagString)
{
    // The tags are stored before any early return, so a later applyTags sees them even while the
    // switch stays hidden.
    publishMediaProperties.tagString = tagString;
    auto &tagsSwitch = publicationViews.addTagsSwitch;
    if (!tagsSwitch || publishMediaProperties.platform != Platform::twitter || !tagString)
        return;
    const std::optional<qint64> maxTagCount = remote_number::integer<qint64>(
        configuration().remoteParameterValue(AppConfigSwift::Parameter::publishMediaMaxTagCount));
    // A missing or non-positive count keeps the tag switch hidden. The count does not limit how
    // many tags are added here.
    if (!maxTagCount || *maxTagCount <= 0)
        return;
    // The first time the tags are offered they go into the message.
    if (tagsSwitch->isHidden)
        tagsSwitch->isOn = true;
    tagsSwitch->isHidden = false;
    if (publicationViews.addTagsSwitchLabel)
        publicationViews.addTagsSwitchLabel->isHidden = false;
    applyTags();
}

void PublishMediaViewControllerProtocol::applyTags()
{
    const std::optional<QString> &tagString = publishMediaProperties.tagString;
    auto &messageView = publicationViews.messageView;
    if (!messageView || !tagString || tagString->isEmpty()
        || publishMediaProperties.platform != Platform::twitter)
        return;
    // The message is split on single spaces, so tags match only whole words. For "Go #a" with the
    // tags "#a #b", the switch on gives "Go #a #b" and off gives "Go".
    QStringList words = messageView->text.split(QLatin1Char(' '));
    const QStringList tags = tagString->split(QLatin1Char(' '));
    if (publicationViews.addTagsSwitch && publicationViews.addTagsSwitch->isOn) {
        const QStringList before = words;
        for (const QString &tag : tags) {
            if (!before.contains(tag))
                words.append(tag);
        }
    } else {
        // This removes every word equal to a tag, including ones the user typed.
        words.removeIf([&](const QString &word) { return tags.contains(word); });
    }
    messageView->text = cutToTweetLength(words.join(QLatin1Char(' ')));
}

QString PublishMediaViewControllerProtocol::cutToTweetLength(const QString &text)
{
    // Characters are counted as grapheme clusters, so an emoji made of several UTF-16 units counts
    // as one.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int characters = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        // end is the UTF-16 index just after the current character, and the cut is decided only at
        // the 250th character.
        if (++characters < maxMessageLength)
            continue;
        if (end == text.size())
            return text; // exactly 250 characters
        // The text is cut back to the last space within the first 250 characters, or hard at 250
        // when there is none. For example, if that space is at index 240, the first 240 units are
        // kept.
        const QString cut = text.left(end);
        const qsizetype space = cut.lastIndexOf(QLatin1Char(' '));
        return space < 0 ? cut : cut.left(space);
    }
    // A text of fewer than 250 characters is returned whole.
    return text;
}

} // namespace velmorant
