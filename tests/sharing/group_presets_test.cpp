/*
 * Checks the preset tables: the number of presets, lookups by name, the resource names built for
 * backgrounds, soundtracks, button icons and particle styles, and the records made from a preset
 * name. Texts come from a scoped localization with only two English entries, so the record tests
 * also show what a preset gets when its text key has no entry.
 */
#include "sharing/themes/group_presets.h"
#include "sharing/themes/shareable_content.h"
#include "support/scoped_localization.h"

#include <gtest/gtest.h>

namespace velmorant {
namespace {

using namespace group_presets;

class GroupPresets : public ::testing::Test
{
protected:
    // Only Halloween's title and HugDay's button are translated; every other key has no text,
    // which the records of standard and hugDay rely on.
    test::ScopedLocalization texts {{QStringLiteral("en")},
                                    {{QStringLiteral("en"),
                                      QStringLiteral("Velmorant"),
                                      {{"ShareableContent.Title.Halloween", "Halloween"},
                                       {"ShareableContent.Button.HugDay", "Hug your fans"}}}}};
};

TEST_F(GroupPresets, NamesAndLookups)
{
    // 46 presets, of which 44 are seasonal candidates, the first being newYear and the last USA.
    ASSERT_EQ(allCases().size(), 46);
    EXPECT_EQ(seasonalPresetCandidates().size(), 44);
    EXPECT_EQ(seasonalPresetCandidates().first(), GroupPreset::newYear);
    EXPECT_EQ(seasonalPresetCandidates().last(), GroupPreset::USA);
    EXPECT_EQ(info(GroupPreset::endOfTheMonth).name, QStringLiteral("EndOfTheMonth"));
    EXPECT_EQ(info(GroupPreset::USA).name, QStringLiteral("USA"));
    // USA is a preset without dates.
    EXPECT_FALSE(info(GroupPreset::USA).dates);
    // The lookup ignores case ("HALLOWEEN", "usa") but not surrounding space: "Halloween " matches
    // nothing.
    EXPECT_EQ(presetNamed(QStringLiteral("HALLOWEEN")), GroupPreset::halloween);
    EXPECT_EQ(presetNamed(QStringLiteral("usa")), GroupPreset::USA);
    EXPECT_EQ(presetNamed(QStringLiteral("Halloween ")), std::nullopt);
    // The image name is "ShareableContentBg" plus the preset's name; passing true for the second
    // argument selects the name with "Video" appended.
    EXPECT_EQ(rawBackground(BackgroundPreset::LEDBlueViolet, false).image,
              QStringLiteral("ShareableContentBgLEDBlueViolet"));
    EXPECT_EQ(rawBackground(BackgroundPreset::newYear, true).image,
              QStringLiteral("ShareableContentBgNewYearVideo"));
    // catPrints carries a colour and two flags; colorBlue, at 202, has nothing but its image name.
    EXPECT_EQ(rawBackground(BackgroundPreset::catPrints, false),
              (RawBackground {QStringLiteral("ShareableContentBgCatPrints"), std::nullopt,
                              QStringLiteral("#333333"), false, true}));
    EXPECT_EQ(rawBackground(BackgroundPreset::grass, false).isOverlayBorderNeeded, true);
    EXPECT_EQ(rawBackground(BackgroundPreset::colorBlue, false),
              (RawBackground {QStringLiteral("ShareableContentBgColorBlue"), {}, {}, {}, {}}));
    EXPECT_EQ(resourceName(SoundtrackPreset::standard), QStringLiteral("ShareableContent"));
    EXPECT_EQ(resourceName(SoundtrackPreset::christmas), QStringLiteral("ShareableContentChristmas"));
    EXPECT_EQ(imageName(ButtonIcon::USA), QStringLiteral("ShareableContentButtonUSA"));
    EXPECT_EQ(imageName(ButtonIcon::zodIzevodVariant),
              QStringLiteral("ShareableContentButtonZodIzevodVariant"));
    // The confettiUSA style lists three colours.
    EXPECT_EQ(rawStyle(ParticleLayerStylePreset::confettiUSA).colors->size(), 3);
}

TEST_F(GroupPresets, RecordsOfPresets)
{
    // No name and an unknown name both give no record.
    EXPECT_FALSE(makeGroupRecord(std::nullopt));
    EXPECT_FALSE(makeGroupRecord(QStringLiteral("noSuchPreset")));

    // The record lookup ignores case too, and the record's name is the preset's own spelling,
    // "Halloween".
    const std::optional<PresetGroupRecord> halloween = makeGroupRecord(QStringLiteral("HALLOWEEN"));
    ASSERT_TRUE(halloween);
    EXPECT_EQ(halloween->name, QStringLiteral("Halloween"));
    EXPECT_EQ(halloween->photoBackground->image, QStringLiteral("ShareableContentBgHalloween"));
    EXPECT_EQ(halloween->videoBackground->image, QStringLiteral("ShareableContentBgHalloweenVideo"));
    EXPECT_EQ(
        halloween->particleLayerStyle,
        (RawParticleLayerStyle {QStringLiteral("likes"), QStringLiteral("ShareableContentParticleBat"), {}}));
    EXPECT_EQ(halloween->soundtrack, QStringLiteral("ShareableContentHalloween"));
    EXPECT_EQ(halloween->button,
              (RawButton {QStringLiteral("Halloween"), QStringLiteral("ShareableContentButtonHalloween"),
                          QStringLiteral("#ff7518"), QStringLiteral("#000000")}));
    EXPECT_EQ(halloween->mediaTextFont, QStringLiteral("Snell Roundhand"));
    // mediaText is absent because its key has no text; the popup's text at 234 is absent for the
    // same reason.
    EXPECT_FALSE(halloween->mediaText); // no text for its key
    ASSERT_TRUE(halloween->popup);
    EXPECT_EQ(halloween->popup->title, QStringLiteral("Halloween"));
    // The popup reuses the photo background.
    EXPECT_EQ(halloween->popup->background, halloween->photoBackground);
    EXPECT_FALSE(halloween->popup->text);

    const std::optional<PresetGroupRecord> standard = makeGroupRecord(QStringLiteral("standard"));
    ASSERT_TRUE(standard);
    // The standard preset has neither popup nor button, yet its title is an empty string rather
    // than absent.
    EXPECT_FALSE(standard->popup);
    EXPECT_FALSE(standard->button);
    EXPECT_EQ(standard->title, QString()); // present, though its key has no text
    EXPECT_EQ(standard->photoBackground->image, QStringLiteral("ShareableContentBgColorBlue"));

    // Without a title text the button takes its own key's text; the popup keeps the empty title.
    const std::optional<PresetGroupRecord> hug = makeGroupRecord(QStringLiteral("hugDay"));
    // The button title falls back to "Hug your fans", the only translated key this preset has.
    EXPECT_EQ(hug->button->title, QStringLiteral("Hug your fans"));
    EXPECT_EQ(hug->button->backgroundColor, QStringLiteral("#2b98d9"));
    // hugDay uses the same plain blue background as standard.
    EXPECT_EQ(hug->photoBackground->image, QStringLiteral("ShareableContentBgColorBlue"));
    EXPECT_EQ(hug->popup->title, QString());
}

} // namespace
} // namespace velmorant
