/*
 * Maps each theme preset to its settings and turns a preset name into the group record that the
 * sharing screens use. Each enum here is tied to a name array by position: the enum value is the
 * index, so rawValue reads the array and caseNamed turns a matched index back into the enum.
 * makeTable builds one GroupPresetInfo per preset from the Row list, and info caches that table on
 * first use. makeGroupRecord reads the info, looks up localized texts by the preset's capitalized
 * name, and converts the background, particle, soundtrack and button presets into their raw forms
 * through the functions at the end.
 */
#include "group_presets.h"

#include "core/utils/localized_string.h"
#include "shareable_content.h"

#include <array>

namespace velmorant::group_presets {

namespace {

using B = BackgroundPreset;
using P = ParticleLayerStylePreset;
using S = SoundtrackPreset;
using Btn = ButtonStylePreset;

// The position of each name is its GroupPreset value: standard is 0, halloween is 37, USA is 45.
// Inserting or reordering a name shifts every later preset unless the enum and the Row list change
// the same way.
constexpr std::array<const char *, 46> kGroupPresetNames {"standard",
                                                          "endOfTheMonth",
                                                          "newYear",
                                                          "hugDay",
                                                          "valentinesDay",
                                                          "loveYourPetDay",
                                                          "hinamatsuri",
                                                          "womensDay",
                                                          "popcornDay",
                                                          "whiteDay",
                                                          "saintPatricksDay",
                                                          "spring",
                                                          "easter",
                                                          "goldenWeek",
                                                          "greeneryDay",
                                                          "childrensDay",
                                                          "dayOfFamilies",
                                                          "biodiversityDay",
                                                          "pride",
                                                          "bestFriendsDay",
                                                          "summer",
                                                          "independenceDay",
                                                          "chocolateDay",
                                                          "emojiDay",
                                                          "marineDay",
                                                          "olympics",
                                                          "friendshipDay",
                                                          "catDay",
                                                          "youthDay",
                                                          "photoDay",
                                                          "dogDay",
                                                          "videoGamesDay",
                                                          "autumn",
                                                          "coffeeDay",
                                                          "animalDay",
                                                          "dayOfGirls",
                                                          "foodDay",
                                                          "halloween",
                                                          "kindnessDay",
                                                          "mensDay",
                                                          "helloDay",
                                                          "thanksgivingDay",
                                                          "computerSecurityDay",
                                                          "humanRightsDay",
                                                          "christmas",
                                                          "USA"};

// Indexed by BackgroundPreset value. The names also build image resource names in rawBackground,
// so renaming one changes which image is loaded.
constexpr std::array<const char *, 39> kBackgroundNames {"colorLightBlue",
                                                         "colorBlue",
                                                         "colorLightGreen",
                                                         "colorDarkGreen",
                                                         "colorOrange",
                                                         "colorRed",
                                                         "colorPink",
                                                         "colorViolet",
                                                         "newYear",
                                                         "heartsRed",
                                                         "heartsPink",
                                                         "womensDay",
                                                         "popcorn",
                                                         "fourLeafClovers",
                                                         "greenField",
                                                         "easter",
                                                         "rainbow",
                                                         "shoreline",
                                                         "watermelon",
                                                         "summer",
                                                         "chocolate",
                                                         "emoji",
                                                         "olympics",
                                                         "catPrints",
                                                         "dogSymbols",
                                                         "autumn",
                                                         "coffee",
                                                         "animals",
                                                         "food",
                                                         "mensSymbols",
                                                         "halloween",
                                                         "LEDBlueViolet",
                                                         "christmas",
                                                         "USA",
                                                         "bubbles",
                                                         "grass",
                                                         "party",
                                                         "kimono",
                                                         "wall"};

// Indexed by ParticleLayerStylePreset value; only rawValue reads it, while rawStyle decides the
// actual style ids.
constexpr std::array<const char *, 8> kParticleNames {
    "likes", "balloons", "bat", "confetti", "confettiGreen", "confettiPink", "confettiUSA", "snow"};

// Indexed by SoundtrackPreset value; resourceName appends these names to the resource prefix.
constexpr std::array<const char *, 3> kSoundtrackNames {"standard", "christmas", "halloween"};

// Indexed by ButtonStylePreset value, in the same order as the cases of rawButton.
constexpr std::array<const char *, 14> kButtonNames {
    "blue",      "brown",  "darkPink",   "green", "irishGreen", "lightBlue", "red",
    "softGreen", "yellow", "yellowPink", "white", "christmas",  "halloween", "USA"};

// Font family given as mediaTextFont to the newYear, valentinesDay, easter, halloween and
// christmas presets.
const QString kSnell = QStringLiteral("Snell Roundhand");

// Reads each literal as UTF-8, which the Japanese hashtags and the flag emoji in the USA row need;
// the ASCII-only name arrays use fromLatin1 instead.
QStringList list(std::initializer_list<const char *> texts)
{
    QStringList result;
    for (const char *text : texts)
        result.append(QString::fromUtf8(text));
    return result;
}

// Rows are built by aggregate initialization, so each brace list in makeTable must keep this
// member order. Swapping daysBefore and daysAfter, or two fields of the same type, would compile
// and silently change the dates.
struct Row
{
    std::optional<QStringList> dates;
    std::optional<int> daysBefore;
    std::optional<int> daysAfter;
    // Null only in the standard row, which is all defaults; then info.statsName stays unset.
    const char *statsName = nullptr;
    std::optional<QStringList> countries;
    std::optional<QStringList> hashtags;
    std::optional<B> background;
    std::optional<P> particles;
    std::optional<S> soundtrack;
    std::optional<Btn> button;
    std::optional<QString> font;
};

// Named empty values so that positional rows read clearly: none for a missing list, no for a
// missing day count.
const std::optional<QStringList> none;
const std::optional<int> no;

// Builds the table once; it is reached only through the static inside info.
QList<GroupPresetInfo> makeTable()
{
    // Shared country filters for the Japan-only and US-only presets.
    const auto JP = list({"JP"});
    const auto US = list({"US"});
    // One row per preset, in declaration order.
    const QList<Row> rows {
        /* standard */ {},
        // "28/02" in every year, leap years included: a leap year's end of the month opens a day early.
        /* endOfTheMonth */
        {list({"31/01", "28/02", "31/03", "30/04", "31/05", "30/06", "31/07", "31/08", "30/09", "31/10",
               "30/11", "31/12"}),
         1,
         no,
         "End Of The Month",
         none,
         list({"#EndOfTheMonth"}),
         B::LEDBlueViolet,
         {},
         {},
         Btn::darkPink,
         {}},
        /* newYear */
        {list({"01/01", "31/12"}),
         2,
         7,
         "New Year",
         none,
         list({"#NewYear"}),
         B::newYear,
         P::confetti,
         {},
         Btn::red,
         kSnell},
        /* hugDay */
        {list({"21/01"}), no, no, "Hug Day", none, list({"#HugDay"}), {}, {}, {}, Btn::lightBlue, {}},
        /* valentinesDay */
        {list({"14/02"}),
         5,
         no,
         "Valentine's Day",
         none,
         list({"#ValentinesDay"}),
         B::heartsRed,
         P::balloons,
         {},
         Btn::red,
         kSnell},
        /* loveYourPetDay */
        {list({"20/02"}),
         no,
         no,
         "Love Your Pet Day",
         none,
         list({"#LoveYourPetDay"}),
         B::dogSymbols,
         {},
         {},
         Btn::brown,
         {}},
        /* hinamatsuri */
        {list({"03/03"}),
         no,
         no,
         "Hinamatsuri",
         JP,
         list({"#ひな祭り"}),
         B::kimono,
         {},
         {},
         Btn::darkPink,
         {}},
        /* womensDay */
        {list({"08/03"}),
         no,
         no,
         "Women's Day",
         none,
         list({"#WomensDay"}),
         B::womensDay,
         P::confetti,
         {},
         Btn::darkPink,
         {}},
        // Two dates in 2026 and none in 2027, as the table has always had them.
        /* popcornDay */
        {list({"09/03/2023", "14/03/2024", "13/03/2025", "12/03/2026", "11/03/2026"}),
         no,
         no,
         "Popcorn Day",
         none,
         list({"#PopcornLoversDay"}),
         B::popcorn,
         {},
         {},
         Btn::yellow,
         {}},
        /* whiteDay */
        {list({"14/03"}), no, no, "White Day", JP, list({"#ホワイトデー"}), {}, {}, {}, Btn::lightBlue, {}},
        /* saintPatricksDay */
        {list({"17/03"}),
         no,
         no,
         "Saint Patrick's Day",
         none,
         list({"#StPatricksDay"}),
         B::fourLeafClovers,
         P::confettiGreen,
         {},
         Btn::irishGreen,
         {}},
        /* spring */
        {list({"20/03"}),
         0,
         7,
         "Spring",
         none,
         list({"#Spring"}),
         B::greenField,
         P::confetti,
         {},
         Btn::softGreen,
         {}},
        /* easter */
        {list({"09/04/2023", "31/03/2024", "20/04/2025", "05/04/2026", "28/03/2027"}),
         3,
         no,
         "Easter",
         none,
         list({"#HappyEaster"}),
         B::easter,
         P::confetti,
         {},
         Btn::softGreen,
         kSnell},
        /* goldenWeek */
        {list({"29/04"}),
         no,
         6,
         "Golden Week",
         JP,
         list({"#ゴールデンウィーク"}),
         B::kimono,
         {},
         {},
         Btn::yellow,
         {}},
        /* greeneryDay */
        {list({"04/05"}),
         0,
         0,
         "Greenery Day",
         JP,
         list({"#みどりの日"}),
         B::grass,
         {},
         {},
         Btn::irishGreen,
         {}},
        /* childrensDay */
        {list({"05/05"}), 0, 0, "Children's Day", JP, list({"#子供の日"}), {}, {}, {}, Btn::lightBlue, {}},
        /* dayOfFamilies */
        {list({"15/05"}),
         no,
         no,
         "Day of Families",
         none,
         list({"#DayofFamilies"}),
         {},
         {},
         {},
         Btn::lightBlue,
         {}},
        /* biodiversityDay */
        {list({"22/05"}),
         no,
         no,
         "Biodiversity Day",
         none,
         list({"#BiodiversityDay"}),
         B::animals,
         {},
         {},
         Btn::green,
         {}},
        /* pride */
        {list({"01/06"}), 0, 29, "Pride", none, list({"#Pride"}), B::rainbow, P::confetti, {}, Btn::red, {}},
        /* bestFriendsDay */
        {list({"08/06"}),
         no,
         no,
         "Best Friends Day",
         none,
         list({"#BestFriendsDay"}),
         {},
         {},
         {},
         Btn::lightBlue,
         {}},
        /* summer */
        {list({"21/06/2023", "20/06/2024", "21/06/2025", "21/06/2026", "21/06/2027"}),
         no,
         56,
         "Summer",
         none,
         list({"#Summer"}),
         B::shoreline,
         {},
         {},
         Btn::blue,
         {}},
        /* independenceDay */
        {list({"04/07"}),
         no,
         no,
         "Independence Day",
         US,
         list({"#4thofJuly"}),
         B::USA,
         P::confettiUSA,
         {},
         Btn::USA,
         {}},
        /* chocolateDay */
        {list({"07/07"}),
         no,
         no,
         "Chocolate Day",
         none,
         list({"#WorldChocolateDay"}),
         B::chocolate,
         {},
         {},
         Btn::brown,
         {}},
        /* emojiDay */
        {list({"17/07"}), no, no, "Emoji Day", none, list({"#EmojiDay"}), B::emoji, {}, {}, Btn::yellow, {}},
        // Listed from 2024 only: the table never had the earlier years.
        /* marineDay */
        {list({"15/07/2024", "21/07/2025", "20/07/2026", "19/07/2027"}),
         no,
         no,
         "Marine Day",
         JP,
         list({"#海の日"}),
         B::colorBlue,
         {},
         {},
         Btn::blue,
         {}},
        // The games of 2024 only.
        /* olympics */
        {list({"26/07/2024"}),
         0,
         16,
         "Olympics",
         none,
         list({"#Olympics", "#Paris2024"}),
         B::olympics,
         P::confetti,
         {},
         Btn::yellow,
         {}},
        /* friendshipDay */
        {list({"30/07"}),
         no,
         no,
         "Friendship Day",
         none,
         list({"#DayOfFriendship"}),
         {},
         {},
         {},
         Btn::lightBlue,
         {}},
        /* catDay */
        {list({"08/08"}),
         no,
         no,
         "Cat Day",
         none,
         list({"#InternationalCatDay"}),
         B::catPrints,
         {},
         {},
         Btn::yellow,
         {}},
        /* youthDay */
        {list({"12/08"}), no, no, "Youth Day", none, list({"#YouthDay"}), {}, {}, {}, Btn::lightBlue, {}},
        /* photoDay */
        {list({"19/08"}), no, no, "Photo Day", none, list({"#WorldPhotoDay"}), {}, {}, {}, Btn::green, {}},
        /* dogDay */
        {list({"26/08"}),
         no,
         no,
         "Dog Day",
         none,
         list({"#InternationalDogDay"}),
         B::dogSymbols,
         {},
         {},
         Btn::brown,
         {}},
        /* videoGamesDay */
        {list({"12/09"}),
         no,
         no,
         "Video Games Day",
         none,
         list({"#VideoGamesDay"}),
         {},
         {},
         {},
         Btn::yellowPink,
         {}},
        /* autumn */
        {list({"23/09/2023", "22/09/2024", "22/09/2025", "23/09/2026", "23/09/2027"}),
         0,
         10,
         "Autumn",
         none,
         list({"#Autumn"}),
         B::autumn,
         P::confetti,
         {},
         Btn::brown,
         {}},
        /* coffeeDay */
        {list({"01/10"}),
         no,
         no,
         "Coffee Day",
         none,
         list({"#InternationalCoffeeDay"}),
         B::coffee,
         {},
         {},
         Btn::brown,
         {}},
        /* animalDay */
        {list({"04/10"}),
         no,
         no,
         "Animal Day",
         none,
         list({"#WorldAnimalDay"}),
         B::animals,
         {},
         {},
         Btn::green,
         {}},
        /* dayOfGirls */
        {list({"11/10"}),
         no,
         no,
         "Day Of Girls",
         none,
         list({"#DayOfTheGirl"}),
         B::womensDay,
         P::confettiPink,
         {},
         Btn::darkPink,
         {}},
        /* foodDay */
        {list({"16/10"}),
         no,
         no,
         "Food Day",
         none,
         list({"#WorldFoodDay"}),
         B::food,
         {},
         {},
         Btn::yellow,
         {}},
        /* halloween */
        {list({"31/10"}), 10, no, "Halloween", none, list({"#Halloween"}), B::halloween, P::bat, S::halloween,
         Btn::halloween, kSnell},
        /* kindnessDay */
        {list({"13/11"}),
         no,
         no,
         "Kindness Day",
         none,
         list({"#WorldKindnessDay"}),
         {},
         {},
         {},
         Btn::lightBlue,
         {}},
        /* mensDay */
        {list({"19/11"}),
         no,
         no,
         "Men's Day",
         none,
         list({"#InternationalMensDay"}),
         B::mensSymbols,
         P::confetti,
         {},
         Btn::lightBlue,
         {}},
        /* helloDay */
        {list({"21/11"}), no, no, "Hello Day", none, list({"#WorldHelloDay"}), {}, {}, {}, Btn::yellow, {}},
        // A fixed date, not the fourth Thursday of November.
        /* thanksgivingDay */
        {list({"25/11"}),
         no,
         no,
         "Thanksgiving Day",
         US,
         list({"#Thanksgiving"}),
         B::USA,
         P::confettiUSA,
         {},
         Btn::USA,
         {}},
        /* computerSecurityDay */
        {list({"30/11"}),
         no,
         no,
         "Computer Security Day",
         none,
         list({"#ComputerSecurityDay"}),
         B::colorViolet,
         {},
         {},
         Btn::darkPink,
         {}},
        /* humanRightsDay */
        {list({"10/12"}),
         no,
         no,
         "Human Rights Day",
         none,
         list({"#HumanRightsDay"}),
         {},
         {},
         {},
         Btn::lightBlue,
         {}},
        /* christmas */
        {list({"25/12"}), 10, 1, "Christmas", none, list({"#MerryChristmas"}), B::christmas, P::snow,
         S::christmas, Btn::christmas, kSnell},
        // No dates: never chosen automatically, only named by a remote group.
        /* USA */ {none, no, no, "USA", none, list({"#USA 🇺🇸"}), B::USA, P::confettiUSA, {}, Btn::USA, {}},
    };
    // Ties the row count to the name count; Q_ASSERT checks this only in debug builds, and a
    // release build with fewer rows would index past the end in info.
    Q_ASSERT(rows.size() == qsizetype(kGroupPresetNames.size()));

    QList<GroupPresetInfo> table;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const Row &row = rows.at(i);
        GroupPresetInfo info;
        // The capitalized name, such as "Halloween" for "halloween", is what makeGroupRecord
        // appends to the localization keys.
        info.name = upperCasedFirstLetter(QString::fromLatin1(kGroupPresetNames.at(std::size_t(i))));
        info.dates = row.dates;
        info.daysBefore = row.daysBefore;
        info.daysAfter = row.daysAfter;
        info.countries = row.countries;
        // A null statsName leaves the optional empty rather than holding an empty string.
        if (row.statsName)
            info.statsName = QString::fromUtf8(row.statsName);
        info.hashtags = row.hashtags;
        info.background = row.background;
        // The Row's font field becomes mediaTextFont; the other fields copy across unchanged.
        info.mediaTextFont = row.font;
        info.particleLayerStyle = row.particles;
        info.soundtrack = row.soundtrack;
        info.button = row.button;
        table.append(info);
    }
    return table;
}

// Returns the enum whose name matches, or nullopt. The first loop ignores case, so both
// "halloween" and the capitalized "Halloween" stored in record names give GroupPreset(37).
template<typename Enum, std::size_t N>
std::optional<Enum> caseNamed(const std::array<const char *, N> &names, const QString &name)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (name.compare(QLatin1String(names.at(i)), Qt::CaseInsensitive) == 0)
            return Enum(i);
    }
    for (std::size_t i = 0; i < N; ++i) {
        if (name == QLatin1String(names.at(i)))
            return Enum(i);
    }
    return std::nullopt;
}

// getLocalizedString is called with the key as given; makeGroupRecord treats an empty result as
// having no text.
QString text(const QString &key)
{
    return getLocalizedString(key);
}

} // namespace

// Built once, with thread-safe static initialization, in name-table order from 0 to 45, so its
// order matches info's table.
const QList<GroupPreset> &allCases()
{
    static const QList<GroupPreset> cases = [] {
        QList<GroupPreset> result;
        for (std::size_t i = 0; i < kGroupPresetNames.size(); ++i)
            result.append(GroupPreset(i));
        return result;
    }();
    return cases;
}

// The enum value indexes the name array directly; a value outside 0 to 45 would fail the array's
// at() check.
QString rawValue(GroupPreset preset)
{
    return QString::fromLatin1(kGroupPresetNames.at(std::size_t(preset)));
}

// Matches against the raw names, with capitalization ignored as explained at caseNamed.
std::optional<GroupPreset> presetNamed(const QString &name)
{
    return caseNamed<GroupPreset>(kGroupPresetNames, name);
}

// The static table is built on the first call and shared after that; the returned reference stays
// valid for the program's life.
const GroupPresetInfo &info(GroupPreset preset)
{
    static const QList<GroupPresetInfo> table = makeTable();
    return table.at(qsizetype(preset));
}

// Every preset except standard and endOfTheMonth, in allCases order.
QList<GroupPreset> seasonalPresetCandidates()
{
    QList<GroupPreset> result = allCases();
    result.removeAll(GroupPreset::standard);
    result.removeAll(GroupPreset::endOfTheMonth);
    return result;
}

// Gives nullopt for a missing name or one that matches no preset; every preset that matches gives
// a record.
std::optional<PresetGroupRecord> makeGroupRecord(const std::optional<QString> &name)
{
    if (!name)
        return std::nullopt;
    const std::optional<GroupPreset> preset = presetNamed(*name);
    if (!preset)
        return std::nullopt;
    const GroupPresetInfo &row = info(*preset);

    PresetGroupRecord record;
    record.name = row.name;
    // The key takes the capitalized name, for example "ShareableContent.Title.Christmas".
    const QString title = text(QStringLiteral("ShareableContent.Title.") + row.name);
    record.title = title;
    record.statsName = row.statsName;
    record.hashtags = row.hashtags;
    record.mediaTextFont = row.mediaTextFont;
    const QString mediaText = text(QStringLiteral("ShareableContent.MediaText.") + row.name);
    // mediaText is left unset when the localized string is empty.
    if (!mediaText.isEmpty())
        record.mediaText = mediaText;
    // Presets without a background, such as hugDay, fall back to colorBlue, so every record gets
    // both a photo and a video background.
    const BackgroundPreset background = row.background.value_or(BackgroundPreset::colorBlue);
    record.photoBackground = rawBackground(background, false);
    record.videoBackground = rawBackground(background, true);
    if (row.particleLayerStyle)
        record.particleLayerStyle = rawStyle(*row.particleLayerStyle);
    if (row.soundtrack)
        record.soundtrack = resourceName(*row.soundtrack);
    // The button is labelled with the title, or with the ShareableContent.Button.<Name> text when
    // the title is empty.
    if (row.button) {
        record.button = rawButton(
            *row.button,
            !title.isEmpty() ? title : text(QStringLiteral("ShareableContent.Button.") + row.name));
    }
    // Every preset but standard gets a pop-up. Its title prefers the media text over the title,
    // and its background is the photo background, so the scrim and shadow flags set by
    // rawBackground decide how group_popup shades the picture and whether the title has a shadow.
    if (*preset != GroupPreset::standard) {
        RawPopup popup;
        popup.title = !mediaText.isEmpty() ? mediaText : title;
        popup.background = record.photoBackground;
        record.popup = popup;
    }
    return record;
}

QString rawValue(BackgroundPreset preset)
{
    return QString::fromLatin1(kBackgroundNames.at(std::size_t(preset)));
}

RawBackground rawBackground(BackgroundPreset preset, bool isVideo)
{
    RawBackground raw;
    // For example, the video background for coffee is "ShareableContentBg", then
    // upperCasedFirstLetter applied to "coffee", then "Video"; the photo background leaves off the
    // suffix.
    raw.image = QStringLiteral("ShareableContentBg") + upperCasedFirstLetter(rawValue(preset))
        + (isVideo ? QStringLiteral("Video") : QString());
    switch (preset) {
    case B::popcorn:
    case B::fourLeafClovers:
    case B::shoreline:
    case B::watermelon:
    case B::summer:
    case B::chocolate:
    case B::emoji:
    case B::olympics:
    case B::dogSymbols:
    case B::coffee:
    case B::food:
    case B::mensSymbols:
    case B::USA:
    case B::grass:
        // Only these fourteen backgrounds ask for the overlay border; all others leave the field
        // unset.
        raw.isOverlayBorderNeeded = true;
        break;
    default:
        break;
    }
    // These two backgrounds get dark text and turn off the text shadow, and content() then leaves
    // titleHasShadow false.
    if (preset == B::catPrints || preset == B::kimono) {
        raw.textColor = QStringLiteral("#333333");
        raw.isTextShadowVisible = false;
    }
    switch (preset) {
    case B::emoji:
    case B::olympics:
    case B::catPrints:
    case B::dogSymbols:
    case B::mensSymbols:
    case B::kimono:
        // Backgrounds with a scrim get a uniform half-black shade in the pop-up instead of the
        // gradient. Their title also has no shadow, because content() requires isScrimNeeded to
        // differ from true.
        raw.isScrimNeeded = true;
        break;
    default:
        break;
    }
    return raw;
}

QString rawValue(ParticleLayerStylePreset preset)
{
    return QString::fromLatin1(kParticleNames.at(std::size_t(preset)));
}

// The styleID chooses the particle behaviour. bat reuses the "likes" style with its own image, and
// the coloured confetti presets reuse "confetti" with a colour list; plain confetti, balloons and
// snow leave colours unset.
RawParticleLayerStyle rawStyle(ParticleLayerStylePreset preset)
{
    RawParticleLayerStyle style;
    switch (preset) {
    case P::likes:
        style.styleID = QStringLiteral("likes");
        style.image = QStringLiteral("ShareableContentParticleLike");
        break;
    case P::balloons:
        style.styleID = QStringLiteral("balloons");
        break;
    case P::bat:
        style.styleID = QStringLiteral("likes");
        style.image = QStringLiteral("ShareableContentParticleBat");
        break;
    case P::confetti:
        style.styleID = QStringLiteral("confetti");
        break;
    case P::confettiGreen:
        style.styleID = QStringLiteral("confetti");
        style.colors = list({"#aadd77", "#41ac30"});
        break;
    case P::confettiPink:
        style.styleID = QStringLiteral("confetti");
        style.colors = list({"#E75480", "#d3416f"});
        break;
    case P::confettiUSA:
        style.styleID = QStringLiteral("confetti");
        style.colors = list({"#3c3b6e", "#ffffff", "#b22234"});
        break;
    case P::snow:
        style.styleID = QStringLiteral("snow");
        break;
    }
    return style;
}

QString rawValue(SoundtrackPreset preset)
{
    return QString::fromLatin1(kSoundtrackNames.at(std::size_t(preset)));
}

// The standard soundtrack is the bare prefix; the others append the capitalized raw name, for
// example the prefix followed by upperCasedFirstLetter("christmas").
QString resourceName(SoundtrackPreset preset)
{
    if (preset == S::standard)
        return QStringLiteral("ShareableContent");
    return QStringLiteral("ShareableContent") + upperCasedFirstLetter(rawValue(preset));
}

QString rawValue(ButtonStylePreset preset)
{
    return QString::fromLatin1(kButtonNames.at(std::size_t(preset)));
}

RawButton rawButton(ButtonStylePreset preset, const QString &title)
{
    RawButton button;
    button.title = title;
    // Sets the background colour and, only when given, the title colour; presets that pass one
    // colour leave titleColor unset.
    const auto set = [&](const char *background, const char *titleColor = nullptr) {
        button.backgroundColor = QString::fromLatin1(background);
        if (titleColor)
            button.titleColor = QString::fromLatin1(titleColor);
    };
    switch (preset) {
    case Btn::blue:
        set("#036eae");
        break;
    case Btn::brown:
        set("#3f000f");
        break;
    case Btn::darkPink:
        set("#d3416f");
        break;
    case Btn::green:
        set("#41ac30");
        break;
    case Btn::irishGreen:
        set("#00902a");
        break;
    case Btn::lightBlue:
        set("#2b98d9");
        break;
    case Btn::red:
        set("#de2828");
        break;
    case Btn::softGreen:
        set("#aadd77", "#333333");
        break;
    case Btn::yellow:
        set("#f8e833", "#333333");
        break;
    case Btn::yellowPink:
        set("#f8e833", "#d3416f");
        break;
    case Btn::white:
        set("#ffffff", "#036eae");
        break;
    case Btn::christmas:
        set("#de2828");
        // Only christmas, halloween and USA carry an icon, each taken from imageName with its
        // ButtonIcon.
        button.icon = imageName(ButtonIcon::gift);
        break;
    case Btn::halloween:
        set("#ff7518", "#000000");
        button.icon = imageName(ButtonIcon::halloween);
        break;
    case Btn::USA:
        set("#ffffff", "#b22234");
        button.icon = imageName(ButtonIcon::USA);
        break;
    }
    return button;
}

} // namespace velmorant::group_presets
