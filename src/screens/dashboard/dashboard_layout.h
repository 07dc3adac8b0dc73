#pragma once

#include <QJsonValue>
#include <QString>
#include <QStringList>

namespace velmorant::dashboard_layout {

/// The widget ids the dashboard knows, in the order of the full list.
const QStringList &knownWidgets();
/// The widgets shown when the remote list is unusable: "Followers", "ContentItems", "Engagement",
/// "BestTimeToPost", "Hashtags".
const QStringList &defaultWidgets();

/// The remote "dashboardElements" value as the widgets to show: a list of texts keeps its known ids in its
/// order, each once (the first time it is named); anything else, and a list without a known id, gives the
/// default list.
QStringList widgetsFromConfiguration(const std::optional<QJsonValue> &value);

/// The widest list (or media strip) still laid out for the small phone.
constexpr double narrowWidth = 320;
/// Room left beside every widget.
constexpr double widgetMargin = 20;

/// A widget's height in a list `listWidth` wide; Facebook (1) engagement shows a third row. Unknown ids 180.
double widgetHeight(const QString &widget, double listWidth, int platform);
/// A widget's width in a list whose frame is `frameWidth` wide.
double widgetWidth(double frameWidth);
/// The side of a top-media square in a media strip `stripWidth` wide.
double mediaSide(double stripWidth);

} // namespace velmorant::dashboard_layout
