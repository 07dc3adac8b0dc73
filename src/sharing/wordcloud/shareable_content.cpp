/*
 * Renders a shareable picture as one image at scale 1, painting in order the background colour,
 * the background image, whatever drawContent adds, and then the footer that footer() lays out.
 * Footer and media text sizes are scaled from a 1200-point reference height by the canvas height.
 * One drawText serves both the footer and the media text, and it paints a blurred black shadow
 * from an alpha mask before the text when asked. mediaTextFont picks the largest size that fits a
 * width, and mediaTextImage paints a text at that size onto an image of its measured size.
 */
#include "shareable_content.h"

#include "core/images/image_helper.h"
#include "core/utils/utils.h"
#include "platform/foundation/font_registry.h"
#include "shell/catalogue/app_manager.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

namespace velmorant {

namespace {

// Sizes are multiplied by height / 1200, so a 720-high video frame gets 0.6 of each theme size.
constexpr qreal referenceHeight = 1200;
constexpr qreal shadowBlur = 3;
const QPointF shadowOffset(3, 2);
const QString footerFontName = QStringLiteral("HelveticaNeue-CondensedBold");
const QString fallbackFontName = QStringLiteral("Verdana");
// Larger sizes only lengthen the shrinking loop: no picture is that wide.
constexpr qreal largestMediaTextSize = 1000;

/// Whole numbers with halves away from zero.
qreal roundHalfAway(qreal v)
{
    return std::round(v);
}

/// A separable Gaussian blur of an alpha mask, in place.
void blurAlpha(QImage &mask, qreal radius)
{
    // With the blur of 3, sigma is 1.5 and the reach is ceil(4.5) = 5, an 11-tap kernel; a radius
    // of 0 leaves the mask unchanged.
    const qreal sigma = radius / 2;
    const int reach = int(std::ceil(sigma * 3));
    if (reach <= 0)
        return;
    std::vector<float> kernel(size_t(2 * reach + 1));
    float sum = 0;
    for (int i = -reach; i <= reach; ++i)
        sum += kernel[size_t(i + reach)] = float(std::exp(-(i * i) / (2 * sigma * sigma)));
    for (float &k : kernel)
        k /= sum;
    const int w = mask.width(), h = mask.height();
    // A blurred row or column is buffered before it is written back, because the pass still reads
    // the unblurred neighbours; the buffer is sized for the longer side.
    std::vector<float> line(size_t(std::max(w, h)));
    for (int y = 0; y < h; ++y) {
        uchar *row = mask.scanLine(y);
        for (int x = 0; x < w; ++x) {
            float v = 0;
            for (int k = -reach; k <= reach; ++k)
                v += kernel[size_t(k + reach)] * row[std::clamp(x + k, 0, w - 1)];
            line[size_t(x)] = v;
        }
        for (int x = 0; x < w; ++x)
            row[x] = uchar(std::lround(std::clamp(line[size_t(x)], 0.0f, 255.0f)));
    }
    // The vertical pass runs on the horizontally blurred mask, so the two 1-D passes together make
    // one 2-D Gaussian.
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) {
            float v = 0;
            for (int k = -reach; k <= reach; ++k)
                v += kernel[size_t(k + reach)] * mask.constScanLine(std::clamp(y + k, 0, h - 1))[x];
            line[size_t(y)] = v;
        }
        for (int y = 0; y < h; ++y)
            mask.scanLine(y)[x] = uchar(std::lround(std::clamp(line[size_t(y)], 0.0f, 255.0f)));
    }
}

QSizeF measuredSize(const QFont &font, const QString &text)
{
    // Flags 0 keep newlines as line breaks, so a footer text broken in two measures as two lines.
    return QFontMetricsF(font).size(0, text);
}

} // namespace

static std::function<ShareableContent::Branding()> &brandingOverride()
{
    static std::function<ShareableContent::Branding()> override;
    return override;
}

ShareableContent::ShareableContent(QSizeF size_)
    : size(size_)
    , branding(brandingOverride() ? brandingOverride() : currentAppBranding)
{
}

void ShareableContent::setBrandingForTesting(std::function<Branding()> b)
{
    brandingOverride() = std::move(b);
}

void ShareableContent::drawContent(QPainter &, const QRectF &)
{
}

QFont ShareableContent::pictureFont(const QString &fontName, qreal pixelSize)
{
    if (auto font = platform::FontRegistry::font(fontName, pixelSize))
        return *font;
    return *platform::FontRegistry::font(fallbackFontName, pixelSize);
}

ShareableContent::Branding ShareableContent::currentAppBranding()
{
    AppManager &manager = AppManager::shared();
    const std::shared_ptr<App> app = manager.appById(manager.currentAppId());
    // With no running app the Branding is empty, and footer() then gives none.
    if (!app)
        return {};
    return {app->appStoreName(), app->icon()};
}

QString ShareableContent::footerText(const QString &appStoreName)
{
    QString text = appStoreName;
    const qsizetype spaces = text.count(QLatin1Char(' '));
    bool broken = false;
    if (spaces > 0) {
        // The break goes at the middle space, rounding left: with 2 spaces wanted is 0, so "A B C"
        // becomes "A" and "B C"; with 3 it is 1, so "A B C D" becomes "A B" and "C D".
        const qsizetype wanted = (spaces - 1) / 2;
        qsizetype at = -1;
        // Each pass finds the next space after the last one, wanted + 1 passes in all; spaces > 0
        // ensures that space exists.
        for (qsizetype n = 0; n <= wanted; ++n)
            at = text.indexOf(QLatin1Char(' '), at + 1);
        text[at] = QLatin1Char('\n');
        broken = true;
    } else if (const qsizetype at = text.indexOf(QChar(u'（')); at >= 0) {
        text[at] = QLatin1Char('\n');
        broken = true;
    }
    if (broken) {
        // Both closing forms go: a name broken at "（" ends in the full-width one.
        text.remove(QLatin1Char(')'));
        text.remove(QChar(u'）'));
    }
    return text;
}

std::optional<ShareableContent::Footer> ShareableContent::footer() const
{
    const Branding b = branding ? branding() : Branding {};
    if (!b.appStoreName)
        return std::nullopt;
    const qreal W = size.width(), H = size.height();
    Footer f;
    f.text = footerText(*b.appStoreName);
    // For a canvas 1200 high the text is 38 pixels; for one 720 high it is 22.8, rounded to 23.
    f.font = pictureFont(footerFontName, roundHalfAway(H * 38 / referenceHeight));
    f.color = footerColor.value_or(QColor(Qt::white));
    f.hasShadow = isMediaTextShadowVisible;
    const QSizeF textSize = measuredSize(f.font, f.text);
    const qreal tw = textSize.width(), th = textSize.height();
    qreal totalWidth = tw, totalHeight = th;
    if (b.icon && b.icon->hasBitmap()) {
        // The icon is a square a tenth of the canvas height, 120 points at 1200, placed 10 points
        // right of the text.
        const qreal side = H / 10;
        f.image = ImageHelper::scaleAndCrop(*b.icon, QSizeF(side, side), false);
        const qreal iw = f.image->size().width(), ih = f.image->size().height();
        totalWidth = tw + 10 + iw;
        totalHeight = std::max(th, ih);
        // A text is centred on the icon only when it has two lines and is shorter than the icon,
        // with the offset rounded to a whole point; a single line stays at the top.
        const qreal ty = th < ih && f.text.contains(QLatin1Char('\n')) ? roundHalfAway((ih - th) / 2) : 0;
        f.textRect = QRectF(0, ty, tw, th);
        f.imageRect = QRectF(tw + 10, 0, iw, ih);
    } else {
        f.textRect = QRectF(0, 0, tw, th);
    }
    // The block's bottom-right corner sits footerPadding in from the canvas's bottom-right corner.
    f.rect = QRectF(W - footerPadding - totalWidth, H - footerPadding - totalHeight, totalWidth, totalHeight);
    return f;
}

QFont ShareableContent::mediaTextFont(const QString &text, const QString &fontName, qreal maxWidth,
                                      qreal fontSize) const
{
    QString name = fontName;
    // The scaled size is kept between 1 and largestMediaTextSize; a NaN or infinite result becomes
    // 1.
    qreal s = roundHalfAway(size.height() * fontSize / referenceHeight);
    if (!std::isfinite(s) || s < 1)
        s = 1;
    s = std::min(s, largestMediaTextSize);
    if (!text.isEmpty() && !Utils::isCharacter(text.at(0).unicode(), pictureFont(name, s))) {
        name = fallbackFontName;
        // The fallback size need not be whole: 48 becomes 38.4, and the walk then tries 37.4, 36.4
        // and so on.
        s = s * 0.8;
    }
    const auto fontAt = [&](qreal px) {
        QFont font = pictureFont(name, px);
        font.setBold(true);
        return font;
    };
    const auto fits = [&](qreal px) {
        return measuredSize(fontAt(px), text).width() <= maxWidth;
    };
    if (fits(s) || s <= 1)
        return fontAt(s);
    // The sizes tried are s - 1, s - 2, ... down to 1: the first that fits wins. Widths grow with the
    // size, nearly in proportion, so the walk starts next to the proportional guess instead of at the top.
    const auto sizeAfter = [&](qint64 steps) {
        return std::max<qreal>(1, s - qreal(steps));
    };
    const qreal width = measuredSize(fontAt(s), text).width();
    // Example: s is 60, the text is 400 wide at 60 and maxWidth is 300, so the guess is 45 and
    // steps is 15 - 1 = 14, a first try at 46.
    const qreal guess = width > 0 ? s * std::max<qreal>(0, maxWidth) / width : 1;
    qint64 steps = std::max<qint64>(1, qint64(std::floor(s - guess)) - 1);
    // If the first try fits, steps shrink toward larger sizes while they still fit; otherwise they
    // grow until a size fits or size 1 is reached, and size 1 is then used either way.
    if (fits(sizeAfter(steps))) {
        while (steps > 1 && fits(sizeAfter(steps - 1)))
            --steps;
    } else {
        while (sizeAfter(steps) > 1 && !fits(sizeAfter(steps)))
            ++steps;
    }
    return fontAt(sizeAfter(steps));
}

std::optional<platform::Image> ShareableContent::mediaTextImage(const QString &text, const QString &fontName,
                                                                const std::optional<QColor> &color,
                                                                qreal maxWidth, qreal fontSize) const
{
    if (text.isEmpty())
        return std::nullopt;
    const QFont font = mediaTextFont(text, fontName, maxWidth, fontSize);
    const QSizeF measured = measuredSize(font, text);
    const QSize pixels(int(std::ceil(measured.width())), int(std::ceil(measured.height())));
    if (pixels.isEmpty())
        return std::nullopt;
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The painter is scoped so that it finishes before the image is wrapped and returned.
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        drawText(painter, QRectF(QPointF(0, 0), measured), Qt::AlignHCenter | Qt::AlignTop, text, font,
                 color.value_or(QColor(Qt::white)), isMediaTextShadowVisible);
    }
    return platform::Image(image, 1);
}

void ShareableContent::drawText(QPainter &painter, const QRectF &rect, int flags, const QString &text,
                                const QFont &font, const QColor &color, bool shadow)
{
    if (shadow) {
        // The mask gets a margin of 6 on every side, more than the blur's reach of 5 pixels.
        const int margin = int(std::ceil(shadowBlur * 2));
        const QRect area = rect.toAlignedRect().adjusted(-margin, -margin, margin, margin);
        QImage mask(area.size(), QImage::Format_Alpha8);
        mask.fill(0);
        {
            QPainter maskPainter(&mask);
            maskPainter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
            maskPainter.setFont(font);
            maskPainter.setPen(Qt::black);
            maskPainter.drawText(rect.translated(-area.topLeft()), flags, text);
        }
        blurAlpha(mask, shadowBlur);
        QImage shade(area.size(), QImage::Format_ARGB32_Premultiplied);
        shade.fill(Qt::black);
        {
            QPainter shadePainter(&shade);
            // DestinationIn keeps the black fill only where the blurred mask has alpha, which
            // leaves a soft black silhouette.
            shadePainter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            shadePainter.drawImage(0, 0, mask);
        }
        painter.drawImage(QPointF(area.topLeft()) + shadowOffset, shade);
    }
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(rect, flags, text);
}

std::optional<platform::Image> ShareableContent::picture()
{
    const QSize pixels(int(std::ceil(size.width())), int(std::ceil(size.height())));
    if (pixels.isEmpty() || pixels.width() > 4096 || pixels.height() > 4096)
        return std::nullopt;
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing
                               | QPainter::SmoothPixmapTransform);
        const QRectF canvas(QPointF(0, 0), size);
        painter.fillRect(canvas, backgroundColor);
        if (backgroundImage && backgroundImage->hasBitmap())
            backgroundImage->draw(painter, canvas);
        drawContent(painter, canvas);
        if (isFooterVisible) {
            if (const auto f = footer()) {
                // The footer's rectangles are relative to the block, so both move by its top-left
                // corner.
                drawText(painter, f->textRect.translated(f->rect.topLeft()), Qt::AlignRight | Qt::AlignTop,
                         f->text, f->font, f->color, f->hasShadow);
                if (f->image && f->imageRect)
                    f->image->draw(painter, f->imageRect->translated(f->rect.topLeft()));
            }
        }
    }
    return platform::Image(image, 1);
}

} // namespace velmorant
