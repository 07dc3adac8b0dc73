/*
 * Decides which dashboard widgets appear, in what order, and their sizes. widgetsFromConfiguration
 * checks a stored JSON list against knownWidgets and falls back to defaultWidgets. The size
 * functions derive heights, widths and media sides from the available width, with narrowWidth
 * marking the compact layout.
 */
#include "dashboard_layout.h"

#include <QJsonArray>

namespace velmorant::dashboard_layout {

const QStringList &knownWidgets()
{
    static const QStringList widgets {
        QStringLiteral("ScoreMeter"), QStringLiteral("Score"),           QStringLiteral("UserComparison"),
        QStringLiteral("Followers"),  QStringLiteral("TopContentItems"), QStringLiteral("ContentItems"),
        QStringLiteral("Engagement"), QStringLiteral("BestTimeToPost"),  QStringLiteral("Hashtags")};
    return widgets;
}

const QStringList &defaultWidgets()
{
    static const QStringList widgets {QStringLiteral("Followers"), QStringLiteral("ContentItems"),
                                      QStringLiteral("Engagement"), QStringLiteral("BestTimeToPost"),
                                      QStringLiteral("Hashtags")};
    return widgets;
}

QStringList widgetsFromConfiguration(const std::optional<QJsonValue> &value)
{
    // A missing value, or one that is not an array, gives the default list.
    if (!value || !value->isArray())
        return defaultWidgets();
    QStringList widgets;
    for (const QJsonValue &entry : value->toArray()) {
        // A single non-string entry rejects the whole list rather than just being skipped.
        if (!entry.isString())
            return defaultWidgets();
        const QString id = entry.toString();
        // Unknown ids and repeats are dropped, and the first occurrence keeps its place:
        // ["Hashtags", "Foo", "Hashtags", "Score"] gives ["Hashtags", "Score"].
        if (knownWidgets().contains(id) && !widgets.contains(id))
            widgets << id;
    }
    // A list written for a newer version may name none of these widgets; an empty dashboard helps nobody.
    return widgets.isEmpty() ? defaultWidgets() : widgets;
}

double widgetHeight(const QString &widget, double listWidth, int platform)
{
    // A width exactly equal to narrowWidth counts as narrow.
    const bool narrow = listWidth <= narrowWidth;
    if (widget == QLatin1String("ScoreMeter"))
        return narrow ? 156 : 196;
    if (widget == QLatin1String("UserComparison"))
        return 138;
    if (widget == QLatin1String("TopContentItems"))
        return narrow ? 122 : 138;
    // Platform 1 gets 40 points more than the others.
    if (widget == QLatin1String("Engagement"))
        return platform == 1 ? 310 : 270;
    if (widget == QLatin1String("BestTimeToPost"))
        return 280;
    if (widget == QLatin1String("Hashtags"))
        return 120;
    // Score, Followers, ContentItems and any other id get 180.
    return 180;
}

double widgetWidth(double frameWidth)
{
    // The widget's width is the frame width less one widgetMargin.
    return frameWidth - widgetMargin;
}

double mediaSide(double stripWidth)
{
    return stripWidth <= narrowWidth ? 86 : 102;
}

} // namespace velmorant::dashboard_layout
