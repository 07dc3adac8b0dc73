#pragma once

#include <QRegularExpression>
#include <QString>

namespace velmorant::sandbox {

/// The weighted length of a tweet text (twitter-text version 3): code points of Latin and common
/// punctuation ranges count 1, others (CJK) 2; each emoji counts 2 however many code points it takes
/// (skin tones, families joined with ZWJ, flags, variation selectors); a link counts 23, as it becomes a
/// t.co link, with or without its scheme, and ends before trailing punctuation.
class TweetLength
{
public:
    static constexpr int Maximum = 280;
    static constexpr int LinkLength = 23;

    static int weighted(const QString &text);
    /// Where the service finds links in a text: with a scheme, or a host name ending in a known top-level
    /// domain, up to the last character that can end a link.
    static const QRegularExpression &linkPattern();
};

} // namespace velmorant::sandbox
