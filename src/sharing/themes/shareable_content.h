#pragma once

#include "platform/images/image.h"
#include "theme_raw_records.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace velmorant {

// The theme model of shareable pictures: groups (themes) hold items (templates), each item a photo and a
// video variant, each variant an optional background. Built once from raw records, custom over preset,
// field by field; a nested record (a background, a particle style) is taken whole from one side.

struct ShareableContentBackground
{
    /// The raw image name, kept so that a missing picture can still be told apart from no name.
    std::optional<QString> imageName;
    /// The picture of that name, drawn when first asked for and kept in the theme pictures' bounded cache:
    /// the loaded groups name dozens of full-canvas backgrounds, of which a screen shows one or two.
    std::optional<platform::Image> image() const;
    std::optional<bool> isOverlayBorderNeeded;
    QColor textColor = Qt::white;
    std::optional<bool> isTextShadowVisible;
    std::optional<bool> isScrimNeeded;
};

enum class ParticleStyleID { likes, confetti, balloons, snow };
QString rawValue(ParticleStyleID id);

struct ParticleLayerStyle
{
    ParticleStyleID styleID = ParticleStyleID::likes;
    std::optional<QString> image;
    std::optional<QList<QColor>> colors;
};

/// The call-to-action button of a group, ready for the screen kit to make its view from.
struct ContentButton
{
    QString title;
    /// None: the palette colour primary.
    std::optional<QColor> backgroundColor;
    /// None: the overlay button's own title colour.
    std::optional<QColor> titleColor;
    /// The merged icon name, and its picture when the name names one.
    std::optional<QString> iconName;
    std::optional<platform::Image> image;
};

struct ShareableContentItemVariant
{
    std::optional<ShareableContentBackground> background;
    double textFontSize = 0;
    QPointF textPosition;
    double textMaxWidth = 0;
    bool isVideo = false;
};

/// The fields every item has, whatever the kind of its variants.
struct ShareableContentItemFields
{
    QString name;
    std::optional<QString> statsName;
    std::optional<QStringList> hashtags;
    std::optional<ParticleLayerStyle> particleLayerStyle;
    std::optional<QString> soundtrack;
    std::optional<QString> mediaText;
    QString mediaTextFont;
};

template<typename Variant> struct BasicShareableContentItem : ShareableContentItemFields
{
    Variant photo;
    Variant video;
};
using ShareableContentItem = BasicShareableContentItem<ShareableContentItemVariant>;

/// The fields every group has, whatever the kind of its items.
struct ShareableContentGroupFields
{
    /// The group's identifier, also the key of its viewed mark.
    QString name;
    std::optional<QString> title;
    std::optional<QString> statsName;
    std::optional<QStringList> hashtags;
    /// No builder sets it.
    std::optional<ShareableContentBackground> background;
    std::optional<ContentButton> button;
    std::optional<RawPopup> rawPopup;

    /// Whether the word-cloud screen has marked the group viewed (group_popup.h).
    bool isViewed() const;
    /// Shows the group's pop-up; false, showing nothing and never running the completion, when the group
    /// has none. The completion runs when the pop-up goes (group_popup_presenter.h).
    bool showPopup(std::function<void()> completion) const;
};

template<typename Item> struct BasicShareableContentGroup : ShareableContentGroupFields
{
    QList<Item> items;
};
using ShareableContentGroup = BasicShareableContentGroup<ShareableContentItem>;

enum class ContentKind { zodIzevod, zodIzevodVariant, wordCloud };
QString rawValue(ContentKind kind);

enum class ButtonIcon { zodIzevod, zodIzevodVariant, wordCloud, halloween, gift, USA };
QString rawValue(ButtonIcon icon);
/// "ShareableContentButton" and the raw value with its first letter upper-cased.
QString imageName(ButtonIcon icon);

/// The text with its first character upper-cased and the rest as it is ("USA", "LEDBlueViolet" stay).
QString upperCasedFirstLetter(const QString &text);

/// Builders. `custom` is laid over `preset`; an absent record counts as one with every field absent.
namespace shareable_content {

/// The group's own fields, or none when neither side gives a name or a non-empty item list. Items are
/// left to the caller, which builds them of its own kind.
std::optional<ShareableContentGroupFields>
makeGroup(const WordCloudRawGroup &custom, const WordCloudRawGroup *preset, const RawButton &defaultButton);
ShareableContentItem makeItem(const WordCloudRawItem &custom, const WordCloudRawItem *preset);
ShareableContentItemVariant makeItemVariant(const WordCloudRawItemVariant *custom,
                                            const WordCloudRawItemVariant *preset, bool isVideo);
std::optional<ShareableContentBackground> makeBackground(const std::optional<RawBackground> &raw);
ParticleLayerStyle makeParticleLayerStyle(const RawParticleLayerStyle &raw);
/// The kind's title text (or the given title) and icon, without colours.
RawButton makeDefaultRawButton(const std::optional<QString> &title, ContentKind kind);
RawButton mergeButtons(const RawButton *custom, const RawButton *preset, const RawButton &defaultButton);
std::optional<RawPopup> mergePopups(const RawPopup *custom, const RawPopup *preset);
ContentButton makeButton(const RawButton &merged);

} // namespace shareable_content

} // namespace velmorant
