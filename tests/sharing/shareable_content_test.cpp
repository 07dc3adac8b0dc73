/*
 * Tests the shareable_content functions that merge a custom raw description with an optional
 * preset and turn raw text into display values: group names, buttons, colours, backgrounds,
 * popups, particle styles and items. The fixture replaces ThemeImages' picture lookup with one
 * that gives a small image only for "HasPicture". It also installs English texts for two title
 * keys, so that default button titles and whether a picture exists are fixed. Where both sides
 * give a field, the custom one wins, and the preset fills the fields the custom side leaves unset.
 */
#include "sharing/themes/shareable_content.h"
#include "sharing/themes/theme_images.h"
#include "support/scoped_localization.h"

#include <gtest/gtest.h>

namespace velmorant {
namespace {

using namespace shareable_content;

// A negative count leaves items unset, unlike zero, which sets an empty list; the group cases
// below tell the two apart.
WordCloudRawGroup groupNamed(std::optional<QString> name, int items)
{
    WordCloudRawGroup group;
    group.name = std::move(name);
    if (items >= 0)
        group.items = QList<WordCloudRawItem>(items);
    return group;
}

RawButton button(QString title, std::optional<QString> icon = {}, std::optional<QString> background = {},
                 std::optional<QString> titleColor = {})
{
    return {std::move(title), std::move(icon), std::move(background), std::move(titleColor)};
}

class ShareableContentMerge : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Any other name gives no picture, so a button or background naming one has no image.
        ThemeImages::setLookupForTesting([](const QString &name) -> std::optional<platform::Image> {
            if (name == u"HasPicture")
                return platform::Image(QImage(2, 2, QImage::Format_ARGB32_Premultiplied));
            return std::nullopt;
        });
    }
    // Clears the stub so that it does not outlast this fixture.
    void TearDown() override { ThemeImages::setLookupForTesting({}); }

    test::ScopedLocalization texts {{QStringLiteral("en")},
                                    {{QStringLiteral("en"),
                                      QStringLiteral("Velmorant"),
                                      {{"ShareableContent.Title.WordCloud", "Word cloud"},
                                       {"ShareableContent.Title.ZodIzevod", "Fan video"}}}}};
};

TEST_F(ShareableContentMerge, GroupTakesNameAndItemsFromEitherSide)
{
    const RawButton fallback = makeDefaultRawButton(std::nullopt, ContentKind::wordCloud);
    struct Case
    {
        WordCloudRawGroup custom;
        std::optional<WordCloudRawGroup> preset;
        std::optional<QString> name; // none: not built
        std::optional<QString> statsName;
    };
    WordCloudRawGroup presetWithStats = groupNamed(QStringLiteral("Preset"), 1);
    presetWithStats.statsName = QStringLiteral("Preset stats");
    WordCloudRawGroup customWithStats = groupNamed(std::nullopt, -1);
    customWithStats.statsName = QStringLiteral("Own stats");
    // A group is built only with a name, its own or the preset's, and at least one item from
    // either side. Empty item lists on both sides, or items with no name anywhere, give nothing.
    // Its own name also becomes the statistics name, but a borrowed one does not. A statistics
    // name set on either side is kept, and the custom one wins.
    const Case cases[] = {
        {groupNamed(QStringLiteral("mine"), -1), groupNamed(QStringLiteral("Preset"), 2),
         QStringLiteral("mine"), QStringLiteral("mine")},
        {groupNamed(QStringLiteral("mine"), 0), std::nullopt, std::nullopt, std::nullopt},
        {groupNamed(QStringLiteral("mine"), 0), groupNamed(QStringLiteral("Preset"), 0), std::nullopt,
         std::nullopt},
        {groupNamed(std::nullopt, 1), std::nullopt, std::nullopt, std::nullopt},
        // Without a name of its own the group borrows the preset's, but not as its statistics name.
        {groupNamed(std::nullopt, -1), groupNamed(QStringLiteral("Preset"), 1), QStringLiteral("Preset"),
         std::nullopt},
        {groupNamed(std::nullopt, -1), presetWithStats, QStringLiteral("Preset"),
         QStringLiteral("Preset stats")},
        {customWithStats, presetWithStats, QStringLiteral("Preset"), QStringLiteral("Own stats")},
    };
    for (const Case &c : cases) {
        const std::optional<ShareableContentGroupFields> group
            = makeGroup(c.custom, c.preset ? &*c.preset : nullptr, fallback);
        ASSERT_EQ(group.has_value(), c.name.has_value()) << c.custom.name.value_or("-").toStdString();
        if (group) {
            EXPECT_EQ(group->name, *c.name);
            EXPECT_EQ(group->statsName, c.statsName);
            // None of these raw groups sets a background, so none is built.
            EXPECT_FALSE(group->background);
        }
    }
}

TEST_F(ShareableContentMerge, ButtonsMergeFieldByFieldOverTheDefault)
{
    const RawButton fallback = makeDefaultRawButton(std::nullopt, ContentKind::wordCloud);
    // The title comes from the installed "Word cloud" text and the icon name from the content
    // kind.
    EXPECT_EQ(fallback,
              button(QStringLiteral("Word cloud"), QStringLiteral("ShareableContentButtonWordCloud")));
    // A kind without a title text of its own borrows the fan video's.
    EXPECT_EQ(makeDefaultRawButton(std::nullopt, ContentKind::zodIzevodVariant).title,
              QStringLiteral("Fan video"));
    EXPECT_EQ(makeDefaultRawButton(QStringLiteral("Given"), ContentKind::zodIzevod),
              button(QStringLiteral("Given"), QStringLiteral("ShareableContentButtonZodIzevod")));

    const RawButton custom = button(QStringLiteral("Mine"));
    const RawButton preset = button(QStringLiteral("Theirs"), QStringLiteral("HasPicture"),
                                    QStringLiteral("#de2828"), QStringLiteral("#333333"));
    // Merged field by field: the custom title wins, and the icon and both colours, unset on the
    // custom side, come from the preset. With neither side the fallback comes back whole, and a
    // preset alone keeps its own title.
    EXPECT_EQ(mergeButtons(&custom, &preset, fallback),
              button(QStringLiteral("Mine"), QStringLiteral("HasPicture"), QStringLiteral("#de2828"),
                     QStringLiteral("#333333")));
    EXPECT_EQ(mergeButtons(nullptr, nullptr, fallback), fallback);
    EXPECT_EQ(mergeButtons(nullptr, &preset, fallback).title, QStringLiteral("Theirs"));

    const ContentButton made = makeButton(mergeButtons(&custom, &preset, fallback));
    // makeButton reads the hex colours and looks the icon name up as a picture.
    EXPECT_EQ(made.backgroundColor, QColor(0xde, 0x28, 0x28));
    EXPECT_EQ(made.titleColor, QColor(0x33, 0x33, 0x33));
    EXPECT_TRUE(made.image);
    EXPECT_FALSE(makeButton(fallback).image); // the icon names no picture here
}

TEST_F(ShareableContentMerge, ColoursReadOnlyFromSixCharacters)
{
    struct Case
    {
        const char *text;
        std::optional<QColor> colour;
    };
    // Only six characters are accepted, after surrounding whitespace and a leading '#' are
    // dropped. These are then read as far as they are hex digits, so "12GGGG" gives 0x000012, a
    // blue of 0x12.
    const Case cases[] = {
        {"#de2828", QColor(0xde, 0x28, 0x28)},
        {"  DE2828\n", QColor(0xde, 0x28, 0x28)},
        {"de282", std::nullopt}, // five digits: the palette colour stays
        {"#de28281", std::nullopt}, // seven
        {"#FFF", std::nullopt},
        {"red", std::nullopt},
        {"GGGGGG", QColor(0, 0, 0)}, // read as far as the digits go: none, so black
        {"12GGGG", QColor(0, 0, 0x12)},
    };
    for (const Case &c : cases) {
        const ContentButton made = makeButton(button(QStringLiteral("t"), {}, QString::fromLatin1(c.text)));
        EXPECT_EQ(made.backgroundColor, c.colour) << c.text;
        // The same text used as a background's text colour: an unread one leaves white there,
        // while the button's background colour stays empty.
        const std::optional<ShareableContentBackground> background
            = makeBackground(RawBackground {{}, {}, QString::fromLatin1(c.text), {}, {}});
        EXPECT_EQ(background->textColor, c.colour.value_or(QColor(Qt::white))) << c.text;
    }
}

TEST_F(ShareableContentMerge, BackgroundFlagsNeedAPictureName)
{
    // No raw background gives no background at all.
    EXPECT_FALSE(makeBackground(std::nullopt));

    const std::optional<ShareableContentBackground> noName
        = makeBackground(RawBackground {std::nullopt, true, QStringLiteral("#333333"), false, true});
    ASSERT_TRUE(noName);
    EXPECT_FALSE(noName->image());
    EXPECT_FALSE(noName->isOverlayBorderNeeded);
    EXPECT_FALSE(noName->isTextShadowVisible);
    EXPECT_FALSE(noName->isScrimNeeded);
    EXPECT_EQ(noName->textColor, QColor(0x33, 0x33, 0x33));

    // A name whose picture is missing still keeps the flags.
    const std::optional<ShareableContentBackground> missing
        = makeBackground(RawBackground {QStringLiteral("NoSuchPicture"), true, std::nullopt, false, true});
    EXPECT_FALSE(missing->image());
    EXPECT_EQ(missing->isOverlayBorderNeeded, true);
    EXPECT_EQ(missing->isTextShadowVisible, false);
    EXPECT_EQ(missing->isScrimNeeded, true);
    EXPECT_EQ(missing->textColor, QColor(Qt::white));

    // Every flag and colour field may be empty when the picture is found.
    EXPECT_TRUE(makeBackground(RawBackground {QStringLiteral("HasPicture"), {}, {}, {}, {}})->image());
}

// The loaded groups name dozens of full-canvas backgrounds: building them draws none, asking draws one.
TEST_F(ShareableContentMerge, ABackgroundIsDrawnOnlyWhenItsPictureIsAskedFor)
{
    QStringList drawn;
    // This lookup records each name asked for and gives a picture for any name, so the list shows
    // exactly when drawing happens.
    ThemeImages::setLookupForTesting([&drawn](const QString &name) -> std::optional<platform::Image> {
        drawn << name;
        return platform::Image(QImage(2, 2, QImage::Format_ARGB32_Premultiplied));
    });
    const auto background = makeBackground(RawBackground {QStringLiteral("Backdrop"), {}, {}, {}, {}});
    EXPECT_TRUE(drawn.isEmpty());
    EXPECT_TRUE(background->image());
    // The first call to image() asks the lookup once, for the background's own name.
    EXPECT_EQ(drawn, QStringList {QStringLiteral("Backdrop")});
}

TEST_F(ShareableContentMerge, PopupsTakeTheCustomTitleAndThePresetsRest)
{
    // The fields in order are title, text, background and text colour.
    const RawPopup preset {QStringLiteral("Theirs"), QStringLiteral("Text"),
                           RawBackground {QStringLiteral("Bg"), {}, {}, {}, true}, QStringLiteral("#ffffff")};
    const RawPopup custom {QStringLiteral("Mine"), {}, {}, {}};
    EXPECT_EQ(mergePopups(&custom, &preset),
              (RawPopup {QStringLiteral("Mine"), preset.text, preset.background, preset.textColor}));
    // One side alone comes back unchanged, and neither side gives no popup.
    EXPECT_EQ(mergePopups(nullptr, &preset), preset);
    EXPECT_EQ(mergePopups(&custom, nullptr), custom);
    EXPECT_EQ(mergePopups(nullptr, nullptr), std::nullopt);
}

TEST_F(ShareableContentMerge, ParticleStylesAndItemDefaults)
{
    struct Case
    {
        std::optional<QString> styleID;
        ParticleStyleID expected;
    };
    // Style names match in any case, and an unknown or missing name falls back to likes.
    for (const Case &c : {Case {QStringLiteral("CONFETTI"), ParticleStyleID::confetti},
                          Case {QStringLiteral("Snow"), ParticleStyleID::snow},
                          Case {QStringLiteral("fireworks"), ParticleStyleID::likes},
                          Case {std::nullopt, ParticleStyleID::likes}}) {
        EXPECT_EQ(makeParticleLayerStyle(RawParticleLayerStyle {c.styleID, {}, {}}).styleID, c.expected);
    }
    const ParticleLayerStyle coloured = makeParticleLayerStyle(RawParticleLayerStyle {
        QStringLiteral("confetti"), QStringLiteral("Dot"),
        QStringList {QStringLiteral("#aadd77"), QStringLiteral("red"), QStringLiteral(" 41ac30 ")}});
    // Entries that are not six hex digits are dropped and the rest keep their order, so two of the
    // three remain.
    EXPECT_EQ(coloured.colors, (QList<QColor> {QColor(0xaa, 0xdd, 0x77), QColor(0x41, 0xac, 0x30)}));
    // When every entry is dropped the list is empty, which differs from having no list at all, as
    // the next line checks.
    EXPECT_EQ(
        makeParticleLayerStyle(RawParticleLayerStyle {{}, {}, QStringList {QStringLiteral("red")}}).colors,
        QList<QColor>());
    EXPECT_FALSE(makeParticleLayerStyle(RawParticleLayerStyle {}).colors);

    // With neither side, the numbers are zero and there is no background; the third argument alone
    // sets isVideo.
    const ShareableContentItemVariant bare = makeItemVariant(nullptr, nullptr, true);
    EXPECT_EQ(bare.textFontSize, 0);
    EXPECT_EQ(bare.textPosition, QPointF(0, 0));
    EXPECT_EQ(bare.textMaxWidth, 0);
    EXPECT_FALSE(bare.background);
    EXPECT_TRUE(bare.isVideo);

    WordCloudRawItem presetItem;
    presetItem.name = QStringLiteral("preset");
    presetItem.soundtrack = QStringLiteral("Tune");
    presetItem.particleLayerStyle = RawParticleLayerStyle {QStringLiteral("snow"), {}, {}};
    presetItem.photo = WordCloudRawItemVariant {};
    presetItem.photo->textFontSize = 100;
    presetItem.photo->background = RawBackground {QStringLiteral("HasPicture"), {}, {}, {}, {}};
    WordCloudRawItem customItem;
    customItem.photo = WordCloudRawItemVariant {};
    customItem.photo->textFontSize = 60;
    customItem.particleLayerStyle = RawParticleLayerStyle {QStringLiteral("confetti"), {}, {}};
    // The merge works at several depths. Name and soundtrack come from the preset because the
    // custom item has none, and the statistics name is not borrowed. The font falls back to a
    // fixed default, and the particle style is taken whole from the custom side. Within the photo,
    // the custom font size wins while the background comes from the preset.
    const ShareableContentItem item = makeItem(customItem, &presetItem);
    EXPECT_EQ(item.name, QStringLiteral("preset"));
    EXPECT_EQ(item.statsName, std::nullopt);
    EXPECT_EQ(item.mediaTextFont, QStringLiteral("HelveticaNeue-CondensedBold"));
    EXPECT_EQ(item.soundtrack, QStringLiteral("Tune"));
    EXPECT_EQ(item.particleLayerStyle->styleID, ParticleStyleID::confetti); // whole, from one side
    EXPECT_EQ(item.photo.textFontSize, 60);
    EXPECT_TRUE(item.photo.background && item.photo.background->image());
    // With no fields on either side, the name is empty.
    EXPECT_EQ(makeItem(WordCloudRawItem {}, nullptr).name, QString());
}

} // namespace
} // namespace velmorant
