/*
 * Tests word cloud rendering. The fixture clears the static layout cache, installs a plain white
 * 200x200 branding icon and loads the standard group preset, whose three items act as the template
 * variants. Each test builds a cloud through make(), which reseeds both random sources from one
 * seed, so a given seed replays the same layout. The cache outlives any single cloud, so it is
 * cleared before and after every test and between loop rounds that reuse the same cells.
 */
#include "sharing/wordcloud/word_cloud.h"
#include "word_cloud_fixtures.h"

#include <gtest/gtest.h>

using namespace velmorant;
using namespace velmorant::test;

namespace {

class WordCloudRender : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The layout cache is static and shared by every WordCloud, so a layout left by an earlier
        // test would be replayed here instead of a fresh one.
        WordCloud::clearLayoutCache();
        // The factory gives the footer a fixed white icon at scale 1 and a fixed name, so its size
        // no longer varies with whatever branding would be loaded otherwise.
        ShareableContent::setBrandingForTesting([] {
            QImage icon(200, 200, QImage::Format_ARGB32_Premultiplied);
            icon.fill(Qt::white);
            return ShareableContent::Branding {QStringLiteral("Velmorant Pro"), platform::Image(icon, 1)};
        });
        const auto standard = WordCloud::groupForPreset(GroupPreset::standard);
        ASSERT_TRUE(standard);
        group = *standard;
        ASSERT_EQ(group.items.size(), 3); // heart, full, cloud
    }
    void TearDown() override
    {
        WordCloud::clearLayoutCache();
        // Passing nullptr drops the factory set in SetUp so later tests do not see the test
        // branding.
        ShareableContent::setBrandingForTesting(nullptr);
    }

    // WordCloud receives both random sources by reference, so the fixture owns them in members
    // that outlive the returned cloud; both start from the same seed, which makes a layout
    // repeatable per seed.
    std::unique_ptr<WordCloud> make(const WordCloudItem &item, bool isVideo, WordList words, quint64 seed)
    {
        m_random = std::make_unique<SeededRandom>(seed);
        m_generator = std::make_unique<Rand48>(seed);
        return std::make_unique<WordCloud>(group, item, isVideo, std::move(words), QStringList(), *m_random,
                                           *m_generator);
    }

    // A copy of the standard preset; tests may copy an item out of it and change its cells or text
    // position.
    WordCloudGroup group;
    std::unique_ptr<SeededRandom> m_random;
    std::unique_ptr<Rand48> m_generator;
};

} // namespace

TEST_F(WordCloudRender, RendersThePictureWithTheWordsKeptOutOfTheFooter)
{
    // Runs once for the photo canvas and once for the video canvas, which canvasSize gives
    // different sizes.
    for (const bool video : {false, true}) {
        const WordList given = fanWords(64, 11);
        auto cloud = make(group.items[0], video, given, 11);
        const QSizeF canvas = WordCloud::canvasSize(video);
        ASSERT_EQ(cloud->size, canvas);
        EXPECT_EQ(cloud->footerPadding, 20);
        const auto footer = cloud->footer();
        ASSERT_TRUE(footer);
        // The reserved area widens the footer 20 points to the left, matching footerPadding; with
        // the footer's left edge at 1000, for example, any glyph reaching past 980 counts as
        // overlap.
        const QRectF reserved = footer->rect.adjusted(-20, 0, 0, 0);
        const auto [picture, count] = cloud->render();
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->bitmap().size(), canvas.toSize());
        // The count that render returns must equal the number of words left on the cloud, and at
        // least one must fit.
        EXPECT_EQ(count, cloud->words.size());
        EXPECT_GT(count, 0);
        for (const auto &w : cloud->words) {
            EXPECT_TRUE(given.contains(w));
            // Overlap is checked glyph by glyph rather than on the word's whole box.
            for (const QRectF &g : WordCloudLayout::glyphRects(*w))
                EXPECT_FALSE(rectsIntersect(g, reserved)) << w->text.toStdString();
        }
        // Both rounds use the same item and therefore the same cache key; without this the video
        // round would reuse the photo layout.
        WordCloud::clearLayoutCache();
    }
}

TEST_F(WordCloudRender, TheCacheGivesTheFirstLayoutForTheSameCellsUntilCleared)
{
    const WordCloudItem &heart = group.items[0];
    auto first = make(heart, false, fanWords(40, 1), 1);
    const auto [picture1, count1] = first->render();
    ASSERT_TRUE(picture1);
    const WordList placed = first->words;
    // The cache key is the item's cells joined with commas.
    ASSERT_TRUE(WordCloud::layoutCache().contains(heart.photo.cells.join(QLatin1Char(','))));

    // Other words, same cells: the first layout again, as copies.
    auto second = make(heart, false, fanWords(20, 2), 2);
    const auto [picture2, count2] = second->render();
    ASSERT_EQ(count2, count1);
    for (qsizetype i = 0; i < placed.size(); ++i) {
        // Pointers differ while text, centre and colour match, so the cache hands out copies and
        // never the first cloud's own elements.
        EXPECT_NE(second->words[i], placed[i]);
        EXPECT_EQ(second->words[i]->text, placed[i]->text);
        EXPECT_EQ(second->words[i]->boundsCenter, placed[i]->boundsCenter);
        EXPECT_EQ(second->words[i]->color, placed[i]->color);
    }

    // Variants without cells share the empty key.
    const WordCloudItem &full = group.items[1];
    ASSERT_TRUE(full.photo.cells.isEmpty());
    auto third = make(full, false, fanWords(10, 3), 3);
    third->render();
    // An item with no cells is stored under the empty key, shared by every such variant.
    EXPECT_TRUE(WordCloud::layoutCache().contains(QString()));

    WordCloud::clearLayoutCache();
    auto fourth = make(heart, false, fanWords(20, 2), 2);
    const auto [picture4, count4] = fourth->render();
    // Once the cache is cleared the layout is built from the 20 given words, so no more than 20
    // can be placed.
    EXPECT_LE(count4, 20);
    // A different first word shows the earlier cached layout was not reused.
    EXPECT_NE(fourth->words.first()->text, placed.first()->text);
}

TEST_F(WordCloudRender, NoWordsGiveNoPictureAndABlockedTemplateAPictureWithoutWords)
{
    auto empty = make(group.items[0], false, {}, 1);
    const auto [none, zero] = empty->render();
    EXPECT_FALSE(none);
    EXPECT_EQ(zero, 0);

    WordCloudItem blocked = group.items[0];
    // Twenty rows of twenty spaces, which the test expects to leave no container area at all.
    blocked.photo.cells = QStringList(20, QString(20, QLatin1Char(' ')));
    auto cloud = make(blocked, false, fanWords(64, 4), 4);
    EXPECT_LE(cloud->containerArea(), 0);
    const auto [picture, count] = cloud->render();
    // Unlike an empty word list, a template with no room still yields a picture, only with no
    // words on it.
    EXPECT_TRUE(picture);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(cloud->words.isEmpty());
}

TEST_F(WordCloudRender, MediaTextKeepsFortyPointsFromTheEdges)
{
    WordCloudItem item = group.items[0];
    item.photo.textPosition = QPointF(0, 0);
    auto cloud = make(item, false, fanWords(5, 1), 1);
    // With the text position at (0,0) the 300x100 box lands 40 from the left and at 1200-40-100 =
    // 1060 from the top; at (600,600) it is centred there, giving 450,550.
    EXPECT_EQ(cloud->mediaTextRect(QSizeF(300, 100)), QRectF(40, 1200 - 40 - 100, 300, 100));
    cloud->itemVariant.textPosition = QPointF(600, 600);
    EXPECT_EQ(cloud->mediaTextRect(QSizeF(300, 100)), QRectF(450, 550, 300, 100));
    // Wider than the canvas less 80: the right-hand bound wins.
    EXPECT_EQ(cloud->mediaTextRect(QSizeF(1150, 100)).left(), 1200 - 40 - 1150);
}
