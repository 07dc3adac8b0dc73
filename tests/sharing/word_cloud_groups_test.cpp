/*
 * Tests that word-cloud groups are built from JSON in two steps: decodeWordCloudRawGroup parses
 * the text, then word_cloud::makeGroup expands the decoded group with its preset. Before each
 * test, the fixture swaps the theme image lookup so only one background name has a picture. It
 * also installs an English text table, which supplies the titles, button and popup texts the tests
 * compare against. The tests cover how a preset becomes its items and templates, how custom items
 * replace the preset's own, how template grids count usable cells, and which mixes of name, preset
 * and items yield no group.
 */
#include "sharing/themes/theme_images.h"
#include "sharing/themes/theme_json_decoder.h"
#include "sharing/themes/word_cloud_groups.h"
#include "support/scoped_localization.h"

#include <gtest/gtest.h>

namespace velmorant {
namespace {

using test::ScopedLocalization;

class WordCloudGroups : public ::testing::Test
{
protected:
    // The stub runs before each test, and TearDown installs an empty function so the stub applies
    // only inside this suite.
    void SetUp() override
    {
        // Only the violet background has a picture: the others keep their names and go without one.
        ThemeImages::setLookupForTesting([](const QString &name) -> std::optional<platform::Image> {
            // The comparison is against a UTF-16 literal. Only this name gets a 4 x 4 image, which
            // is why the heart's background has an image() and the cloud's blue background does
            // not.
            if (name == u"ShareableContentBgColorViolet")
                return platform::Image(QImage(4, 4, QImage::Format_ARGB32_Premultiplied));
            return std::nullopt;
        });
    }
    void TearDown() override { ThemeImages::setLookupForTesting({}); }

    // If decoding fails, the calling test fails through EXPECT_TRUE. So the tests that expect no
    // group need the decoder to succeed and makeGroup to return nullopt.
    static std::optional<WordCloudGroup> fromJson(const char *json)
    {
        const GroupDecoding decoding = decodeWordCloudRawGroup(QByteArray(json));
        EXPECT_TRUE(decoding.group) << decoding.error.toStdString();
        // The decoded preset is passed to makeGroup separately from the decoded group it came
        // from.
        return decoding.group ? word_cloud::makeGroup(*decoding.group, decoding.group->preset) : std::nullopt;
    }

    // Every title, button text and popup text asserted below comes from this "en" table, looked up
    // by these keys.
    ScopedLocalization texts {{QStringLiteral("en")},
                              {{QStringLiteral("en"),
                                QStringLiteral("Velmorant"),
                                {{"ShareableContent.Title.WordCloud", "Make your word cloud"},
                                 {"ShareableContent.Title.Standard", "Classic"},
                                 {"ShareableContent.Title.Halloween", "Spooky fans"},
                                 {"ShareableContent.MediaText.Halloween", "Boo!"},
                                 {"WordCloud.PopupText", "A new theme is here"}}}}};
};

// The three spellings show that preset matching ignores case, and the group name comes out as
// "Standard" whatever the spelling.
TEST_F(WordCloudGroups, StandardPresetGivesItsThreeTemplates)
{
    for (const char *json :
         {R"({"preset":"Standard"})", R"({"preset":"standard"})", R"({"preset":"STANDARD"})"}) {
        const std::optional<WordCloudGroup> group = fromJson(json);
        ASSERT_TRUE(group) << json;
        EXPECT_EQ(group->name, QStringLiteral("Standard"));
        EXPECT_EQ(group->preset, GroupPreset::standard);
        EXPECT_EQ(group->title, QStringLiteral("Classic"));
        EXPECT_FALSE(group->rawPopup);
        ASSERT_TRUE(group->button);
        EXPECT_EQ(group->button->title, QStringLiteral("Make your word cloud"));
        EXPECT_EQ(group->button->iconName, QStringLiteral("ShareableContentButtonWordCloud"));
        EXPECT_FALSE(group->button->backgroundColor); // the palette's primary colour
        // The order is fixed: heart, full, cloud.
        ASSERT_EQ(group->items.size(), 3);

        const WordCloudItem &heart = group->items.at(0);
        const WordCloudItem &full = group->items.at(1);
        const WordCloudItem &cloud = group->items.at(2);
        EXPECT_EQ(heart.name, QStringLiteral("Heart"));
        EXPECT_EQ(full.name, QStringLiteral("Full"));
        EXPECT_EQ(cloud.name, QStringLiteral("Cloud"));
        EXPECT_EQ(cloud.statsName, QStringLiteral("Cloud"));

        EXPECT_EQ(heart.photo.cells, word_cloud::grid(WordCloudItemPreset::heart));
        EXPECT_EQ(heart.photo.backgroundShape, QStringLiteral("WordCloudShapeHeart"));
        EXPECT_EQ(heart.photo.textFontSize, 100);
        EXPECT_EQ(heart.photo.textPosition, QPointF(0, 0));
        EXPECT_EQ(heart.photo.textMaxWidth, 480);
        EXPECT_FALSE(heart.photo.isVideo);
        // The video variant shares its photo's cells and shape. It differs only in its narrower
        // text width and in being a video.
        EXPECT_EQ(heart.video.cells, heart.photo.cells);
        EXPECT_EQ(heart.video.backgroundShape, heart.photo.backgroundShape);
        EXPECT_EQ(heart.video.textMaxWidth, 300);
        EXPECT_TRUE(heart.video.isVideo);

        // Backgrounds are given on photos only. The heart's violet name resolves through the stub,
        // while the cloud keeps its blue name without an image. Full has no background at all.
        ASSERT_TRUE(heart.photo.background);
        EXPECT_EQ(heart.photo.background->imageName, QStringLiteral("ShareableContentBgColorViolet"));
        EXPECT_TRUE(heart.photo.background->image());
        ASSERT_TRUE(cloud.photo.background);
        EXPECT_EQ(cloud.photo.background->imageName, QStringLiteral("ShareableContentBgColorBlue"));
        EXPECT_FALSE(cloud.photo.background->image()); // named, but there is no such picture
        EXPECT_FALSE(full.photo.background);
        for (const WordCloudItem &item : group->items)
            EXPECT_FALSE(item.video.background) << item.name.toStdString();

        // An empty grid leaves the whole canvas usable, and there is no shape drawn behind it.
        EXPECT_TRUE(full.photo.cells.isEmpty());
        EXPECT_FALSE(full.photo.backgroundShape);
        EXPECT_EQ(cloud.photo.cells, word_cloud::grid(WordCloudItemPreset::cloud));
        EXPECT_EQ(cloud.photo.backgroundShape, QStringLiteral("WordCloudShapeCloud"));
        ASSERT_TRUE(heart.particleLayerStyle);
        EXPECT_EQ(heart.particleLayerStyle->image, QStringLiteral("ZodIzevodParticleLike"));
        EXPECT_EQ(heart.soundtrack, QStringLiteral("ZodIzevod"));
    }
}

// In a grid row, '█' marks a usable cell and a space marks a blocked one. isUsable takes a row and
// then a column.
TEST_F(WordCloudGroups, TemplateGridsHaveTheirUsableCells)
{
    const TemplateGrid heart(word_cloud::grid(WordCloudItemPreset::heart));
    const TemplateGrid cloud(word_cloud::grid(WordCloudItemPreset::cloud));
    EXPECT_EQ(heart.rows(), 20);
    EXPECT_EQ(heart.columns(), 20);
    EXPECT_EQ(heart.usableCount(), 189);
    EXPECT_EQ(cloud.usableCount(), 181);
    // The heart's row 9 reaches one cell further right than row 10.
    EXPECT_TRUE(heart.isUsable(9, 18));
    EXPECT_FALSE(heart.isUsable(10, 18));
    EXPECT_TRUE(heart.isUsable(2, 4));
    EXPECT_FALSE(heart.isUsable(2, 6));
    // Row 20 is past the end of a 20-row grid. It answers false rather than failing.
    EXPECT_FALSE(heart.isUsable(20, 0));
    EXPECT_TRUE(TemplateGrid(word_cloud::grid(WordCloudItemPreset::full)).isEmpty());
    // A ragged row reads its missing cells as blocked.
    const TemplateGrid ragged({QStringLiteral("███"), QStringLiteral("█")});
    // The two rows hold 3 and 1 usable cells, which gives 4.
    EXPECT_EQ(ragged.usableCount(), 4);
    EXPECT_FALSE(ragged.isUsable(1, 2));
}

// A seasonal preset keeps its own name and hashtag. Its single item borrows the heart template, so
// its statistics name is "Heart". Unlike the standard preset, its button sets explicit colours.
TEST_F(WordCloudGroups, SeasonalPresetGivesOneHeartItemInItsTheme)
{
    const std::optional<WordCloudGroup> group = fromJson(R"({"preset":"HALLOWEEN"})");
    ASSERT_TRUE(group);
    EXPECT_EQ(group->preset, GroupPreset::halloween);
    EXPECT_EQ(group->name, QStringLiteral("Halloween"));
    EXPECT_EQ(group->statsName, QStringLiteral("Halloween"));
    EXPECT_EQ(group->hashtags, QStringList {QStringLiteral("#Halloween")});
    ASSERT_EQ(group->items.size(), 1);
    const WordCloudItem &item = group->items.first();
    EXPECT_EQ(item.name, QStringLiteral("Halloween"));
    EXPECT_EQ(item.statsName, QStringLiteral("Heart"));
    EXPECT_EQ(item.photo.cells, word_cloud::grid(WordCloudItemPreset::heart));
    // For this preset, the photo and video backgrounds name different images.
    EXPECT_EQ(item.photo.background->imageName, QStringLiteral("ShareableContentBgHalloween"));
    EXPECT_EQ(item.video.background->imageName, QStringLiteral("ShareableContentBgHalloweenVideo"));
    ASSERT_TRUE(item.particleLayerStyle);
    EXPECT_EQ(item.particleLayerStyle->styleID, ParticleStyleID::likes);
    EXPECT_EQ(item.particleLayerStyle->image, QStringLiteral("ShareableContentParticleBat"));
    EXPECT_EQ(item.soundtrack, QStringLiteral("ShareableContentHalloween"));
    EXPECT_EQ(item.mediaText, QStringLiteral("Boo!"));
    EXPECT_EQ(item.mediaTextFont, QStringLiteral("Snell Roundhand"));
    ASSERT_TRUE(group->button);
    EXPECT_EQ(group->button->title, QStringLiteral("Spooky fans"));
    EXPECT_EQ(group->button->backgroundColor, QColor(0xff, 0x75, 0x18));
    EXPECT_EQ(group->button->titleColor, QColor(0, 0, 0));
    EXPECT_EQ(group->button->iconName, QStringLiteral("ShareableContentButtonHalloween"));
    ASSERT_TRUE(group->rawPopup);
    EXPECT_EQ(group->rawPopup->title, QStringLiteral("Boo!")); // the media text before the title
    EXPECT_EQ(group->rawPopup->text, QStringLiteral("A new theme is here"));
    EXPECT_EQ(group->rawPopup->background->image, QStringLiteral("ShareableContentBgHalloween"));
}

// Each case lists its JSON, the item names expected in order, and each item's expected photo grid.
TEST_F(WordCloudGroups, CustomItemsReplaceThePresetsAndTakeTheirTemplates)
{
    struct Case
    {
        const char *json;
        QStringList names;
        QList<QStringList> photoGrids;
    };
    const QStringList heart = word_cloud::grid(WordCloudItemPreset::heart);
    const QStringList cloud = word_cloud::grid(WordCloudItemPreset::cloud);
    // An item's name is the preset string exactly as written ("cloud", "HEART"), unlike the
    // group's name. An explicit empty cells list overrides the template's grid. An item with
    // neither a name nor a preset gets a null QString.
    const Case cases[] = {
        {R"({"preset":"standard","items":[{"preset":"cloud"}]})", {QStringLiteral("cloud")}, {cloud}},
        {R"({"preset":"standard","items":[]})",
         {QStringLiteral("Heart"), QStringLiteral("Full"), QStringLiteral("Cloud")},
         {heart, {}, cloud}},
        {R"({"name":"mine","items":[{"preset":"HEART"}]})", {QStringLiteral("HEART")}, {heart}},
        {R"({"name":"mine","items":[{"preset":"Cloud","photo":{"cells":[]}}]})",
         {QStringLiteral("Cloud")},
         {{}}},
        // No template and no cells of its own: the whole canvas is usable.
        {R"({"name":"mine","items":[{"preset":"star","name":"s"}]})", {QStringLiteral("s")}, {{}}},
        {R"({"name":"mine","items":[{"photo":{"cells":["█ "]}}]})", {QString()}, {{QStringLiteral("█ ")}}},
    };
    for (const Case &c : cases) {
        const std::optional<WordCloudGroup> group = fromJson(c.json);
        ASSERT_TRUE(group) << c.json;
        ASSERT_EQ(group->items.size(), c.names.size()) << c.json;
        for (qsizetype i = 0; i < c.names.size(); ++i) {
            EXPECT_EQ(group->items.at(i).name, c.names.at(i)) << c.json;
            EXPECT_EQ(group->items.at(i).photo.cells, c.photoGrids.at(i)) << c.json;
        }
    }

    // An unknown item preset supplies no shape and no statistics name, but the default sizes still
    // apply.
    const std::optional<WordCloudGroup> unknown = fromJson(R"({"name":"mine","items":[{"preset":"star"}]})");
    const WordCloudItem &star = unknown->items.first();
    EXPECT_FALSE(star.photo.backgroundShape);
    EXPECT_EQ(star.statsName, std::nullopt); // no template statistics name and no name of its own
    EXPECT_EQ(star.photo.textFontSize, 100); // the sizes still come from the item defaults

    // The template lookup ignores case. The group, however, has a name and no preset, so its
    // preset stays nullopt.
    const std::optional<WordCloudGroup> capitals
        = fromJson(R"({"name":"mine","items":[{"preset":"HEART"}]})");
    const WordCloudItem &heartItem = capitals->items.first();
    EXPECT_EQ(heartItem.statsName, QStringLiteral("Heart"));
    EXPECT_EQ(heartItem.photo.backgroundShape, QStringLiteral("WordCloudShapeHeart"));
    EXPECT_EQ(heartItem.photo.textMaxWidth, 480);
    EXPECT_EQ(heartItem.particleLayerStyle->image, QStringLiteral("ZodIzevodParticleLike"));
    EXPECT_EQ(capitals->preset, std::nullopt);
}

// A group is rejected when it lacks a name, and also when it has no items and no known preset. An
// unknown preset is rejected even with a name. A named group with a known seasonal preset is
// accepted.
TEST_F(WordCloudGroups, AGroupNeedsANameAndItemsOnOneSide)
{
    EXPECT_FALSE(fromJson(R"({"items":[{"preset":"heart"}]})"));
    EXPECT_FALSE(fromJson(R"({"name":"mine"})"));
    EXPECT_FALSE(fromJson(R"({"name":"mine","items":[]})"));
    EXPECT_FALSE(fromJson(R"({"name":"mine","preset":"noSuchPreset"})"));
    EXPECT_TRUE(fromJson(R"({"name":"mine","preset":"spring"})"));
    // groupForPreset builds a group straight from the enum, with no JSON involved.
    EXPECT_TRUE(word_cloud::groupForPreset(GroupPreset::USA));
}

} // namespace
} // namespace velmorant
