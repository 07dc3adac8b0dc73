/*
 * Supplies the dialogs' colours, fonts and close-button image. Each comes from the app's assets
 * first and is made in code when they lack it, so the dialogs still draw without those assets.
 */
#include "dialog_look.h"

#include "platform/app/asset_catalog.h"

#include <QHash>
#include <QPainter>

namespace velmorant::dialog_look {

QColor paletteColor(const QString &assetName)
{
    if (const auto color = platform::AssetCatalog::color(assetName))
        return *color;
    // This table is consulted only after the catalogue misses; a name that neither knows gives
    // black.
    static const QHash<QString, QColor> standIns = {
        {QStringLiteral("Primary"), QColor(0x1E, 0x88, 0xE5)},
        {QStringLiteral("PrimaryVariant"), QColor(0x15, 0x65, 0xC0)},
        {QStringLiteral("OnPrimary"), Qt::white},
        {QStringLiteral("OnBackground"), QColor(0x22, 0x22, 0x22)},
        {QStringLiteral("ButtonClose"), QColor(0x8E, 0x8E, 0x93)},
    };
    return standIns.value(assetName, Qt::black);
}

uik::UIFont font(const QString &name, qreal size)
{
    return uik::UIFont::named(name, size).value_or(uik::UIFont::systemFont(size));
}

uik::UIImage closeButtonImage()
{
    if (const auto image = uik::UIImage::named(QStringLiteral("CloseButton")))
        return image->withRenderingMode(uik::UIImage::RenderingMode::alwaysTemplate);
    // A circled cross; only its alpha counts, the tint gives the colour.
    constexpr int side = 60; // 30 pt at scale 2
    // Premultiplied and cleared to transparent, so everything outside the strokes has zero alpha
    // and stays clear under the template tint.
    QImage bitmap(side, side, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(Qt::transparent);
    QPainter painter(&bitmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(Qt::black, 4.5, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    // The circle is inset by 3 px so the 4.5 px pen, half of which falls outside the path, stays
    // inside the bitmap.
    painter.drawEllipse(QRectF(3, 3, side - 6, side - 6));
    // The cross runs from 20.4 to 39.6 px on both axes, centred on the 60 px side.
    const qreal a = side * 0.34, b = side * 0.66;
    painter.drawLine(QPointF(a, a), QPointF(b, b));
    painter.drawLine(QPointF(a, b), QPointF(b, a));
    painter.end();
    return uik::UIImage(bitmap, 2.0).withRenderingMode(uik::UIImage::RenderingMode::alwaysTemplate);
}

} // namespace velmorant::dialog_look
