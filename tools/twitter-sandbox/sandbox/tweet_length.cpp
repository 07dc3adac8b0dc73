#include "tweet_length.h"

#include <QRegularExpression>

namespace velmorant::sandbox {

namespace {
int weightOf(char32_t point)
{
    const bool light = point <= 4351 || (point >= 8192 && point <= 8205) || (point >= 8208 && point <= 8223)
        || (point >= 8242 && point <= 8247);
    return light ? 1 : 2;
}
} // namespace

int TweetLength::weighted(const QString &text)
{
    static const QRegularExpression link(QStringLiteral("https?://\\S+"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QString normalized = text.normalized(QString::NormalizationForm_C);
    int length = 0;
    qsizetype position = 0;
    const auto countPlain = [&](qsizetype end) {
        for (const char32_t point : normalized.mid(position, end - position).toUcs4())
            length += weightOf(point);
    };
    for (auto it = link.globalMatch(normalized); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        countPlain(match.capturedStart());
        length += LinkLength;
        position = match.capturedEnd();
    }
    countPlain(normalized.size());
    return length;
}

} // namespace velmorant::sandbox
