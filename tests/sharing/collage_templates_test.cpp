/*
 * Tests the collage feature in the order data passes through it. property_list::fromXml and
 * readFile turn an XML property list into QVariant maps, lists and scalars, or into an error.
 * rectFromString turns the braced rectangle strings into QRectF values, and collage_templates
 * builds Collage values from the parsed list. collage_geometry places each element's tile inside
 * the margins and fits a collage into a container, and collage_renderer paints tiles and template
 * thumbnails. The geometry and renderer tests take real layouts from the bundled templates, so
 * they rely on that file holding eleven templates in its present order.
 */
#include "sharing/collage/collage.h"
#include "sharing/collage/collage_geometry.h"
#include "sharing/collage/collage_renderer.h"
#include "sharing/collage/property_list.h"
#include "sharing/collage/rect_string.h"
#include "support/gallery.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace velmorant;

namespace {

// Wraps a root value in the XML header, DOCTYPE and plist element, so each case varies only the
// root; plist("") yields a plist element with no value inside.
QByteArray plist(const QByteArray &root)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">"
        + root + "</plist>";
}

QByteArray nested(int depth)
{
    // Builds depth opening array tags followed by depth closing ones, e.g. depth 2 gives
    // <array><array></array></array>, to probe the parser's nesting limit.
    return QByteArray("<array>").repeated(depth) + QByteArray("</array>").repeated(depth);
}

TEST(PropertyList, ReadsTheValueKindsTheTemplatesUse)
{
    // The integer is the smallest 64-bit value, whose magnitude alone does not fit in 64 bits, and
    // the empty string element checks that an empty text still reads as a value.
    const PropertyListResult result = property_list::fromXml(
        plist("<dict><key>elements</key><array><string>{{0, 0}, {1, 1}}</string></array>"
              "<key>count</key><integer>-9223372036854775808</integer><key>ratio</key><real>0.75</real>"
              "<key>on</key><true/><key>off</key><false/><key>empty</key><string></string></dict>"));
    ASSERT_FALSE(result.error) << result.error->toStdString();
    const QVariantMap root = result.value.toMap();
    EXPECT_EQ(root.value("elements").toList(), QVariantList {QStringLiteral("{{0, 0}, {1, 1}}")});
    // Integers must come back as 64-bit signed values, not int or double, so the extreme value
    // survives unchanged.
    EXPECT_EQ(root.value("count").typeId(), QMetaType::LongLong);
    EXPECT_EQ(root.value("count").toLongLong(), std::numeric_limits<qint64>::min());
    EXPECT_EQ(root.value("ratio").toDouble(), 0.75);
    EXPECT_EQ(root.value("on"), QVariant(true));
    EXPECT_EQ(root.value("off"), QVariant(false));
    // An empty string element still yields a string-typed value rather than an invalid one.
    EXPECT_EQ(root.value("empty"), QVariant(QString()));
}

TEST(PropertyList, HostileInputMakesTheWholeFileUnreadable)
{
    struct Case
    {
        const char *name;
        QByteArray xml;
    };
    // Each input must fail as a whole, even where the fault lies deep inside otherwise readable
    // data.
    const QList<Case> cases {
        {"an unknown value element", plist("<array><date>2020-01-01T00:00:00Z</date></array>")},
        {"an unknown element inside a text", plist("<array><string>a<b/>c</string></array>")},
        {"nesting one deeper than allowed", plist(nested(property_list::maximumDepth + 1))},
        {"nesting of ten thousand", plist(nested(10000))},
        {"an integer beyond 64 bits", plist("<array><integer>9223372036854775808</integer></array>")},
        {"a real beyond double", plist("<array><real>1e400</real></array>")},
        {"a real that is no number", plist("<array><real>nan</real></array>")},
        {"a key without a value", plist("<dict><key>elements</key></dict>")},
        {"a value without a key", plist("<dict><string>x</string></dict>")},
        {"two root values", plist("<array/><array/>")},
        {"no plist element", "<array/>"},
        {"an empty plist", plist("")},
        {"broken XML", plist("<array><string>x</array>")},
        {"no XML at all", QByteArray("\x00\xff\xfe garbage", 12)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PropertyListResult result = property_list::fromXml(c.xml);
        // Both checks matter: a result with an error must also carry an invalid value, so no
        // caller can use part of a tree whose reading stopped midway.
        EXPECT_TRUE(result.error);
        EXPECT_FALSE(result.value.isValid());
    }
    // The deepest nesting allowed still reads.
    EXPECT_FALSE(property_list::fromXml(plist(nested(property_list::maximumDepth))).error);
}

TEST(PropertyList, AMissingFileIsAnError)
{
    QTemporaryDir folder;
    // The path names a file in an empty temporary folder; the error text has to name the file so a
    // message points to it.
    const PropertyListResult result = property_list::readFile(folder.filePath("Collages.plist"));
    ASSERT_TRUE(result.error);
    EXPECT_TRUE(result.error->contains("Collages.plist"));
    // collage_templates::read with an explicit path gives an empty list when the file cannot be
    // read.
    EXPECT_TRUE(collage_templates::read(folder.filePath("Collages.plist")).isEmpty());
}

TEST(RectString, ParsesTwoBracedPairsAndGivesTheZeroRectOtherwise)
{
    struct Case
    {
        const char *text;
        QRectF rect;
    };
    // The passing cases show spaces are allowed around every brace, comma and number, along with
    // leading dots, exponents and signs, and that a negative size is kept as given; a wrong shape,
    // an unreadable or out-of-range number, an extra number or trailing text gives the default
    // QRectF, the zero rect.
    const QList<Case> cases {
        {"{{0, 0}, {1, 1}}", QRectF(0, 0, 1, 1)},
        {"{{0.5,0},{0.5,1}}", QRectF(0.5, 0, 0.5, 1)},
        {"  { { .25 , 1e-1 } , { -0.5 , +2 } }  ", QRectF(0.25, 0.1, -0.5, 2)},
        {"", QRectF()},
        {"{{0, 0}, {1}}", QRectF()},
        {"{{0, 0}, {1, 1}", QRectF()},
        {"{{a, 0}, {1, 1}}", QRectF()},
        {"{{0, 0}, {1, 1}} trailing", QRectF()},
        {"{{1e400, 0}, {1, 1}}", QRectF()},
        {"{{0, 0, 0}, {1, 1}}", QRectF()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(rectFromString(QString::fromUtf8(c.text)), c.rect);
    }
    // A long run of digits once stalled the pattern for seconds; such a text is refused before matching.
    const QString padded = QStringLiteral("{{0, 0}, {1, ") + QString(200'000, u'1') + QStringLiteral("}}");
    EXPECT_EQ(rectFromString(padded), QRectF());
    // 230 spaces before the last number still parse to the unit rect, so padding alone does not
    // meet the refusal that the 200,000-digit text meets.
    EXPECT_EQ(rectFromString(QStringLiteral("{{0, 0}, {1, %1}}").arg(QString(230, u' ') + u'1')),
              QRectF(0, 0, 1, 1));
}

TEST(CollageTemplates, TheBundleFileReadsAsElevenTemplatesWithDefaultMargins)
{
    // With no argument, read loads the templates file bundled with the app; its first template is
    // one element covering the whole unit square.
    const QList<Collage> collages = collage_templates::read();
    ASSERT_EQ(collages.size(), 11);
    EXPECT_EQ(collages.first().elements.size(), 1);
    EXPECT_EQ(collages.first().elements.first().frame, QRectF(0, 0, 1, 1));
    for (const Collage &collage : collages) {
        // Only elements is read from the file, so every template keeps the Collage defaults: ratio
        // 1, margins of -1 meaning unset, and no corner radius.
        EXPECT_EQ(collage.ratio, 1.0);
        EXPECT_EQ(collage.margin, -1);
        EXPECT_EQ(collage.elementMargin, -1);
        EXPECT_EQ(collage.cornerRadius, 0);
    }
    // maxElementCount gives the largest element count over all templates, here 6.
    EXPECT_EQ(collage_templates::maxElementCount(collages), 6);
}

TEST(CollageTemplates, OnlyTheElementsKeyIsReadAndBadEntriesKeepTheirPlace)
{
    // The first dict carries a ratio of 2 and an unreadable rectangle; the plain string and the
    // empty dict stand where templates should be.
    const PropertyListResult list = property_list::fromXml(
        plist("<array><dict><key>elements</key><array><string>{{0, 0}, {1, 1}}</string>"
              "<string>not a rectangle</string></array><key>ratio</key><real>2</real></dict>"
              "<string>not a template</string><dict/></array>"));
    ASSERT_FALSE(list.error);
    const QList<Collage> collages = collage_templates::fromPropertyList(list.value);
    // All three entries stay, so positions in the list still match positions in the file; a
    // non-dict or a dict without elements becomes a template with no elements.
    ASSERT_EQ(collages.size(), 3);
    // ratio stays 1 although the dict says 2, because only elements is read.
    EXPECT_EQ(collages[0].ratio, 1.0);
    ASSERT_EQ(collages[0].elements.size(), 2);
    // An unreadable rectangle string becomes the zero rect in its own slot rather than being
    // dropped.
    EXPECT_EQ(collages[0].elements[1].frame, QRectF());
    EXPECT_TRUE(collages[1].elements.isEmpty());
    EXPECT_TRUE(collages[2].elements.isEmpty());
    // A root that is a map rather than a list yields no templates.
    EXPECT_TRUE(collage_templates::fromPropertyList(QVariantMap()).isEmpty());
}

TEST(CollageGeometry, TilesSitInsideTheBorderAndHalfTheGap)
{
    // The default margin is the float 0.02 widened to double, so the expected values share its
    // rounding: 0.019999999552965164, not 0.02.
    const double m = double(0.02f);
    struct Case
    {
        const char *name;
        QRectF element;
        QRectF tile;
    };
    // Outer edges get the full margin m and edges shared with a neighbour get m / 2, so two
    // neighbours together leave m between them; the left half runs from m to 0.5 - m / 2, a width
    // of 0.5 - 0.02 - 0.01 = 0.47, and the middle third loses m / 2 on both sides.
    const QList<Case> cases {
        {"one tile", QRectF(0, 0, 1, 1), QRectF(m, m, 1 - 2 * m, 1 - 2 * m)},
        {"left half", QRectF(0, 0, 0.5, 1), QRectF(m, m, 0.5 - m - m / 2, 1 - 2 * m)},
        {"right half", QRectF(0.5, 0, 0.5, 1), QRectF(0.5 + m / 2, m, 0.5 - m / 2 - m, 1 - 2 * m)},
        {"bottom right quarter", QRectF(0.5, 0.5, 0.5, 0.5),
         QRectF(0.5 + m / 2, 0.5 + m / 2, 0.5 - m / 2 - m, 0.5 - m / 2 - m)},
        {"middle third", QRectF(0.333333, 0, 0.333334, 1),
         QRectF(0.333333 + m / 2, m, 0.333334 - m, 1 - 2 * m)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Collage collage;
        collage.elements = {CollageElement {c.element}};
        // The collage is passed as a non-const value and starts with unset margins, so the checks
        // below show tileFrame writing the defaults back into the collage and its element.
        const QRectF tile = collage_geometry::tileFrame(collage, collage.elements[0]);
        EXPECT_NEAR(tile.x(), c.tile.x(), 1e-12);
        EXPECT_NEAR(tile.y(), c.tile.y(), 1e-12);
        EXPECT_NEAR(tile.width(), c.tile.width(), 1e-12);
        EXPECT_NEAR(tile.height(), c.tile.height(), 1e-12);
        // Reading settled the margins to the single-precision default.
        EXPECT_EQ(collage.margin, 0.019999999552965164);
        // The gap between tiles and each tile's own margin both default to the outer margin.
        EXPECT_EQ(collage.elementMargin, collage.margin);
        EXPECT_EQ(collage.elements[0].margin, collage.margin);
    }

    // Side by side, the two halves leave 0.02 between them: 0.49 and 0.51.
    Collage pair;
    pair.elements = {CollageElement {QRectF(0, 0, 0.5, 1)}, CollageElement {QRectF(0.5, 0, 0.5, 1)}};
    EXPECT_NEAR(collage_geometry::tileFrame(pair, pair.elements[0]).right(), 0.49, 1e-9);
    EXPECT_NEAR(collage_geometry::tileFrame(pair, pair.elements[1]).left(), 0.51, 1e-9);

    // A tile's own margin and the collage's set margins take precedence over the defaults.
    Collage own;
    own.margin = 0.1;
    own.elementMargin = 0.04;
    own.elements = {CollageElement {QRectF(0.5, 0, 0.5, 1), 0.2}, CollageElement {QRectF(0, 0, 0.5, 1)}};
    // The right half has its own margin of 0.2, which replaces the element margin on its inner
    // edge: 0.5 + 0.2 / 2 = 0.6.
    EXPECT_NEAR(collage_geometry::tileFrame(own, own.elements[0]).left(), 0.6, 1e-12);
    // The left half has no own margin, so its inner edge uses elementMargin 0.04: 0.5 - 0.04 / 2 =
    // 0.48.
    EXPECT_NEAR(collage_geometry::tileFrame(own, own.elements[1]).right(), 0.48, 1e-12);
    // Its outer edge uses margin 0.1, not the element margin.
    EXPECT_NEAR(collage_geometry::tileFrame(own, own.elements[1]).left(), 0.1, 1e-12);
}

TEST(CollageGeometry, TheSquareFitsTheContainerAndSitsInItsMiddle)
{
    struct Case
    {
        QSizeF container;
        double ratio;
        QRectF frame;
    };
    // The frame is the largest rect with width / height = ratio inside the container, centred
    // along the longer side: 300x200 at ratio 2 gives 300x150 with 25 above and below, and a
    // zero-width container gives the empty rect.
    const QList<Case> cases {
        {QSizeF(300, 200), 1.0, QRectF(50, 0, 200, 200)},
        {QSizeF(200, 300), 1.0, QRectF(0, 50, 200, 200)},
        {QSizeF(355, 355), 1.0, QRectF(0, 0, 355, 355)},
        {QSizeF(300, 200), 2.0, QRectF(0, 25, 300, 150)},
        {QSizeF(0, 200), 1.0, QRectF()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(c.container.width()).arg(c.container.height()).toStdString());
        EXPECT_EQ(collage_geometry::fitInContainer(c.container, c.ratio), c.frame);
    }
}

// An opaque RGB32 image in one colour, 120x80 unless a size is given.
QImage solid(const QColor &color, QSize size = QSize(120, 80))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

TEST(CollageRenderer, FourPhotosFillTheirTilesOnWhite)
{
    // The white checks at x or y of 150 below rely on this template dividing the square through
    // its middle both ways.
    Collage collage = collage_templates::read().at(5);
    ASSERT_EQ(collage.elements.size(), 4);
    const QSizeF size(300, 300);
    const QList<QColor> colors {Qt::red, Qt::green, Qt::blue, Qt::yellow};
    QList<CollageTilePicture> tiles;
    for (qsizetype i = 0; i < 4; ++i) {
        // tileFrame works in unit-square coordinates; scaled maps them to the 300x300 point size.
        const QRectF frame = collage_geometry::scaled(collage_geometry::tileFrame(collage, collage.elements[i]), size);
        // Each photo is twice the tile and shown from its middle, as a tile shows a filled photo: a frame
        // of another colour around it must stay outside the tile.
        QImage photo = solid(Qt::magenta, (frame.size() * 2).toSize());
        QPainter(&photo).fillRect(QRectF(frame.width() / 2, frame.height() / 2, frame.width(), frame.height()),
                                  colors[i]);
        // The third field places the photo relative to the tile, offset half a tile up and left at
        // twice the tile's size, so only the coloured middle falls in the tile and the magenta
        // must be clipped away.
        tiles.append({frame, photo, QRectF(-frame.width() / 2, -frame.height() / 2, frame.width() * 2,
                                           frame.height() * 2)});
    }
    tiles[3].photo.reset(); // the last tile waits for its photo
    // Scale 2 renders at twice the point size, 600x600 pixels, with the device pixel ratio
    // recording the factor.
    const QImage picture = collage_renderer::render(size, 2, tiles);
    ASSERT_EQ(picture.size(), QSize(600, 600));
    EXPECT_EQ(picture.devicePixelRatio(), 2);
    // Takes a point in points and reads the pixel at twice its coordinates.
    auto at = [&](QPointF point) { return picture.pixelColor((point * 2).toPoint()); };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QRectF frame = tiles[i].frame;
        EXPECT_EQ(at(frame.center()), colors[i]);
        // Points one point inside each corner show the colour reaches the tile's edges and no
        // magenta leaks in.
        EXPECT_EQ(at(frame.topLeft() + QPointF(1, 1)), colors[i]);
        EXPECT_EQ(at(frame.bottomRight() - QPointF(1, 1)), colors[i]);
    }
    // The empty tile is black at half alpha over the white: grey, with a white "+" in its middle.
    const QRectF empty = tiles[3].frame;
    // Four points in from the corner keeps clear of the plus; 127 is half-alpha black over 255
    // white.
    EXPECT_EQ(at(empty.topLeft() + QPointF(4, 4)), QColor(127, 127, 127));
    EXPECT_EQ(at(empty.center() + QPointF(0, 1)), QColor(Qt::white));
    // Border and gaps stay white.
    EXPECT_EQ(at(QPointF(2, 150)), QColor(Qt::white));
    EXPECT_EQ(at(QPointF(150, 60)), QColor(Qt::white));
    EXPECT_EQ(at(QPointF(60, 150)), QColor(Qt::white));
    // Saves the picture to the gallery folder for viewing by eye; nothing here checks the saved
    // file.
    QDir().mkpath(test::galleryFolder());
    picture.save(test::galleryFolder() + "/collage_render.png");

    // Rounded corners leave the corner pixels transparent.
    const QImage rounded = collage_renderer::render(size, 1, tiles, 30);
    EXPECT_EQ(rounded.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(rounded.pixelColor(150, 2), QColor(Qt::white));
}

TEST(CollageRenderer, TheThumbnailShowsEachTileOnAWhiteSquare)
{
    Collage collage = collage_templates::read().at(1);
    // The checks expect template 1 to be two halves side by side: a white gap at the middle column
    // and a grey empty tile at x 18 and 54.
    const QImage thumbnail = collage_renderer::templateThumbnail(collage, QSizeF(72, 72));
    ASSERT_EQ(thumbnail.size(), QSize(72, 72));
    EXPECT_EQ(thumbnail.pixelColor(0, 0).alpha(), 0); // outside the white square and the tiles
    EXPECT_EQ(thumbnail.pixelColor(36, 36), QColor(Qt::white)); // the gap between the halves
    EXPECT_EQ(thumbnail.pixelColor(18, 36), QColor(127, 127, 127));
    EXPECT_EQ(thumbnail.pixelColor(54, 36), QColor(127, 127, 127));
}

} // namespace
