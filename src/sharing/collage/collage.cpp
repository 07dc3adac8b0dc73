/*
 * Loads collage templates from a property list, turning each entry's element strings into
 * rectangles. Margins resolve by falling back from an element to its collage's element margin,
 * then to the collage margin, then to defaultMargin.
 */
#include "collage.h"

#include "property_list.h"
#include "rect_string.h"

#include <QLoggingCategory>
#include <QVariant>
#include <algorithm>

namespace velmorant {

namespace {
Q_LOGGING_CATEGORY(lcCollage, "velmorant.collage")
}

double Collage::resolvedMargin()
{
    // A negative margin means unset; the resolved value is written back, so later calls return it
    // directly.
    if (margin < 0)
        margin = defaultMargin;
    return margin;
}

double Collage::resolvedElementMargin()
{
    if (elementMargin < 0)
        elementMargin = resolvedMargin();
    return elementMargin;
}

double Collage::resolvedMargin(CollageElement &element)
{
    if (element.margin < 0)
        element.margin = resolvedElementMargin();
    return element.margin;
}

namespace collage_templates {

QString bundlePath()
{
    return QStringLiteral(":/collages/Collages.plist");
}

QList<Collage> read(const QString &path)
{
    const PropertyListResult list = property_list::readFile(path);
    if (list.error) {
        qCWarning(lcCollage) << "collage templates:" << *list.error;
        return {};
    }
    return fromPropertyList(list.value);
}

QList<Collage> fromPropertyList(const QVariant &root)
{
    QList<Collage> collages;
    // A root that is not a list gives no templates, the same as a read error.
    if (root.typeId() != QMetaType::QVariantList)
        return collages;
    for (const QVariant &entry : root.toList()) {
        Collage collage;
        // A non-map entry or missing elements still yields a collage with no elements, so the
        // result has one collage per list entry.
        const QVariant elements = entry.toMap().value(QStringLiteral("elements"));
        if (elements.typeId() == QMetaType::QVariantList) {
            for (const QVariant &text : elements.toList())
                collage.elements.append(CollageElement {rectFromString(text.toString())});
        }
        collages.append(collage);
    }
    return collages;
}

// An empty template list gives 0.
qsizetype maxElementCount(const QList<Collage> &collages)
{
    qsizetype most = 0;
    for (const Collage &collage : collages)
        most = std::max(most, collage.elements.size());
    return most;
}

} // namespace collage_templates

} // namespace velmorant
