#pragma once

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <optional>

namespace velmorant {

// The raw records of a theme, as the group JSON or a built-in preset gives them. Every field is optional
// (absence is a value of its own and is passed on as absent) except the titles of a button and a popup.

struct RawBackground
{
    std::optional<QString> image;
    std::optional<bool> isOverlayBorderNeeded;
    std::optional<QString> textColor;
    std::optional<bool> isTextShadowVisible;
    std::optional<bool> isScrimNeeded;

    friend bool operator==(const RawBackground &, const RawBackground &) = default;
};

struct RawParticleLayerStyle
{
    std::optional<QString> styleID;
    std::optional<QString> image;
    std::optional<QStringList> colors;

    friend bool operator==(const RawParticleLayerStyle &, const RawParticleLayerStyle &) = default;
};

struct RawButton
{
    QString title;
    std::optional<QString> icon;
    std::optional<QString> backgroundColor;
    std::optional<QString> titleColor;

    friend bool operator==(const RawButton &, const RawButton &) = default;
};

struct RawPopup
{
    QString title;
    std::optional<QString> text;
    std::optional<RawBackground> background;
    std::optional<QString> textColor;

    friend bool operator==(const RawPopup &, const RawPopup &) = default;
};

struct WordCloudRawItemVariant
{
    /// One text per row, top row first; a space is a blocked cell, any other character a usable one.
    /// Decoded rows are never shorter than the first row.
    std::optional<QStringList> cells;
    std::optional<QString> backgroundShape;
    std::optional<double> textFontSize;
    std::optional<QPointF> textPosition;
    std::optional<double> textMaxWidth;
    std::optional<RawBackground> background;

    friend bool operator==(const WordCloudRawItemVariant &, const WordCloudRawItemVariant &) = default;
};

struct WordCloudRawItem
{
    std::optional<QString> name;
    std::optional<QString> preset;
    std::optional<QString> statsName;
    std::optional<QStringList> hashtags;
    std::optional<WordCloudRawItemVariant> photo;
    std::optional<WordCloudRawItemVariant> video;
    std::optional<RawParticleLayerStyle> particleLayerStyle;
    std::optional<QString> soundtrack;
    std::optional<QString> mediaText;
    std::optional<QString> mediaTextFont;

    friend bool operator==(const WordCloudRawItem &, const WordCloudRawItem &) = default;
};

struct WordCloudRawGroup
{
    std::optional<QString> name;
    std::optional<QString> preset;
    std::optional<QString> title;
    std::optional<QString> statsName;
    std::optional<QStringList> hashtags;
    std::optional<QList<WordCloudRawItem>> items;
    std::optional<RawButton> button;
    std::optional<RawPopup> popup;

    friend bool operator==(const WordCloudRawGroup &, const WordCloudRawGroup &) = default;
};

} // namespace velmorant
