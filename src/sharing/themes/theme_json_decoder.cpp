/*
 * Decodes one group's JSON text into raw records, strictly and all or nothing. A Reader wraps one
 * JSON object and its dotted path. Its typed getters give none for an absent or null key and throw
 * a Refusal naming the path on a wrong type, while object and objects open child Readers for
 * nested records. The read functions map keys onto raw record fields, from readGroup down through
 * items, variants, backgrounds, buttons and popups. Every Reader of one decoding shares one cell
 * counter, so grid padding is capped per group, and decodeWordCloudRawGroup turns the first
 * Refusal into the error text.
 */
#include "theme_json_decoder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace velmorant {

namespace {

/// Thrown inside this file only, to end the decoding at the first failure with its place.
struct Refusal
{
    // The path of the failing key and the reason, e.g. "items[1].photo.cells: element 2 is not a
    // string".
    QString message;
};

// Reads typed values from one JSON object; each getter gives none for an absent or null key and
// refuses on any other mismatch, so callers never receive a value of the wrong type.
class Reader
{
public:
    /// `gridCells` counts the template cells of the whole group, shared by every reader of it.
    Reader(const QJsonObject &object, QString path, qsizetype &gridCells)
        : m_object(object)
        , m_path(std::move(path))
        , m_gridCells(gridCells)
    {
    }

    /// Counts a grid's cells against the group's budget; past it the group is refused.
    void countGridCells(const char *key, qsizetype cells, qsizetype budget) const
    {
        // The counter is a reference shared by all readers of the group, so cells add up across
        // every variant of every item, not per grid.
        m_gridCells += cells;
        // Checked after each addition, so the refusal comes at the first row that crosses the
        // budget.
        if (m_gridCells > budget)
            refuse(key, QStringLiteral("the group's grids have more than %1 cells").arg(budget));
    }

    std::optional<QString> string(const char *key) const
    {
        const std::optional<QJsonValue> value = present(key);
        if (!value)
            return std::nullopt;
        if (!value->isString())
            refuse(key, QStringLiteral("expected a string"));
        return value->toString();
    }

    std::optional<bool> flag(const char *key) const
    {
        const std::optional<QJsonValue> value = present(key);
        if (!value)
            return std::nullopt;
        if (!value->isBool())
            refuse(key, QStringLiteral("expected true or false"));
        return value->toBool();
    }

    std::optional<double> number(const char *key) const
    {
        const std::optional<QJsonValue> value = present(key);
        if (!value)
            return std::nullopt;
        if (!value->isDouble())
            refuse(key, QStringLiteral("expected a number"));
        return value->toDouble();
    }

    // Every element is checked; the first non-string refuses the whole list with its index, e.g.
    // "hashtags: element 3 is not a string".
    std::optional<QStringList> strings(const char *key) const
    {
        const std::optional<QJsonValue> value = present(key);
        if (!value)
            return std::nullopt;
        if (!value->isArray())
            refuse(key, QStringLiteral("expected an array of strings"));
        QStringList result;
        const QJsonArray array = value->toArray();
        for (qsizetype i = 0; i < array.size(); ++i) {
            if (!array.at(i).isString())
                refuse(key, QStringLiteral("element %1 is not a string").arg(i));
            result.append(array.at(i).toString());
        }
        return result;
    }

    /// [x, y]; further elements must be numbers too, and are not read.
    std::optional<QPointF> point(const char *key) const
    {
        const std::optional<QJsonValue> value = present(key);
        if (!value)
            return std::nullopt;
        // toArray gives an empty array for a non-array value, so all_of is true and the isArray
        // check below still refuses it.
        const QJsonArray array = value->toArray();
        const bool numbers = std::all_of(array.begin(), array.end(),
                                         [](const QJsonValue &element) { return element.isDouble(); });
        // Elements past the first two need only be numbers: [1, 2, "a"] is refused, while [1, 2,
        // 3] gives the point (1, 2).
        if (!value->isArray() || array.size() < 2 || !numbers)
            refuse(key, QStringLiteral("expected an array of numbers [x, y]"));
        return QPointF(array.at(0).toDouble(), array.at(1).toDouble());
    }

    // Decodes a nested object through a child Reader whose path extends this one, so errors inside
    // it name the full route; the result type is whatever the decode function returns.
    template<typename Decode> auto object(const char *key, Decode decode) const
    {
        using Result = decltype(decode(std::declval<const Reader &>()));
        const std::optional<QJsonValue> value = present(key);
        if (!value)
            return std::optional<Result>();
        if (!value->isObject())
            refuse(key, QStringLiteral("expected an object"));
        // The child shares m_gridCells by reference, keeping the count group-wide.
        return std::optional<Result>(decode(Reader(value->toObject(), childPath(key), m_gridCells)));
    }

    template<typename Decode> auto objects(const char *key, Decode decode) const
    {
        using Result = decltype(decode(std::declval<const Reader &>()));
        const std::optional<QJsonValue> value = present(key);
        if (!value)
            return std::optional<QList<Result>>();
        if (!value->isArray())
            refuse(key, QStringLiteral("expected an array of objects"));
        QList<Result> result;
        const QJsonArray array = value->toArray();
        for (qsizetype i = 0; i < array.size(); ++i) {
            if (!array.at(i).isObject())
                refuse(key, QStringLiteral("element %1 is not an object").arg(i));
            // Each element's path carries its index, e.g. "items[1]", so a refusal points at the
            // exact element.
            result.append(decode(
                Reader(array.at(i).toObject(), childPath(key) + QStringLiteral("[%1]").arg(i), m_gridCells)));
        }
        return std::optional<QList<Result>>(std::move(result));
    }

    // Absent and null both refuse here, since string() gives none for either; a wrong type has
    // already refused with "expected a string".
    QString requiredString(const char *key) const
    {
        const std::optional<QString> value = string(key);
        if (!value)
            refuse(key, QStringLiteral("is required"));
        return *value;
    }

    // Throwing lets any getter end the whole decoding from any depth; decodeWordCloudRawGroup is
    // where it is caught.
    [[noreturn]] void refuse(const char *key, const QString &why) const
    {
        throw Refusal {childPath(key) + QStringLiteral(": ") + why};
    }

private:
    // Null is treated exactly like a missing key, so "image": null leaves the field absent instead
    // of refusing.
    std::optional<QJsonValue> present(const char *key) const
    {
        const QJsonValue value = m_object.value(QLatin1String(key));
        if (value.isUndefined() || value.isNull())
            return std::nullopt;
        return value;
    }

    QString childPath(const char *key) const
    {
        // The root Reader has an empty path, so top-level keys appear bare ("title") and nested
        // ones dotted ("popup.title").
        return m_path.isEmpty() ? QString::fromLatin1(key) : m_path + u'.' + QLatin1String(key);
    }

    QJsonObject m_object;
    QString m_path;
    // Refers to decodeWordCloudRawGroup's local counter, which outlives every Reader of the
    // decoding.
    qsizetype &m_gridCells;
};

// Colours are left as text in the raw record.
RawBackground readBackground(const Reader &r)
{
    RawBackground b;
    b.image = r.string("image");
    b.isOverlayBorderNeeded = r.flag("isOverlayBorderNeeded");
    b.textColor = r.string("textColor");
    b.isTextShadowVisible = r.flag("isTextShadowVisible");
    b.isScrimNeeded = r.flag("isScrimNeeded");
    return b;
}

RawParticleLayerStyle readParticles(const Reader &r)
{
    RawParticleLayerStyle s;
    s.styleID = r.string("styleID");
    s.image = r.string("image");
    s.colors = r.strings("colors");
    return s;
}

RawButton readButton(const Reader &r)
{
    RawButton b;
    // A button without a title refuses the whole group, not just the button.
    b.title = r.requiredString("title");
    b.icon = r.string("icon");
    b.backgroundColor = r.string("backgroundColor");
    b.titleColor = r.string("titleColor");
    return b;
}

RawPopup readPopup(const Reader &r)
{
    RawPopup p;
    // As with the button, a missing title refuses the group.
    p.title = r.requiredString("title");
    p.text = r.string("text");
    p.background = r.object("background", readBackground);
    p.textColor = r.string("textColor");
    return p;
}

/// Cells the template grids of one group may have in all once their rows are padded: far beyond any real
/// template (the built-in ones have 400), and small enough that a hostile group cannot make the padding
/// take the app's memory.
constexpr qsizetype kMaxGridCells = 1'000'000;

/// The layout reads a grid as wide as its first row; a shorter row would leave it without cells to read,
/// so its missing cells are blocked ones. Widths count code points, as a row is read character by character.
/// A grid that padding would take the group past the cap is refused before anything is padded.
QStringList padRows(QStringList cells, const Reader &r)
{
    // An empty list has no first row to set the width, so it passes unchanged and counts no cells.
    if (cells.isEmpty())
        return cells;
    // Counting code points, a character outside the basic plane is one cell, not two UTF-16 units.
    const qsizetype width = cells.first().toUcs4().size();
    QList<qsizetype> lengths;
    lengths.reserve(cells.size());
    for (const QString &row : cells) {
        lengths.append(row.toUcs4().size());
        // Each row counts as its size after padding, the larger of the first-row width and its own
        // length: a 20-wide grid of 20 rows counts 400 cells, all checked before the padding loop
        // runs.
        r.countGridCells("cells", std::max(width, lengths.last()), kMaxGridCells);
    }
    for (qsizetype i = 0; i < cells.size(); ++i) {
        // Longer rows keep their extra characters; only shorter rows grow, e.g. a 15-character row
        // under a 20-wide first row gets 5 blocked spaces.
        if (lengths[i] < width)
            cells[i].append(QString(width - lengths[i], u' '));
    }
    return cells;
}

WordCloudRawItemVariant readVariant(const Reader &r)
{
    WordCloudRawItemVariant v;
    v.cells = r.strings("cells");
    // Padding runs only when cells are present; absent cells stay absent so the template's grid
    // can fill them in later.
    if (v.cells)
        v.cells = padRows(*v.cells, r);
    v.backgroundShape = r.string("backgroundShape");
    v.textFontSize = r.number("textFontSize");
    v.textPosition = r.point("textPosition");
    v.textMaxWidth = r.number("textMaxWidth");
    v.background = r.object("background", readBackground);
    return v;
}

WordCloudRawItem readItem(const Reader &r)
{
    WordCloudRawItem i;
    i.name = r.string("name");
    // Kept as text; it is matched to a template only when the group is built.
    i.preset = r.string("preset");
    i.statsName = r.string("statsName");
    i.hashtags = r.strings("hashtags");
    i.photo = r.object("photo", readVariant);
    i.video = r.object("video", readVariant);
    i.particleLayerStyle = r.object("particleLayerStyle", readParticles);
    i.soundtrack = r.string("soundtrack");
    i.mediaText = r.string("mediaText");
    i.mediaTextFont = r.string("mediaTextFont");
    return i;
}

WordCloudRawGroup readGroup(const Reader &r)
{
    WordCloudRawGroup g;
    g.name = r.string("name");
    g.preset = r.string("preset");
    g.title = r.string("title");
    g.statsName = r.string("statsName");
    g.hashtags = r.strings("hashtags");
    // Items decode in order, each under its own indexed path.
    g.items = r.objects("items", readItem);
    g.button = r.object("button", readButton);
    g.popup = r.object("popup", readPopup);
    return g;
}

} // namespace

GroupDecoding decodeWordCloudRawGroup(const QByteArray &utf8)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(utf8, &parseError);
    // JSON syntax errors and a non-object root are reported before any Reader runs.
    if (parseError.error != QJsonParseError::NoError)
        return {
            std::nullopt,
            QStringLiteral("not JSON: %1 at offset %2").arg(parseError.errorString()).arg(parseError.offset)};
    if (!document.isObject())
        return {std::nullopt, QStringLiteral("the group is not a JSON object")};
    try {
        // A fresh counter per decoding gives each group its own cell budget.
        qsizetype gridCells = 0;
        return {readGroup(Reader(document.object(), {}, gridCells)), {}};
    } catch (const Refusal &refusal) {
        return {std::nullopt, refusal.message};
    }
}

} // namespace velmorant
