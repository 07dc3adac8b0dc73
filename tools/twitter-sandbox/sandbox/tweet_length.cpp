#include "tweet_length.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace velmorant::sandbox {

namespace {
int weightOf(char32_t point)
{
    const bool light = point <= 4351 || (point >= 8192 && point <= 8205) || (point >= 8208 && point <= 8223)
        || (point >= 8242 && point <= 8247);
    return light ? 1 : 2;
}

bool isPictographic(char32_t point)
{
    return (point >= 0x1F000 && point <= 0x1FAFF) // emoticons, symbols, flags' regional indicators
        || (point >= 0x2600 && point <= 0x27BF) // miscellaneous symbols, dingbats
        || (point >= 0x2300 && point <= 0x23FF) || (point >= 0x2B00 && point <= 0x2BFF) || point == 0x00A9
        || point == 0x00AE || point == 0x203C || point == 0x2049 || point == 0x2122 || point == 0x2139
        || (point >= 0x2194 && point <= 0x21AA) || point == 0x3030 || point == 0x303D || point == 0x3297
        || point == 0x3299;
}

/// Whether a grapheme cluster is one emoji: a pictograph (with its modifiers and joined parts), a flag,
/// or a keycap; a symbol with the text-style selector U+FE0E is text.
bool isEmoji(const QList<uint> &cluster)
{
    if (cluster.isEmpty() || cluster.contains(0xFE0E))
        return false;
    if (cluster.contains(0x20E3) || cluster.contains(0xFE0F))
        return true;
    const char32_t first = cluster.first();
    // The copyright and registered signs alone are text; they are emoji only with U+FE0F.
    return isPictographic(first) && first != 0x00A9 && first != 0x00AE;
}

int weighPlain(const QString &text)
{
    int length = 0;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (graphemes.toNextBoundary() >= 0) {
        const qsizetype end = graphemes.position();
        const QList<uint> cluster = QStringView(text).mid(start, end - start).toUcs4();
        if (isEmoji(cluster)) {
            length += 2;
        } else {
            for (const uint point : cluster)
                length += weightOf(point);
        }
        start = end;
    }
    return length;
}

} // namespace

/// A path runs to its last letter, digit or "/=_-#+" so that a closing full stop, comma or bracket is
/// text.
const QRegularExpression &TweetLength::linkPattern()
{
    static const QRegularExpression link(
        QStringLiteral("(?<![\\p{L}\\p{N}@_.\\-/])"
                       "(?:https?://[\\p{L}\\p{N}\\-]+(?:\\.[\\p{L}\\p{N}\\-]+)*|(?:[\\p{L}\\p{N}\\-]+\\.)+"
                       "(?:com|org|net|edu|gov|io|co|me|info|biz|app|dev|tv|ly|gl|de|fr|uk|jp|es|it|nl|"
                       "pt|br|ch|at|be|ca|au|ru|cn|in|us|eu|se|no|dk|fi|pl|cz)(?![\\p{L}\\p{N}\\-]))"
                       "(?::[0-9]+)?"
                       "(?:/(?:[^\\s]*[\\p{L}\\p{N}/=_\\-#+])?)?"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return link;
}

int TweetLength::weighted(const QString &text)
{
    const QString normalized = text.normalized(QString::NormalizationForm_C);
    int length = 0;
    qsizetype position = 0;
    for (auto it = linkPattern().globalMatch(normalized); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        length += weighPlain(normalized.mid(position, match.capturedStart() - position));
        length += LinkLength;
        position = match.capturedEnd();
    }
    length += weighPlain(normalized.mid(position));
    return length;
}

} // namespace velmorant::sandbox
