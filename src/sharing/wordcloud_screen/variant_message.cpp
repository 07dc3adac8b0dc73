#include "variant_message.h"

namespace velmorant::variant_message {

namespace {

bool isBlank(QChar c)
{
    return c.isSpace();
}

/// Removes every whole-word occurrence of `word`: bounded by the text's ends or by blanks. The blank after it
/// goes with it, or the one before it when it ends the text, so no double or trailing blank is left behind.
QString removeWord(QString text, const QString &word)
{
    if (word.isEmpty())
        return text;
    qsizetype from = 0;
    while (true) {
        const qsizetype at = text.indexOf(word, from);
        if (at < 0)
            return text;
        const qsizetype end = at + word.size();
        const bool startsWord = at == 0 || isBlank(text.at(at - 1));
        const bool endsWord = end == text.size() || isBlank(text.at(end));
        if (!startsWord || !endsWord) {
            from = at + 1;
            continue;
        }
        if (end < text.size()) {
            text.remove(at, word.size() + 1);
        } else if (at > 0) {
            text.remove(at - 1, word.size() + 1);
        } else {
            text.remove(at, word.size());
        }
        from = at > 0 ? at - 1 : 0;
    }
}

} // namespace

QString swapHashtags(const QString &text, const QStringList &newHashtags, const QStringList &previousHashtags,
                     const QString &appHashtag)
{
    QString result = text;
    for (const QString &hashtag : newHashtags + previousHashtags)
        result = removeWord(result, hashtag);
    if (newHashtags.isEmpty())
        return result;
    QStringList inserted {appHashtag};
    inserted += newHashtags;
    result.replace(appHashtag, inserted.join(QLatin1Char(' ')));
    return result.trimmed();
}

int chosenItemIndex(const std::optional<QString> &component, int itemCount)
{
    if (!component || component->isEmpty())
        return 0;
    for (QChar c : *component) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
    }
    bool isNumber = false;
    const int index = component->toInt(&isNumber);
    return isNumber && index < itemCount ? index : 0;
}

} // namespace velmorant::variant_message
