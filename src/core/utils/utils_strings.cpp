#include "utils.h"

#include <QJsonDocument>
#include <QLocale>
#include <QRawFont>
#include <algorithm>

namespace velmorant {

namespace {
// The first character, a surrogate pair counting as one, changed by `change`; "" stays "".
template<typename Change> QString changeFirstCharacter(const QString &text, Change change)
{
    if (text.isEmpty())
        return text;
    const qsizetype length = text.size() > 1 && text[0].isHighSurrogate() && text[1].isLowSurrogate() ? 2 : 1;
    return change(text.left(length)) + text.mid(length);
}

bool isHexDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}
} // namespace

QString Utils::capitalizeFirstChar(const QString &text)
{
    return changeFirstCharacter(text, [](const QString &first) { return first.toUpper(); });
}

QString Utils::uncapitalizeString(const QString &text)
{
    return changeFirstCharacter(text, [](const QString &first) { return first.toLower(); });
}

const QRegularExpression &Utils::getHashtagRegularExpression()
{
    // Without Unicode properties \b and \S are ASCII-only: "#café" would end at "#caf" and "#日本" not match.
    static const QRegularExpression expression = [] {
        QRegularExpression e(QStringLiteral("#\\S+\\b"),
                             QRegularExpression::CaseInsensitiveOption
                                 | QRegularExpression::UseUnicodePropertiesOption);
        e.optimize();
        return e;
    }();
    return expression;
}

bool Utils::isCharacter(char16_t character, const QFont &font)
{
    return QRawFont::fromFont(font).supportsCharacter(QChar(character));
}

QString Utils::getPriceStringFromPrice(double price, const QString &localeIdentifier)
{
    return QLocale(localeIdentifier).toCurrencyString(price);
}

QColor Utils::colorFromHexString(const QString &text)
{
    // Reads like a hexadecimal scanner: from the second character when the text holds a "#" anywhere,
    // leading blanks and an optional "0x" skipped, digits up to the first other character, saturating.
    qsizetype i = text.contains(QLatin1Char('#')) ? 1 : 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    if (i + 2 < text.size() && text[i] == QLatin1Char('0')
        && (text[i + 1] == QLatin1Char('x') || text[i + 1] == QLatin1Char('X')) && isHexDigit(text[i + 2]))
        i += 2;
    quint64 value = 0;
    for (; i < text.size() && isHexDigit(text[i]); ++i)
        value = std::min<quint64>(value * 16 + quint64(QString(text[i]).toUInt(nullptr, 16)), 0xFFFFFFFFu);
    return QColor::fromRgb(int(value >> 16 & 0xFF), int(value >> 8 & 0xFF), int(value & 0xFF));
}

QString Utils::convertObjectToJson(const QVariant &object)
{
    // Only a list or a dictionary makes a JSON document; anything else gives the empty text.
    const QJsonDocument document = QJsonDocument::fromVariant(object);
    if (document.isNull())
        return QString();
    return QString::fromUtf8(document.toJson(QJsonDocument::Indented));
}

} // namespace velmorant
