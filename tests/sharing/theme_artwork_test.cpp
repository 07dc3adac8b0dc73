/*
 * Checks the built-in theme artwork and layouts against the resources and the renderer. The first
 * test collects every picture name that the preset tables, default buttons and group records form,
 * and resolves each through ThemeImages. Other tests require backgrounds to be opaque and exactly
 * canvas-sized, shape silhouettes to match their template grids cell by cell, and the bundled
 * collage plist to tile the unit square. The ThemedWordCloud tests render seeded word clouds over
 * each theme. Several tests also save a gallery shot through writeGalleryShot, and the fixture
 * clears WordCloud's layout cache before and after each test so a cached layout cannot carry from
 * one test into the next.
 */
#include "sharing/themes/group_presets.h"
#include "sharing/themes/shareable_content.h"
#include "sharing/themes/theme_images.h"
#include "sharing/themes/word_cloud_groups.h"
#include "sharing/wordcloud/word_cloud.h"
#include "support/gallery.h"
#include "word_cloud_fixtures.h"

#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QRegularExpression>
#include <QSet>
#include <QWidget>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

using namespace velmorant;
using namespace velmorant::test;

namespace {

// The item presets whose shapes and default items are checked. The loop over them uses this fixed
// list rather than a range of enum values.
constexpr WordCloudItemPreset kItemPresets[]
    = {WordCloudItemPreset::heart, WordCloudItemPreset::full, WordCloudItemPreset::cloud};

// Skips absent names and names already listed, so each picture is looked up once.
void addName(QStringList &names, const std::optional<QString> &name)
{
    if (name && !names.contains(*name))
        names << *name;
}

void addBackground(QStringList &names, const std::optional<RawBackground> &background)
{
    if (background)
        addName(names, background->image);
}

/// Every picture name the built-in tables form: the background, particle, button and item presets, the
/// content kinds' default buttons and the group record of every group preset.
QStringList builtInPictureNames()
{
    QStringList names;
    // The enum loops run from 0 through the named last case, so a preset placed after it would not
    // be checked.
    for (int b = 0; b <= int(BackgroundPreset::wall); ++b) {
        for (const bool video : {false, true})
            addName(names, group_presets::rawBackground(BackgroundPreset(b), video).image);
    }
    for (int p = 0; p <= int(ParticleLayerStylePreset::snow); ++p)
        addName(names, group_presets::rawStyle(ParticleLayerStylePreset(p)).image);
    // Button presets are built with an empty title, since only their icon names matter here.
    for (int b = 0; b <= int(ButtonStylePreset::USA); ++b)
        addName(names, group_presets::rawButton(ButtonStylePreset(b), QString()).icon);
    for (int i = 0; i <= int(ButtonIcon::USA); ++i)
        addName(names, imageName(ButtonIcon(i)));
    for (int k = 0; k <= int(ContentKind::wordCloud); ++k)
        addName(names, shareable_content::makeDefaultRawButton(QString(), ContentKind(k)).icon);
    for (const WordCloudItemPreset preset : kItemPresets) {
        addName(names, word_cloud::shapeImageName(preset));
        // A preset's default raw item may carry a particle style whose picture must also exist.
        const WordCloudRawItem item = word_cloud::defaultRawItem(word_cloud::rawValue(preset));
        if (item.particleLayerStyle)
            addName(names, item.particleLayerStyle->image);
    }
    for (const GroupPreset preset : group_presets::allCases()) {
        const auto record = group_presets::makeGroupRecord(group_presets::rawValue(preset));
        // Presets with no group record add nothing.
        if (!record)
            continue;
        addBackground(names, record->photoBackground);
        addBackground(names, record->videoBackground);
        if (record->particleLayerStyle)
            addName(names, record->particleLayerStyle->image);
        if (record->button)
            addName(names, record->button->icon);
        if (record->popup)
            addBackground(names, record->popup->background);
    }
    return names;
}

// An unknown name yields a null QImage, which the callers treat as a missing picture.
QImage themeBitmap(const QString &name)
{
    const auto image = ThemeImages::imageNamed(name);
    return image ? image->bitmap() : QImage();
}

} // namespace

TEST(ThemeArtwork, EveryPictureTheBuiltInThemesNameIsInTheResources)
{
    const QStringList names = builtInPictureNames();
    ASSERT_FALSE(names.isEmpty());
    QStringList missing;
    for (const QString &name : names) {
        const QImage bitmap = themeBitmap(name);
        if (bitmap.isNull() || bitmap.width() < 1 || bitmap.height() < 1)
            missing << name;
    }
    EXPECT_TRUE(missing.isEmpty()) << missing.join(", ").toStdString();
}

TEST(ThemeArtwork, BackgroundsFillTheirCanvasWithoutHoles)
{
    // A sheet of every photo background for the gallery.
    QWidget sheet;
    // The grid and its labels are parented to sheet, so they are destroyed with it.
    auto *thumbnails = new QGridLayout(&sheet);
    thumbnails->setSpacing(4);
    for (int b = 0; b <= int(BackgroundPreset::wall); ++b) {
        for (const bool video : {false, true}) {
            const QString name = *group_presets::rawBackground(BackgroundPreset(b), video).image;
            const QImage bitmap = themeBitmap(name);
            ASSERT_FALSE(bitmap.isNull()) << name.toStdString();
            if (!video) {
                auto *cell = new QLabel(&sheet);
                cell->setPixmap(QPixmap::fromImage(bitmap.scaledToWidth(150, Qt::SmoothTransformation)));
                // Thumbnails run eight to a row: preset 10 lands in row 1, column 2.
                thumbnails->addWidget(cell, b / 8, b % 8);
            }
            // Drawn one to one, not stretched: the picture is made for the canvas of its variant.
            EXPECT_EQ(QSizeF(bitmap.size()), WordCloud::canvasSize(video)) << name.toStdString();
            // w and h are the last pixel indices, so the sample points stay inside the bitmap.
            const int w = bitmap.width() - 1, h = bitmap.height() - 1;
            // The four corners, the centre and two interior points must all be fully opaque.
            for (const QPoint p :
                 {QPoint(0, 0), QPoint(w, 0), QPoint(0, h), QPoint(w, h), QPoint(w / 2, h / 2),
                  QPoint(w / 3, h / 5), QPoint(w * 4 / 5, h * 2 / 3)}) {
                EXPECT_EQ(qAlpha(bitmap.pixel(p)), 255)
                    << name.toStdString() << " at " << p.x() << "," << p.y();
            }
        }
    }
    // The sheet is sized to its grid before it is captured.
    sheet.adjustSize();
    EXPECT_FALSE(writeGalleryShot(sheet, QStringLiteral("theme_backgrounds")).isEmpty());
}

TEST(ThemeArtwork, ShapeSilhouettesCoverTheirTemplatesUsableCellsEvenly)
{
    for (const WordCloudItemPreset preset : {WordCloudItemPreset::heart, WordCloudItemPreset::cloud}) {
        const QString name = *word_cloud::shapeImageName(preset);
        // Converted to non-premultiplied ARGB32 before qAlpha samples it.
        const QImage bitmap = themeBitmap(name).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(bitmap.isNull()) << name.toStdString();
        // The shape is stretched over the canvas and the grid over the canvas less its 20-point margins.
        const QSizeF canvas = WordCloud::canvasSize(false);
        ASSERT_EQ(QSizeF(bitmap.size()), canvas);
        const TemplateGrid grid(word_cloud::grid(preset));
        // Cell size over the canvas less two 20-point margins: a 1200-wide canvas with a 20-column
        // grid gives (1200 - 40) / 20 = 58.
        const double cw = (canvas.width() - 40) / grid.columns(), ch = (canvas.height() - 40) / grid.rows();
        const auto alphaAt = [&](int row, int column) {
            // Samples the centre of a cell: column 0 of that grid is read at x = 20 + 0.5 × 58 =
            // 49.
            return qAlpha(bitmap.pixel(int(20 + (column + 0.5) * cw), int(20 + (row + 0.5) * ch)));
        };
        // True if the cell or any of its eight neighbours inside the grid is usable. A blocked
        // cell next to a usable one may hold the outline's edge, so only blocked cells away from
        // all usable ones must be transparent.
        const auto nearUsable = [&](int row, int column) {
            for (int r = row - 1; r <= row + 1; ++r) {
                for (int c = column - 1; c <= column + 1; ++c) {
                    if (r >= 0 && c >= 0 && r < grid.rows() && c < grid.columns() && grid.isUsable(r, c))
                        return true;
                }
            }
            return false;
        };
        // Collects the distinct alphas seen at usable cells.
        QSet<int> insideAlphas;
        for (int r = 0; r < grid.rows(); ++r) {
            for (int c = 0; c < grid.columns(); ++c) {
                if (grid.isUsable(r, c)) {
                    EXPECT_GT(alphaAt(r, c), 0) << name.toStdString() << " row " << r << " column " << c;
                    insideAlphas << alphaAt(r, c);
                } else if (!nearUsable(r, c)) {
                    EXPECT_EQ(alphaAt(r, c), 0) << name.toStdString() << " row " << r << " column " << c;
                }
            }
        }
        // One alpha inside: overlapping parts of the outline are not inked twice.
        EXPECT_EQ(insideAlphas.size(), 1) << name.toStdString();
    }
}

namespace {

// Holds the parsed tiles in step with their source texts, which are kept for failure messages.
struct CollageTemplate
{
    QList<QRectF> tiles;
    QStringList texts;
};

// Parses text of the form "{{x, y}, {w, h}}": "{{0, 0.5}, {1, 0.5}}" becomes the lower half of the
// unit square. Text that does not match yields a null QRectF, which the test then reports as
// empty.
QRectF rectFromText(const QString &text)
{
    static const QRegularExpression form(
        QStringLiteral(R"(^\{\{(-?[0-9.]+), (-?[0-9.]+)\}, \{(-?[0-9.]+), (-?[0-9.]+)\}\}$)"));
    const auto match = form.match(text);
    if (!match.hasMatch())
        return {};
    return {match.captured(1).toDouble(), match.captured(2).toDouble(), match.captured(3).toDouble(),
            match.captured(4).toDouble()};
}

/// Reads the root array of dictionaries and, of each, the texts of its "elements" array.
QList<CollageTemplate> readCollageTemplates(const QString &path, QString *error)
{
    QFile file(path);
    // error must point to a QString; it is written on every failure path.
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot open ") + path;
        return {};
    }
    QXmlStreamReader xml(&file);
    // The first element must be plist and its first child an array, or nothing is read.
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("plist") || !xml.readNextStartElement()
        || xml.name() != QLatin1String("array")) {
        *error = QStringLiteral("the root is not a plist array");
        return {};
    }
    QList<CollageTemplate> templates;
    // Each child of the root array must be a dictionary, and any other element stops the whole
    // read.
    while (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("dict")) {
            *error = QStringLiteral("a template is not a dictionary");
            return {};
        }
        CollageTemplate layout;
        QString key;
        // A key's text is remembered until the next key, and an array is read only when that key
        // is "elements". Every other value is skipped.
        while (xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("key")) {
                key = xml.readElementText();
            } else if (xml.name() == QLatin1String("array") && key == QLatin1String("elements")) {
                while (xml.readNextStartElement()) {
                    layout.texts << xml.readElementText();
                    layout.tiles << rectFromText(layout.texts.last());
                }
            } else {
                xml.skipCurrentElement();
            }
        }
        templates << layout;
    }
    // An XML error is reported after the loop, along with whatever templates were read before it.
    if (xml.hasError())
        *error = xml.errorString();
    return templates;
}

} // namespace

TEST(CollageTemplates, TheBundledFileHoldsTilingTemplatesOfOneToSixTiles)
{
    QString error;
    // The file is read from the Qt resource system.
    const QList<CollageTemplate> templates
        = readCollageTemplates(QStringLiteral(":/collages/Collages.plist"), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    // At least eight templates are required.
    EXPECT_GE(templates.size(), 8);
    QSet<int> tileCounts;
    for (int t = 0; t < templates.size(); ++t) {
        const CollageTemplate &layout = templates[t];
        tileCounts << int(layout.tiles.size());
        EXPECT_GE(layout.tiles.size(), 1) << "template " << t;
        EXPECT_LE(layout.tiles.size(), 6) << "template " << t;
        double area = 0;
        for (int i = 0; i < layout.tiles.size(); ++i) {
            const QRectF tile = layout.tiles[i];
            EXPECT_FALSE(tile.isEmpty()) << "template " << t << ": " << layout.texts[i].toStdString();
            // The unit square is widened by 1e-9 so a tile whose edge rounds just past 0 or 1
            // still counts as inside.
            EXPECT_TRUE(QRectF(0, 0, 1, 1).adjusted(-1e-9, -1e-9, 1e-9, 1e-9).contains(tile))
                << "template " << t << ": " << layout.texts[i].toStdString();
            area += tile.width() * tile.height();
            // Each tile is compared with every earlier tile, so every pair is checked exactly
            // once.
            for (int k = 0; k < i; ++k) {
                const QRectF overlap = tile.intersected(layout.tiles[k]);
                EXPECT_LT(overlap.width() * overlap.height(), 1e-9)
                    << "template " << t << ": tiles " << k << " and " << i << " overlap";
            }
        }
        // Tiles that neither overlap nor leave the square, and add up to its area, cover it whole.
        EXPECT_NEAR(area, 1.0, 1e-5) << "template " << t;
    }
    // Every tile count from one to six must appear in at least one template.
    EXPECT_EQ(tileCounts, (QSet<int> {1, 2, 3, 4, 5, 6}));
}

namespace {

class ThemedWordCloud : public ::testing::Test
{
protected:
    void SetUp() override { WordCloud::clearLayoutCache(); }
    void TearDown() override { WordCloud::clearLayoutCache(); }
};

// Scales the picture to 600 wide and saves it as a gallery shot through a fixed-size label.
void writePictureShot(const QImage &picture, const QString &name)
{
    QLabel label;
    const QPixmap pixmap = QPixmap::fromImage(picture.scaledToWidth(600, Qt::SmoothTransformation));
    label.setPixmap(pixmap);
    label.setFixedSize(pixmap.size());
    EXPECT_FALSE(writeGalleryShot(label, name).isEmpty()) << name.toStdString();
}

} // namespace

TEST_F(ThemedWordCloud, EachThemeDrawsItsWordsOnItsOwnBackground)
{
    // The seasonal candidates, with endOfTheMonth checked first.
    QList<GroupPreset> presets = group_presets::seasonalPresetCandidates();
    presets.prepend(GroupPreset::endOfTheMonth);
    for (const GroupPreset preset : presets) {
        const auto group = word_cloud::groupForPreset(preset);
        ASSERT_TRUE(group && !group->items.isEmpty());
        // The built group holds the pictures themselves, not only their names.
        ASSERT_TRUE(group->button);
        EXPECT_TRUE(group->button->image) << group->name.toStdString();
        const WordCloudItem &item = group->items.first();
        ASSERT_TRUE(item.video.background && item.video.background->image()) << group->name.toStdString();
        ASSERT_TRUE(item.photo.background && item.photo.background->image()) << group->name.toStdString();
        const QImage background = item.photo.background->image()->bitmap();

        // Fixed seeds make the layout the same on every run. Both random sources are seeded alike.
        SeededRandom random(7);
        Rand48 generator(7);
        // The false argument selects the photo variant, which matches the background read above.
        WordCloud cloud(*group, item, false, fanWords(40, 7), QStringList(), random, generator);
        const auto [picture, count] = cloud.render();
        ASSERT_TRUE(picture) << group->name.toStdString();
        // All 40 words must be placed.
        EXPECT_EQ(count, 40) << group->name.toStdString();
        // Inside the margin no word or shape is drawn: the picture shows its background there, not black.
        const QImage drawn = picture->bitmap();
        // Each point sits 4 pixels in from a 1200-pixel canvas's edges, inside the 20-point
        // margin.
        for (const QPoint p : {QPoint(4, 4), QPoint(1195, 4), QPoint(4, 1195)})
            EXPECT_EQ(drawn.pixel(p), background.pixel(p)) << group->name.toStdString();
        writePictureShot(drawn, QStringLiteral("theme_word_cloud_") + group_presets::rawValue(preset));
    }
}

TEST_F(ThemedWordCloud, TemplateShapesShadeTheirUsableCellsBetweenTheWords)
{
    // Only the standard preset's items are rendered here, in both variants.
    const auto group = word_cloud::groupForPreset(GroupPreset::standard);
    ASSERT_TRUE(group);
    for (const WordCloudItem &item : group->items) {
        for (const bool video : {false, true}) {
            SeededRandom random(3);
            Rand48 generator(3);
            WordCloud cloud(*group, item, video, fanWords(40, 3), QStringList(), random, generator);
            const auto [picture, count] = cloud.render();
            ASSERT_TRUE(picture);
            writePictureShot(picture->bitmap(),
                             QStringLiteral("theme_standard_") + item.name
                                 + (video ? QStringLiteral("_video") : QString()));
            const WordCloudItemVariant &variant = video ? item.video : item.photo;
            // Variants lacking a shape or a background have nothing to compare and are skipped
            // after their shot is saved.
            if (!variant.backgroundShape || !variant.background)
                continue;
            ASSERT_TRUE(variant.background->image()) << item.name.toStdString();
            // Where no word lies, a usable cell shows the background darkened by the shape.
            const QImage drawn = picture->bitmap();
            const QImage background = variant.background->image()->bitmap();
            const TemplateGrid grid(variant.cells);
            const QSizeF canvas = WordCloud::canvasSize(video);
            // The same cell geometry as the silhouette test: the grid is stretched over the canvas
            // less its 20-point margins.
            const double cw = (canvas.width() - 40) / grid.columns(),
                         ch = (canvas.height() - 40) / grid.rows();
            int sampled = 0;
            for (int r = 0; r < grid.rows(); ++r) {
                for (int c = 0; c < grid.columns(); ++c) {
                    const QPointF centre(20 + (c + 0.5) * cw, 20 + (r + 0.5) * ch);
                    // A word's box is grown by 4 on every side, so cells whose centre lies just
                    // beside a word are left out as well.
                    const bool underWord
                        = std::any_of(cloud.words.cbegin(), cloud.words.cend(), [&](const auto &w) {
                              return w->box().adjusted(-4, -4, 4, 4).contains(centre);
                          });
                    if (!grid.isUsable(r, c) || underWord)
                        continue;
                    ++sampled;
                    const QPoint p = centre.toPoint();
                    // qGray compares brightness, so a darker pixel has the lower value.
                    EXPECT_LT(qGray(drawn.pixel(p)), qGray(background.pixel(p)))
                        << item.name.toStdString() << " row " << r << " column " << c;
                }
            }
            // More than ten cells must be sampled, or the check above would pass on almost
            // nothing.
            EXPECT_GT(sampled, 10) << item.name.toStdString();
        }
    }
}
