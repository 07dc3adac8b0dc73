/*
 * Tests decodeWordCloudRawGroup, which turns JSON bytes into a GroupDecoding holding either a
 * WordCloudRawGroup or an error text naming the path of the offending value. The cases cover
 * refusing the whole group for any value of the wrong type or shape, reading every field of the
 * format, padding short cell rows to the first row's width, and a cap on the total number of cells
 * across a group's grids.
 */
#include "sharing/themes/theme_json_decoder.h"

#include <gtest/gtest.h>

namespace velmorant {
namespace {

// Wraps a C string as the QByteArray the decoder takes.
GroupDecoding decode(const char *json)
{
    return decodeWordCloudRawGroup(QByteArray(json));
}

TEST(ThemeJsonDecoder, RefusesTheWholeGroupForAnyWrongValue)
{
    struct Case
    {
        const char *json;
        const char *errorMentions;
    };
    // Each case pairs bad input with the text the error must mention, usually the path of the bad
    // value, such as items[0].photo.textPosition. A textPosition needs at least two numbers, and a
    // non-number anywhere in the array is refused.
    const Case cases[] = {
        {"not json", "not JSON"},
        {R"(["preset"])", "not a JSON object"},
        {R"({"name":"g","preset":"standard","button":{"icon":"x"}})", "button.title"},
        {R"({"name":"g","popup":{"text":"t"}})", "popup.title"},
        {R"({"name":"g","popup":{"title":7}})", "popup.title"},
        {R"({"items":[{"photo":{"textPosition":{"x":1,"y":2}}}]})", "items[0].photo.textPosition"},
        {R"({"items":[{"photo":{"textPosition":[1]}}]})", "textPosition"},
        {R"({"items":[{"photo":{"textPosition":[1,"2"]}}]})", "textPosition"},
        {R"({"items":[{"photo":{"textPosition":[10,20,"x"]}}]})", "textPosition"},
        {R"({"items":[{"video":{"textFontSize":"100"}}]})", "items[0].video.textFontSize"},
        {R"({"items":[{"photo":{"textMaxWidth":[300]}}]})", "textMaxWidth"},
        {R"({"items":[{"photo":{"background":{"isScrimNeeded":1}}}]})", "background.isScrimNeeded"},
        {R"({"items":[{"photo":{"background":{"isTextShadowVisible":"true"}}}]})", "isTextShadowVisible"},
        {R"({"hashtags":["#a",2]})", "hashtags"},
        {R"({"hashtags":"#a"})", "hashtags"},
        {R"({"items":{"preset":"heart"}})", "items"},
        {R"({"items":[1]})", "items"},
        {R"({"items":[null]})", "items"},
        {R"({"name":5})", "name"},
        {R"({"title":true})", "title"},
        {R"({"button":"Go"})", "button"},
        {R"({"items":[{"particleLayerStyle":{"colors":"#ffffff"}}]})", "particleLayerStyle.colors"},
        // One bad item among good ones.
        {R"({"name":"g","items":[{"preset":"heart"},{"preset":"cloud","photo":{"cells":"████"}}]})",
         "items[1].photo.cells"},
    };
    // A single bad value must drop the group entirely, not just the item or field that holds it.
    for (const Case &c : cases) {
        const GroupDecoding result = decode(c.json);
        EXPECT_FALSE(result.group.has_value()) << c.json;
        EXPECT_TRUE(result.error.contains(QLatin1String(c.errorMentions)))
            << c.json << " -> " << result.error.toStdString();
    }
}

TEST(ThemeJsonDecoder, ReadsEveryFieldOfTheFormat)
{
    // Keys the format does not know, such as unknownKey, are ignored rather than refused.
    const GroupDecoding result = decode(R"({
        "name": "summer-2026", "preset": "SUMMER", "title": "Summer", "statsName": "Summer 26",
        "hashtags": ["#a", "#b"], "unknownKey": {"deep": [1, 2]},
        "button": {"title": "Go", "icon": "Icon", "backgroundColor": "#000000", "titleColor": "#ffffff"},
        "popup": {"title": "Hello", "text": "Text", "textColor": "#333333",
                  "background": {"image": "Bg", "isOverlayBorderNeeded": true, "textColor": "#111111",
                                 "isTextShadowVisible": false, "isScrimNeeded": true}},
        "items": [{
            "name": "first", "preset": "heart", "statsName": "First", "hashtags": ["#c"],
            "photo": {"cells": ["██", "█ "], "backgroundShape": "Shape", "textFontSize": 90,
                      "textPosition": [10, 20.5, 99], "textMaxWidth": 400.25, "background": {"image": "P"}},
            "video": {"textFontSize": null},
            "particleLayerStyle": {"styleID": "snow", "image": "Flake", "colors": ["#ffffff", "white"]},
            "soundtrack": "Sound", "mediaText": "Hi", "mediaTextFont": "Verdana"
        }]
    })");
    ASSERT_TRUE(result.group) << result.error.toStdString();
    const WordCloudRawGroup &g = *result.group;
    EXPECT_EQ(g.name, QStringLiteral("summer-2026"));
    EXPECT_EQ(g.preset, QStringLiteral("SUMMER")); // as written; the lookup ignores the case
    EXPECT_EQ(g.statsName, QStringLiteral("Summer 26"));
    EXPECT_EQ(g.hashtags, (QStringList {QStringLiteral("#a"), QStringLiteral("#b")}));
    ASSERT_TRUE(g.button);
    EXPECT_EQ(g.button->title, QStringLiteral("Go"));
    EXPECT_EQ(g.button->titleColor, QStringLiteral("#ffffff"));
    ASSERT_TRUE(g.popup && g.popup->background);
    EXPECT_EQ(g.popup->background->isTextShadowVisible, false);
    EXPECT_EQ(g.popup->background->isScrimNeeded, true);
    EXPECT_EQ(g.popup->textColor, QStringLiteral("#333333"));
    ASSERT_TRUE(g.items && g.items->size() == 1);
    const WordCloudRawItem &item = g.items->first();
    ASSERT_TRUE(item.photo);
    // Only the first two numbers of textPosition are kept, so 99 is dropped.
    EXPECT_EQ(item.photo->textPosition, QPointF(10, 20.5));
    EXPECT_EQ(item.photo->textFontSize, 90.0);
    EXPECT_EQ(item.photo->textMaxWidth, 400.25);
    EXPECT_EQ(item.photo->background->image, QStringLiteral("P"));
    ASSERT_TRUE(item.video);
    EXPECT_FALSE(item.video->textFontSize); // null counts as absent
    EXPECT_EQ(item.particleLayerStyle->colors->size(), 2); // colours are read when the item is built
    EXPECT_EQ(item.mediaTextFont, QStringLiteral("Verdana"));
}

TEST(ThemeJsonDecoder, PadsShortRowsWithBlockedCells)
{
    // Rows are padded with spaces to the first row's width of four, so "██" gets two spaces and ""
    // four. The five-character last row is kept as it is.
    const GroupDecoding result = decode(R"({"items":[{"photo":{"cells":["████", "██", "", "█████"]}}]})");
    ASSERT_TRUE(result.group);
    // "█" is one character, three bytes in UTF-8: the padding counts characters.
    EXPECT_EQ(*result.group->items->first().photo->cells,
              (QStringList {QStringLiteral("████"), QStringLiteral("██  "), QStringLiteral("    "),
                            QStringLiteral("█████")}));
}

TEST(ThemeJsonDecoder, TakesAWideRemoteGridWholeAndRefusesGridsThatPaddingWouldBlowUp)
{
    // A grid far wider than any picture is decoded whole, and the layout stretches it over the canvas.
    const QString row(5000, QChar(0x2588));
    // 150 rows of 5000, with row 1 a single space that is padded out to 5000: 750000 cells, under
    // the cap.
    QStringList rows(150, row);
    rows[1] = QStringLiteral(" ");
    // Builds a one-item group whose photo has the given rows, and whose video also gets a grid
    // when rows are given for it.
    const auto group = [](const QStringList &photo, const QStringList &video = {}) {
        const auto grid = [](const QStringList &cells) {
            return R"({"cells":[")" + cells.join(QStringLiteral("\",\"")).toUtf8() + R"("]})";
        };
        QByteArray json = R"({"items":[{"photo":)" + grid(photo);
        if (!video.isEmpty())
            json += R"(,"video":)" + grid(video);
        return json + "}]}";
    };
    const GroupDecoding whole = decodeWordCloudRawGroup(group(rows));
    ASSERT_TRUE(whole.group) << whole.error.toStdString();
    const QStringList &cells = *whole.group->items->first().photo->cells;
    ASSERT_EQ(cells.size(), 150);
    EXPECT_EQ(cells.at(1).size(), 5000);
    EXPECT_EQ(cells.at(149), row);

    // A wide first row over many empty ones: some 80 KB that padding would make 1.6 billion cells.
    QStringList hostile(40000, QString());
    hostile[0] = QString(40000, QChar(0x2588));
    // And two grids that each fit but not together.
    const QStringList half(120, QString(5000, QChar(0x2588)));
    for (const QByteArray &json : {group(hostile), group(half, half)}) {
        const GroupDecoding refused = decodeWordCloudRawGroup(json);
        EXPECT_FALSE(refused.group);
        EXPECT_TRUE(
            refused.error.contains(QStringLiteral("cells: the group's grids have more than 1000000 cells")))
            << refused.error.toStdString();
    }
}

} // namespace
} // namespace velmorant
