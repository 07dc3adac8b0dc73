#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace velmorant::variant_message {

/// The message with the hashtags of the previously shown item taken out and the new item's put in after
/// the app's hashtag. Each old or new hashtag is removed wherever it stands as a whole word, with the blank
/// after it (or, ending the text, the blank before it). With new hashtags, every occurrence of `appHashtag`
/// is followed by them and the text is trimmed.
QString swapHashtags(const QString &text, const QStringList &newHashtags, const QStringList &previousHashtags,
                     const QString &appHashtag);

/// The strip item a deep link's component names: a decimal whole number below `itemCount`, else item 0.
int chosenItemIndex(const std::optional<QString> &component, int itemCount);

} // namespace velmorant::variant_message
