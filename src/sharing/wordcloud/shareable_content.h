#pragma once

#include "platform/images/image.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <optional>

class QPainter;

namespace velmorant {

/// The base of every shareable picture: canvas size, background and footer settings, and the rendering
/// of the finished picture from the background, the content a subclass draws, and a footer naming the app
/// next to its bordered icon. Pictures are drawn at scale 1: a point is a pixel, and every text size is a
/// pixel size. Text sizes of themes are given for a canvas 1200 high and scaled by the height.
class ShareableContent
{
public:
    /// What the footer shows: the running app's store name and bordered icon.
    struct Branding
    {
        std::optional<QString> appStoreName;
        std::optional<platform::Image> icon;
    };

    /// The footer's layout. Text and icon rectangles are relative to the origin of `rect`.
    struct Footer
    {
        QString text;
        QFont font;
        QColor color;
        bool hasShadow = false;
        std::optional<platform::Image> image;
        QRectF rect;
        QRectF textRect;
        std::optional<QRectF> imageRect;
    };

    explicit ShareableContent(QSizeF size);
    virtual ~ShareableContent() = default;
    ShareableContent(const ShareableContent &) = delete;
    ShareableContent &operator=(const ShareableContent &) = delete;

    bool isVideo = false;
    QSizeF size;
    QColor backgroundColor = Qt::black;
    std::optional<platform::Image> backgroundImage;
    bool isMediaTextShadowVisible = true;
    /// Kept from the theme; the rendering draws no scrim.
    bool isScrimNeeded = false;
    qreal footerPadding = 10;
    std::optional<QColor> footerColor;
    bool isFooterVisible = true;
    /// Where the footer's store name and icon come from; the app catalogue's running app unless a test
    /// replaced it for the pictures made after.
    std::function<Branding()> branding;

    /// Draws the subclass's content into `rect`, over the background.
    virtual void drawContent(QPainter &painter, const QRectF &rect);

    /// The footer's layout, bottom-right on the canvas; none when the app has no store name.
    std::optional<Footer> footer() const;
    /// A theme's line of text as a picture of exactly its measured size: bold, centred, in `color` (white
    /// when none), at `fontSize` scaled from the 1200 reference height, shrunk a point at a time until it is
    /// no wider than `maxWidth` (never below 1 point). A first character the font lacks makes it Verdana at
    /// 0.8 of the size. None for an empty text.
    std::optional<platform::Image> mediaTextImage(const QString &text, const QString &fontName,
                                                  const std::optional<QColor> &color, qreal maxWidth,
                                                  qreal fontSize) const;
    /// The font `mediaTextImage` draws with: the named font or its fallback, bold, at the size that fits.
    QFont mediaTextFont(const QString &text, const QString &fontName, qreal maxWidth, qreal fontSize) const;
    /// The finished picture.
    std::optional<platform::Image> picture();

    /// The running app's store name and bordered icon.
    static Branding currentAppBranding();
    /// Replaces the branding of pictures made from now on; an empty function goes back to the app's.
    static void setBrandingForTesting(std::function<Branding()> branding);
    /// The footer's text: the store name broken once, at its middle space, or else at its first "（"; a
    /// broken name loses its closing parentheses.
    static QString footerText(const QString &appStoreName);
    /// Draws `text` in `rect` with `flags`, with the pictures' shadow first when asked: black, blurred by
    /// 3, offset by (3, 2).
    static void drawText(QPainter &painter, const QRectF &rect, int flags, const QString &text,
                         const QFont &font, const QColor &color, bool shadow);

protected:
    /// The theme font `fontName` at `pixelSize`, the registry's stand-in for a name it does not know.
    static QFont pictureFont(const QString &fontName, qreal pixelSize);
};

} // namespace velmorant
