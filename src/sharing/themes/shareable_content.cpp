/*
 * Turns raw word-cloud records into display-ready shareable content, letting a custom record
 * override its preset field by field. makeGroup and makeItem take each optional from the custom
 * record first and from the preset second, and hand the item variants, backgrounds, particle
 * styles, buttons and popups to the helpers below. Buttons get a third fallback, a default that
 * makeDefaultRawButton builds from a title and a content kind, before makeButton reads their
 * colors and loads the icon image. The enum raw values also yield the image names, such as
 * "ShareableContentButton" followed by the capitalized raw value.
 */
#include "shareable_content.h"

#include "core/ui/color.h"
#include "core/utils/localized_string.h"
#include "theme_images.h"

namespace velmorant {

namespace {
const QString kDefaultMediaTextFont = QStringLiteral("HelveticaNeue-CondensedBold");

// A set custom value wins even when it holds an empty string or list; only an absent custom value
// falls back to the preset.
template<typename T> std::optional<T> firstOf(const std::optional<T> &custom, const std::optional<T> &preset)
{
    return custom ? custom : preset;
}

// Colors are always read fully opaque; text that colorWithHex cannot read gives none, and each
// caller picks its own fallback.
std::optional<QColor> readColor(const std::optional<QString> &hex)
{
    return colorWithHex(hex, 1.0);
}
} // namespace

QString rawValue(ParticleStyleID id)
{
    switch (id) {
    case ParticleStyleID::likes:
        return QStringLiteral("likes");
    case ParticleStyleID::confetti:
        return QStringLiteral("confetti");
    case ParticleStyleID::balloons:
        return QStringLiteral("balloons");
    case ParticleStyleID::snow:
        return QStringLiteral("snow");
    }
    return {};
}

QString rawValue(ContentKind kind)
{
    switch (kind) {
    case ContentKind::zodIzevod:
        return QStringLiteral("zodIzevod");
    case ContentKind::zodIzevodVariant:
        return QStringLiteral("zodIzevodVariant");
    case ContentKind::wordCloud:
        return QStringLiteral("wordCloud");
    }
    return {};
}

QString rawValue(ButtonIcon icon)
{
    switch (icon) {
    case ButtonIcon::zodIzevod:
        return QStringLiteral("zodIzevod");
    case ButtonIcon::zodIzevodVariant:
        return QStringLiteral("zodIzevodVariant");
    case ButtonIcon::wordCloud:
        return QStringLiteral("wordCloud");
    case ButtonIcon::halloween:
        return QStringLiteral("halloween");
    case ButtonIcon::gift:
        return QStringLiteral("gift");
    case ButtonIcon::USA:
        return QStringLiteral("USA");
    }
    return {};
}

QString imageName(ButtonIcon icon)
{
    // For example, ButtonIcon::wordCloud gives "ShareableContentButtonWordCloud", and USA gives
    // "ShareableContentButtonUSA".
    return QStringLiteral("ShareableContentButton") + upperCasedFirstLetter(rawValue(icon));
}

QString upperCasedFirstLetter(const QString &text)
{
    if (text.isEmpty())
        return text;
    // A first code point outside the BMP stays as it is: upper-casing half of a surrogate pair would break
    // it.
    if (text.front().isSurrogate())
        return text;
    // Only the first letter changes, so "zodIzevod" becomes "ZodIzevod" and the rest keeps its
    // case.
    return text.front().toUpper() + text.mid(1);
}

std::optional<platform::Image> ShareableContentBackground::image() const
{
    return imageName ? ThemeImages::imageNamed(*imageName) : std::nullopt;
}

namespace shareable_content {

std::optional<ShareableContentGroupFields>
makeGroup(const WordCloudRawGroup &custom, const WordCloudRawGroup *preset, const RawButton &defaultButton)
{
    // An absent preset is treated as an all-empty record, so the same firstOf calls serve both
    // cases.
    const WordCloudRawGroup none;
    const WordCloudRawGroup &p = preset ? *preset : none;
    const std::optional<QString> name = firstOf(custom.name, p.name);
    if (!name)
        return std::nullopt;
    // A group needs a non-empty item list on at least one side, though the items themselves are
    // not copied into the group here.
    const bool hasItems = (custom.items && !custom.items->isEmpty()) || (p.items && !p.items->isEmpty());
    if (!hasItems)
        return std::nullopt;

    ShareableContentGroupFields group;
    group.name = *name;
    group.title = firstOf(custom.title, p.title);
    group.hashtags = firstOf(custom.hashtags, p.hashtags);
    // Not the merged name: a group that borrows its preset's name keeps no statistics name of its own.
    group.statsName = custom.statsName ? custom.statsName : p.statsName ? p.statsName : custom.name;
    // Each button field falls back through custom, then preset, then defaultButton before
    // makeButton converts the result.
    group.button = makeButton(mergeButtons(custom.button ? &*custom.button : nullptr,
                                           p.button ? &*p.button : nullptr, defaultButton));
    group.rawPopup = mergePopups(custom.popup ? &*custom.popup : nullptr, p.popup ? &*p.popup : nullptr);
    return group;
}

ShareableContentItem makeItem(const WordCloudRawItem &custom, const WordCloudRawItem *preset)
{
    const WordCloudRawItem none;
    const WordCloudRawItem &p = preset ? *preset : none;
    ShareableContentItem item;
    item.name = firstOf(custom.name, p.name).value_or(QString());
    // Same rule as for groups: when neither side sets a statistics name, the custom name is used,
    // and it may be absent even if the preset supplies the name.
    item.statsName = custom.statsName ? custom.statsName : p.statsName ? p.statsName : custom.name;
    item.hashtags = firstOf(custom.hashtags, p.hashtags);
    item.soundtrack = firstOf(custom.soundtrack, p.soundtrack);
    item.mediaText = firstOf(custom.mediaText, p.mediaText);
    item.mediaTextFont = firstOf(custom.mediaTextFont, p.mediaTextFont).value_or(kDefaultMediaTextFont);
    // Both variants are always built, even when neither side has one, so photo and video always
    // exist; isVideo tells them apart.
    item.photo
        = makeItemVariant(custom.photo ? &*custom.photo : nullptr, p.photo ? &*p.photo : nullptr, false);
    item.video
        = makeItemVariant(custom.video ? &*custom.video : nullptr, p.video ? &*p.video : nullptr, true);
    // The item gets a particle style only when one of the two sides has one.
    if (const std::optional<RawParticleLayerStyle> style
        = firstOf(custom.particleLayerStyle, p.particleLayerStyle))
        item.particleLayerStyle = makeParticleLayerStyle(*style);
    return item;
}

ShareableContentItemVariant makeItemVariant(const WordCloudRawItemVariant *custom,
                                            const WordCloudRawItemVariant *preset, bool isVideo)
{
    const WordCloudRawItemVariant none;
    const WordCloudRawItemVariant &c = custom ? *custom : none;
    const WordCloudRawItemVariant &p = preset ? *preset : none;
    ShareableContentItemVariant variant;
    variant.background = makeBackground(firstOf(c.background, p.background));
    // Missing sizes and widths become 0, and a missing position becomes the origin.
    variant.textFontSize = firstOf(c.textFontSize, p.textFontSize).value_or(0.0);
    variant.textPosition = firstOf(c.textPosition, p.textPosition).value_or(QPointF());
    variant.textMaxWidth = firstOf(c.textMaxWidth, p.textMaxWidth).value_or(0.0);
    variant.isVideo = isVideo;
    return variant;
}

std::optional<ShareableContentBackground> makeBackground(const std::optional<RawBackground> &raw)
{
    if (!raw)
        return std::nullopt;
    ShareableContentBackground background;
    // The flags describe the picture: without a picture name they have nothing to describe. A name whose
    // picture is missing keeps them.
    if (raw->image) {
        background.imageName = raw->image;
        background.isOverlayBorderNeeded = raw->isOverlayBorderNeeded;
        background.isTextShadowVisible = raw->isTextShadowVisible;
        background.isScrimNeeded = raw->isScrimNeeded;
    }
    // The text color is white when it is absent or unreadable, with or without a picture.
    background.textColor = readColor(raw->textColor).value_or(QColor(Qt::white));
    return background;
}

ParticleLayerStyle makeParticleLayerStyle(const RawParticleLayerStyle &raw)
{
    ParticleLayerStyle style;
    if (raw.styleID) {
        // Matching ignores case, so "Snow" or "SNOW" gives snow; any other name, such as
        // "confettiGreen", leaves styleID unset.
        for (ParticleStyleID id : {ParticleStyleID::likes, ParticleStyleID::confetti,
                                   ParticleStyleID::balloons, ParticleStyleID::snow}) {
            if (raw.styleID->compare(rawValue(id), Qt::CaseInsensitive) == 0) {
                style.styleID = id;
                break;
            }
        }
    }
    style.image = raw.image;
    // Unreadable entries are dropped, so a list made only of unreadable colors becomes an empty
    // list rather than none.
    if (raw.colors) {
        QList<QColor> colors;
        for (const QString &text : *raw.colors) {
            if (const std::optional<QColor> color = readColor(text))
                colors.append(*color);
        }
        style.colors = colors;
    }
    return style;
}

RawButton makeDefaultRawButton(const std::optional<QString> &title, ContentKind kind)
{
    // For example, wordCloud gives "WordCloud" and so the key "ShareableContent.Title.WordCloud".
    const QString kindName = upperCasedFirstLetter(rawValue(kind));
    RawButton button;
    if (title) {
        button.title = *title;
    } else {
        // The zodIzevod title is passed as the fallback text for the kind's own key.
        const QString fallback = getLocalizedString(QStringLiteral("ShareableContent.Title.ZodIzevod"));
        button.title = getLocalizedString(QStringLiteral("ShareableContent.Title.") + kindName,
                                          QStringLiteral("Velmorant"), {}, fallback);
    }
    // Every kind has the icon of the same name.
    switch (kind) {
    case ContentKind::zodIzevod:
        button.icon = imageName(ButtonIcon::zodIzevod);
        break;
    case ContentKind::zodIzevodVariant:
        button.icon = imageName(ButtonIcon::zodIzevodVariant);
        break;
    case ContentKind::wordCloud:
        button.icon = imageName(ButtonIcon::wordCloud);
        break;
    }
    return button;
}

RawButton mergeButtons(const RawButton *custom, const RawButton *preset, const RawButton &defaultButton)
{
    RawButton merged;
    // The title comes whole from the first record that exists, not the first that sets it; the
    // other fields below fall through one by one.
    merged.title = custom ? custom->title : preset ? preset->title : defaultButton.title;
    // Reads the field through a member pointer, so the three optional fields share one fallback
    // chain; the default may itself leave a field empty.
    const auto pick = [&](std::optional<QString> RawButton::*field) {
        if (custom && custom->*field)
            return custom->*field;
        if (preset && preset->*field)
            return preset->*field;
        return defaultButton.*field;
    };
    merged.icon = pick(&RawButton::icon);
    merged.backgroundColor = pick(&RawButton::backgroundColor);
    merged.titleColor = pick(&RawButton::titleColor);
    return merged;
}

std::optional<RawPopup> mergePopups(const RawPopup *custom, const RawPopup *preset)
{
    // None only when both records are absent; when either exists, a popup is always produced.
    if (!custom && !preset)
        return std::nullopt;
    const RawPopup none;
    const RawPopup &c = custom ? *custom : none;
    const RawPopup &p = preset ? *preset : none;
    RawPopup merged;
    // Like the button title, the popup title is taken from whichever record exists first; text,
    // background and textColor fall back per field.
    merged.title = custom ? custom->title : preset->title;
    merged.text = firstOf(c.text, p.text);
    merged.background = firstOf(c.background, p.background);
    merged.textColor = firstOf(c.textColor, p.textColor);
    return merged;
}

ContentButton makeButton(const RawButton &merged)
{
    ContentButton button;
    button.title = merged.title;
    button.backgroundColor = readColor(merged.backgroundColor);
    button.titleColor = readColor(merged.titleColor);
    button.iconName = merged.icon;
    // The image is looked up only when an icon is named; iconName is kept even if no image of that
    // name is found.
    if (merged.icon)
        button.image = ThemeImages::imageNamed(*merged.icon);
    return button;
}

} // namespace shareable_content

} // namespace velmorant
