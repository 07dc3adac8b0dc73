#pragma once

#include "theme_raw_records.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace velmorant {

// The built-in themes: the standard theme, the end-of-the-month theme and the seasonal themes, with the
// background, particle, soundtrack and button presets their rows refer to.

/// In declaration order; the automatic choice takes the first preset that applies.
enum class GroupPreset {
    standard,
    endOfTheMonth,
    newYear,
    hugDay,
    valentinesDay,
    loveYourPetDay,
    hinamatsuri,
    womensDay,
    popcornDay,
    whiteDay,
    saintPatricksDay,
    spring,
    easter,
    goldenWeek,
    greeneryDay,
    childrensDay,
    dayOfFamilies,
    biodiversityDay,
    pride,
    bestFriendsDay,
    summer,
    independenceDay,
    chocolateDay,
    emojiDay,
    marineDay,
    olympics,
    friendshipDay,
    catDay,
    youthDay,
    photoDay,
    dogDay,
    videoGamesDay,
    autumn,
    coffeeDay,
    animalDay,
    dayOfGirls,
    foodDay,
    halloween,
    kindnessDay,
    mensDay,
    helloDay,
    thanksgivingDay,
    computerSecurityDay,
    humanRightsDay,
    christmas,
    USA
};

enum class BackgroundPreset {
    colorLightBlue,
    colorBlue,
    colorLightGreen,
    colorDarkGreen,
    colorOrange,
    colorRed,
    colorPink,
    colorViolet,
    newYear,
    heartsRed,
    heartsPink,
    womensDay,
    popcorn,
    fourLeafClovers,
    greenField,
    easter,
    rainbow,
    shoreline,
    watermelon,
    summer,
    chocolate,
    emoji,
    olympics,
    catPrints,
    dogSymbols,
    autumn,
    coffee,
    animals,
    food,
    mensSymbols,
    halloween,
    LEDBlueViolet,
    christmas,
    USA,
    bubbles,
    grass,
    party,
    kimono,
    wall
};

enum class ParticleLayerStylePreset {
    likes,
    balloons,
    bat,
    confetti,
    confettiGreen,
    confettiPink,
    confettiUSA,
    snow
};

enum class SoundtrackPreset { standard, christmas, halloween };

enum class ButtonStylePreset {
    blue,
    brown,
    darkPink,
    green,
    irishGreen,
    lightBlue,
    red,
    softGreen,
    yellow,
    yellowPink,
    white,
    christmas,
    halloween,
    USA
};

/// One row of the preset table.
struct GroupPresetInfo
{
    /// The display name: the raw value with its first letter upper-cased.
    QString name;
    /// "dd/MM" for a yearly date, "dd/MM/yyyy" for one year.
    std::optional<QStringList> dates;
    std::optional<int> daysBefore;
    std::optional<int> daysAfter;
    /// Two-letter region codes; the preset applies only there.
    std::optional<QStringList> countries;
    std::optional<QString> statsName;
    std::optional<QStringList> hashtags;
    std::optional<BackgroundPreset> background;
    std::optional<QString> mediaTextFont;
    std::optional<ParticleLayerStylePreset> particleLayerStyle;
    std::optional<SoundtrackPreset> soundtrack;
    std::optional<ButtonStylePreset> button;
};

/// The group record made from a preset, from which the word-cloud group of the preset is built.
struct PresetGroupRecord
{
    QString name;
    std::optional<QString> title;
    std::optional<QString> statsName;
    std::optional<QStringList> hashtags;
    std::optional<QString> mediaText;
    std::optional<QString> mediaTextFont;
    std::optional<RawBackground> photoBackground;
    std::optional<RawBackground> videoBackground;
    std::optional<RawParticleLayerStyle> particleLayerStyle;
    std::optional<QString> soundtrack;
    std::optional<RawButton> button;
    std::optional<RawPopup> popup;
};

namespace group_presets {

const QList<GroupPreset> &allCases();
QString rawValue(GroupPreset preset);
/// Compared without regard to letter case in declaration order, then exactly; none for no match.
std::optional<GroupPreset> presetNamed(const QString &name);
const GroupPresetInfo &info(GroupPreset preset);
/// Every preset but standard and endOfTheMonth, in declaration order.
QList<GroupPreset> seasonalPresetCandidates();
/// None when the name is absent or names no preset. Texts come from the localization table.
std::optional<PresetGroupRecord> makeGroupRecord(const std::optional<QString> &name);

QString rawValue(BackgroundPreset preset);
RawBackground rawBackground(BackgroundPreset preset, bool isVideo);
QString rawValue(ParticleLayerStylePreset preset);
RawParticleLayerStyle rawStyle(ParticleLayerStylePreset preset);
QString rawValue(SoundtrackPreset preset);
QString resourceName(SoundtrackPreset preset);
QString rawValue(ButtonStylePreset preset);
RawButton rawButton(ButtonStylePreset preset, const QString &title);

} // namespace group_presets

} // namespace velmorant
