/*
 * Parses the XML form of a property list into QVariant values by recursive descent over one
 * QXmlStreamReader. read checks for the plist root, reads exactly one value, then allows only end
 * tokens after it. value dispatches on the element name; array and dictionary call nextElement
 * until it reaches their own end element, and recurse with the depth raised by one. The first
 * failure is kept in m_error, which stops the array and dictionary loops and makes read return an
 * empty QVariant with that message. readFile only opens the file and hands its bytes to fromXml.
 */
#include "property_list.h"

#include <QFile>
#include <QXmlStreamReader>
#include <cmath>

namespace velmorant::property_list {

namespace {

class PlistReader
{
public:
    explicit PlistReader(const QByteArray &xml)
        : m_xml(xml)
    {
    }

    PropertyListResult read()
    {
        if (!nextElement())
            return failure(QStringLiteral("no root element"));
        if (m_xml.name() != u"plist")
            return failure(QStringLiteral("the root is not a plist"));
        if (!nextElement())
            return failure(QStringLiteral("an empty plist"));
        // The root counts as depth 1, so a value at the 33rd level of nesting is the first one
        // refused.
        QVariant root = value(1);
        if (m_error)
            return {QVariant(), m_error};
        // Whatever follows the root value must be the end of the plist and of the document.
        while (!m_xml.atEnd()) {
            m_xml.readNext();
            if (m_xml.isStartElement())
                return failure(QStringLiteral("more than one root value"));
        }
        if (m_xml.hasError())
            return failure(m_xml.errorString());
        return {root, std::nullopt};
    }

private:
    PropertyListResult failure(const QString &message)
    {
        return {QVariant(), message};
    }

    void fail(const QString &message)
    {
        // Only the first message is kept, so later reader errors caused by an abandoned element
        // don't hide the real cause.
        if (!m_error)
            m_error = message;
    }

    /// Moves to the next start element; false at an end element or the document's end.
    bool nextElement()
    {
        while (!m_xml.atEnd()) {
            m_xml.readNext();
            if (m_xml.isStartElement())
                return true;
            // A false return on an end element is how array and dictionary find their own closing
            // tag, leaving the reader on it as value requires.
            if (m_xml.isEndElement())
                return false;
        }
        return false;
    }

    /// The value of the start element the reader stands on; the reader ends on its end element.
    QVariant value(int depth)
    {
        if (depth > maximumDepth) {
            fail(QStringLiteral("nesting deeper than %1").arg(maximumDepth));
            return {};
        }
        const QStringView name = m_xml.name();
        if (name == u"array")
            return array(depth);
        if (name == u"dict")
            return dictionary(depth);
        if (name == u"true" || name == u"false") {
            const bool flag = name == u"true";
            // Any content inside <true/> or <false/> is skipped, not checked.
            m_xml.skipCurrentElement();
            return flag;
        }
        const QString tag = name.toString();
        if (tag != u"string" && tag != u"integer" && tag != u"real") {
            fail(QStringLiteral("unsupported element <%1>").arg(tag));
            return {};
        }
        // ErrorOnUnexpectedElement turns a child element inside a text, integer or real into a
        // reader error, which the next check reports.
        const QString text = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (m_xml.hasError()) {
            fail(m_xml.errorString());
            return {};
        }
        if (tag == u"string")
            return text;
        bool ok = false;
        if (tag == u"integer") {
            // Blanks around the number are allowed: " 12 " gives 12. On failure the 0 returned is
            // discarded by read, since the error is already recorded.
            const qint64 number = text.trimmed().toLongLong(&ok);
            if (!ok)
                fail(QStringLiteral("not a 64-bit integer: %1").arg(text.left(40)));
            return number;
        }
        const double number = text.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(number))
            fail(QStringLiteral("not a finite real: %1").arg(text.left(40)));
        return number;
    }

    QVariant array(int depth)
    {
        QVariantList list;
        // The partial list returned after a failure is never used, because read returns the error
        // instead.
        while (!m_error && nextElement())
            list.append(value(depth + 1));
        return list;
    }

    QVariant dictionary(int depth)
    {
        QVariantMap map;
        while (!m_error && nextElement()) {
            // Keys and values must alternate, so a value where a key belongs ends the dictionary
            // with an error.
            if (m_xml.name() != u"key") {
                fail(QStringLiteral("a dictionary value without its key"));
                break;
            }
            const QString key = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
            // A false nextElement here means the dictionary closed right after the key.
            if (m_xml.hasError() || !nextElement()) {
                fail(QStringLiteral("the key %1 has no value").arg(key.left(40)));
                break;
            }
            // A repeated key replaces the earlier value, so the last one wins.
            map.insert(key, value(depth + 1));
        }
        return map;
    }

    QXmlStreamReader m_xml;
    std::optional<QString> m_error;
};

} // namespace

PropertyListResult fromXml(const QByteArray &xml)
{
    return PlistReader(xml).read();
}

PropertyListResult readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {QVariant(), QStringLiteral("cannot open %1: %2").arg(path, file.errorString())};
    return fromXml(file.readAll());
}

} // namespace velmorant::property_list
