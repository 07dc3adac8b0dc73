#pragma once

#include "text_shape.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <memory>
#include <optional>

namespace velmorant {

class Rand48;
class Random;

/// One word of a word cloud: its text and weight, the font, size and orientation it is drawn with, its
/// colour and the box it occupies on the canvas (points, y down). The layout writes these in place, so
/// callers that keep the element see the result.
class WordElement
{
public:
    static inline const QString defaultFontName = QStringLiteral("HelveticaNeue-CondensedBold");

    WordElement(QString text, double value, std::optional<QString> fontName = std::nullopt);

    QString text;
    double value = 0;
    QString fontName;
    double normalizedValue = 0;
    bool isWordOrientationVertical = false;
    /// 0: not sized yet in the current layout attempt.
    double pointSize = 0;
    QColor color = Qt::transparent;
    /// Whole points, as drawn on the canvas (a vertical word's box is its text's box turned).
    QSizeF boundsSize {0, 0};
    QPointF boundsCenter {0, 0};

    /// A new element with every field copied.
    std::shared_ptr<WordElement> copy() const { return std::make_shared<WordElement>(*this); }

    /// The rectangle of `boundsSize` centred on `boundsCenter`.
    QRectF box() const
    {
        return {boundsCenter.x() - boundsSize.width() / 2, boundsCenter.y() - boundsSize.height() / 2,
                boundsSize.width(), boundsSize.height()};
    }

    /// Sets the orientation and measures the box of the text in `fontName` at `pointSize`.
    void measureWord(bool vertical);
    /// Turns a word shorter than 13 characters vertical with probability p (drawn from `random`), measures
    /// it, and turns it back when its long side would reach across the canvas's short side.
    void chooseOrientation(double width, double height, double p, Random &random);
    /// Puts the centre at a normally distributed place around the canvas centre, a tenth of the free
    /// length per axis as deviation, cut at five deviations, in whole points.
    void moveToRandomStart(double width, double height, Rand48 &generator);

    /// The shaped text for the current text and font; none for a font the registry does not know.
    const TextShape *shape();
    /// Whether the text has fewer than 13 user-perceived characters.
    bool isShort() const;

private:
    std::shared_ptr<const TextShape> m_shape;
};

} // namespace velmorant
