/*
 * Provides the word-cloud templates and builds word-cloud groups from raw records. TemplateGrid
 * turns a grid's text rows into a table of usable cells; the heart and cloud grids are drawn span
 * by span, and the full template has no rows. defaultRawGroup and defaultRawItem give the preset
 * side of a group and of an item, and makeGroup lays a raw group over its preset's group, then
 * each raw item over the defaults of its own item template. groupForPreset builds a preset group
 * by laying an empty raw group over it.
 */
#include "word_cloud_groups.h"

#include "core/utils/localized_string.h"

#include <utility>

namespace velmorant {

namespace {

const QChar kUsableCell(0x2588); // "█"

/// A 20-character row whose usable cells are the given column ranges (both ends included).
QString gridRow(std::initializer_list<std::pair<int, int>> spans)
{
    // Spans are column indexes from 0 to 19: {{4, 5}, {14, 15}} gives usable columns 4, 5, 14 and
    // 15, the rest stay spaces.
    QString row(20, u' ');
    for (const auto &[first, last] : spans) {
        for (int column = first; column <= last; ++column)
            row[column] = kUsableCell;
    }
    return row;
}

QStringList heartGrid()
{
    // Twenty rows of 20 columns, 400 cells: blank margins top and bottom, two lobes that merge at
    // row 5 and narrow down to columns 9 and 10.
    return {gridRow({}),
            gridRow({}),
            gridRow({{4, 5}, {14, 15}}),
            gridRow({{2, 7}, {12, 17}}),
            gridRow({{1, 8}, {11, 18}}),
            gridRow({{1, 18}}),
            gridRow({{1, 18}}),
            gridRow({{1, 18}}),
            gridRow({{1, 18}}),
            gridRow({{2, 18}}),
            gridRow({{2, 17}}),
            gridRow({{3, 16}}),
            gridRow({{4, 15}}),
            gridRow({{5, 14}}),
            gridRow({{6, 13}}),
            gridRow({{7, 12}}),
            gridRow({{9, 10}}),
            gridRow({}),
            gridRow({}),
            gridRow({})};
}

QStringList cloudGrid()
{
    // Also 20 by 20, four rows per line of this list, with blank rows above and below the cloud.
    return {gridRow({}),         gridRow({}),        gridRow({}),        gridRow({}),
            gridRow({{10, 14}}), gridRow({{9, 15}}), gridRow({{5, 16}}), gridRow({{4, 16}}),
            gridRow({{3, 16}}),  gridRow({{3, 16}}), gridRow({{2, 17}}), gridRow({{1, 18}}),
            gridRow({{1, 18}}),  gridRow({{1, 18}}), gridRow({{1, 18}}), gridRow({{2, 17}}),
            gridRow({{4, 15}}),  gridRow({}),        gridRow({}),        gridRow({})};
}

// The order in which name lookups try the templates.
constexpr WordCloudItemPreset kItemPresets[]
    = {WordCloudItemPreset::heart, WordCloudItemPreset::full, WordCloudItemPreset::cloud};

} // namespace

TemplateGrid::TemplateGrid(const QStringList &cells)
{
    // With no rows there is no first row to take a width from, so nothing is set.
    if (cells.isEmpty())
        return;
    QList<QList<uint>> rows;
    rows.reserve(cells.size());
    for (const QString &row : cells)
        rows.append(row.toUcs4());
    m_rows = int(rows.size());
    // The width is the first row's code-point count; decoded grids are padded to it, and built-in
    // rows are all 20.
    m_columns = int(rows.first().size());
    // Row-major table: cell (r, c) sits at r * columns + c, so in a 20-wide grid (2, 4) is index
    // 44.
    m_usable.assign(std::size_t(m_rows) * std::size_t(m_columns), false);
    for (int r = 0; r < m_rows; ++r) {
        const QList<uint> &row = rows.at(r);
        // Characters past the width in a longer row are ignored, and a shorter row's missing cells
        // stay blocked.
        for (int c = 0; c < m_columns && c < row.size(); ++c)
            m_usable[std::size_t(r) * std::size_t(m_columns) + std::size_t(c)] = row.at(c) != u' ';
    }
}

bool TemplateGrid::isUsable(int row, int column) const
{
    // Coordinates outside the grid answer blocked instead of reading outside the table.
    if (row < 0 || column < 0 || row >= m_rows || column >= m_columns)
        return false;
    return m_usable[std::size_t(row) * std::size_t(m_columns) + std::size_t(column)];
}

int TemplateGrid::usableCount() const
{
    // A full scan on each call; the heart grid gives 189.
    int count = 0;
    for (bool usable : m_usable)
        count += usable ? 1 : 0;
    return count;
}

namespace word_cloud {

QString rawValue(WordCloudItemPreset preset)
{
    switch (preset) {
    case WordCloudItemPreset::heart:
        return QStringLiteral("heart");
    case WordCloudItemPreset::full:
        return QStringLiteral("full");
    case WordCloudItemPreset::cloud:
        return QStringLiteral("cloud");
    }
    // Reached only for a value outside the enumerators, giving an empty name.
    return {};
}

std::optional<WordCloudItemPreset> itemPresetNamed(const QString &name)
{
    // Names match case-insensitively, so "Heart", as the presets write it, and "heart" both give
    // heart.
    for (WordCloudItemPreset preset : kItemPresets) {
        if (name.compare(rawValue(preset), Qt::CaseInsensitive) == 0)
            return preset;
    }
    for (WordCloudItemPreset preset : kItemPresets) {
        if (name == rawValue(preset))
            return preset;
    }
    return std::nullopt;
}

QString capitalizedRawValue(WordCloudItemPreset preset)
{
    return upperCasedFirstLetter(rawValue(preset));
}

const QStringList &grid(WordCloudItemPreset preset)
{
    // Built on first use and kept for the process, so the returned references stay valid.
    static const QStringList heart = heartGrid();
    static const QStringList cloud = cloudGrid();
    // The full template has no rows; like a variant with no grid, it stands for the whole canvas.
    static const QStringList full;
    switch (preset) {
    case WordCloudItemPreset::heart:
        return heart;
    case WordCloudItemPreset::cloud:
        return cloud;
    case WordCloudItemPreset::full:
        break;
    }
    return full;
}

std::optional<QString> shapeImageName(WordCloudItemPreset preset)
{
    // The full template has no shape picture; the others are "WordCloudShape" plus the capitalised
    // value, e.g. "WordCloudShapeHeart".
    if (preset == WordCloudItemPreset::full)
        return std::nullopt;
    return QStringLiteral("WordCloudShape") + capitalizedRawValue(preset);
}

WordCloudRawItem defaultRawItem(const std::optional<QString> &itemPresetName)
{
    const std::optional<WordCloudItemPreset> preset
        = itemPresetName ? itemPresetNamed(*itemPresetName) : std::nullopt;
    WordCloudRawItem item;
    // The raw name is kept even when no template matches it.
    item.name = itemPresetName;
    WordCloudRawItemVariant photo;
    photo.textFontSize = 100;
    photo.textPosition = QPointF(0, 0);
    photo.textMaxWidth = 480;
    if (preset) {
        item.statsName = capitalizedRawValue(*preset);
        photo.cells = grid(*preset);
        photo.backgroundShape = shapeImageName(*preset);
    }
    // The video variant copies the photo one, grid and shape included, differing only in its
    // narrower text width, 300 against 480.
    WordCloudRawItemVariant video = photo;
    video.textMaxWidth = 300;
    item.photo = photo;
    item.video = video;
    item.particleLayerStyle = RawParticleLayerStyle {QStringLiteral("likes"),
                                                     QStringLiteral("ZodIzevodParticleLike"), std::nullopt};
    item.soundtrack = QStringLiteral("ZodIzevod");
    return item;
}

WordCloudRawGroup defaultRawGroup(const QString &groupPresetName)
{
    // An unknown group preset gives an all-absent group, which builds nothing unless the custom
    // side brings a name and items.
    std::optional<PresetGroupRecord> record = group_presets::makeGroupRecord(groupPresetName);
    if (!record)
        return {};
    if (record->popup) {
        // The popup text is looked up under the group's own key first, falling back to the shared
        // key when that gives an empty string.
        const QString text = getLocalizedString(QStringLiteral("WordCloud.PopupText.") + record->name);
        record->popup->text
            = !text.isEmpty() ? text : getLocalizedString(QStringLiteral("WordCloud.PopupText"));
    }
    WordCloudRawGroup group;
    group.name = record->name;
    group.title = record->title;
    group.statsName = record->statsName;
    group.hashtags = record->hashtags;
    group.button = record->button;
    group.popup = record->popup;

    QList<WordCloudRawItem> items;
    // The standard preset offers one item per template; any other preset offers a single heart
    // item named after the group, carrying the record's backgrounds, particles, soundtrack and
    // media text.
    if (group_presets::presetNamed(groupPresetName) == GroupPreset::standard) {
        const auto photoOnly = [](BackgroundPreset background) {
            WordCloudRawItemVariant photo;
            photo.background = group_presets::rawBackground(background, false);
            return photo;
        };
        WordCloudRawItem heart;
        // Written capitalised; defaultRawItem matches it case-insensitively.
        heart.preset = capitalizedRawValue(WordCloudItemPreset::heart);
        heart.photo = photoOnly(BackgroundPreset::colorViolet);
        WordCloudRawItem full;
        // The full item brings no photo variant, so its photo comes wholly from the template
        // defaults.
        full.preset = capitalizedRawValue(WordCloudItemPreset::full);
        WordCloudRawItem cloud;
        cloud.preset = capitalizedRawValue(WordCloudItemPreset::cloud);
        cloud.photo = photoOnly(BackgroundPreset::colorBlue);
        items = {heart, full, cloud};
    } else {
        WordCloudRawItem item;
        item.name = record->name;
        item.preset = capitalizedRawValue(WordCloudItemPreset::heart);
        item.photo = WordCloudRawItemVariant {};
        item.photo->background = record->photoBackground;
        item.video = WordCloudRawItemVariant {};
        item.video->background = record->videoBackground;
        item.particleLayerStyle = record->particleLayerStyle;
        item.soundtrack = record->soundtrack;
        item.mediaText = record->mediaText;
        item.mediaTextFont = record->mediaTextFont;
        items = {item};
    }
    group.items = items;
    return group;
}

// Builds the shared variant fields through shareable_content, then adds the grid and shape, each
// taken from the custom side when it has one, else from the preset.
WordCloudItemVariant makeItemVariant(const WordCloudRawItemVariant *custom,
                                     const WordCloudRawItemVariant &preset, bool isVideo)
{
    WordCloudItemVariant variant;
    static_cast<ShareableContentItemVariant &>(variant)
        = shareable_content::makeItemVariant(custom, &preset, isVideo);
    // No grid on either side (an item without a known template whose JSON brings no cells): the whole canvas
    // is usable, as for the full template, rather than losing the item.
    if (custom && custom->cells)
        variant.cells = *custom->cells;
    else
        variant.cells = preset.cells.value_or(QStringList());
    // A custom shape wins even over a preset one; with neither the variant has no shape.
    variant.backgroundShape
        = custom && custom->backgroundShape ? custom->backgroundShape : preset.backgroundShape;
    return variant;
}

std::optional<WordCloudGroup> makeGroup(const WordCloudRawGroup &raw,
                                        const std::optional<QString> &presetName)
{
    std::optional<WordCloudRawGroup> presetGroup;
    WordCloudGroup group;
    // Without a preset name there is no preset group, and the group stands on its raw fields
    // alone.
    if (presetName) {
        group.preset = group_presets::presetNamed(*presetName);
        presetGroup = defaultRawGroup(*presetName);
    }
    // The word-cloud kind's default title and icon, handed to makeGroup with both sides.
    const RawButton defaultButton
        = shareable_content::makeDefaultRawButton(std::nullopt, ContentKind::wordCloud);
    const std::optional<ShareableContentGroupFields> fields
        = shareable_content::makeGroup(raw, presetGroup ? &*presetGroup : nullptr, defaultButton);
    // None when neither side gives a name or a non-empty item list; items are then never built.
    if (!fields)
        return std::nullopt;
    static_cast<ShareableContentGroupFields &>(group) = *fields;

    // An empty custom list counts as absent, so "items": [] over the standard preset still gives
    // heart, full and cloud.
    const QList<WordCloudRawItem> rawItems = raw.items && !raw.items->isEmpty() ? *raw.items
        : presetGroup && presetGroup->items                                     ? *presetGroup->items
                                                                                : QList<WordCloudRawItem>();
    for (const WordCloudRawItem &rawItem : rawItems) {
        // Each item's defaults come from its own item preset, not the group's; without one it
        // still gets the layout numbers, particles and soundtrack.
        const WordCloudRawItem defaults = defaultRawItem(rawItem.preset);
        WordCloudItem item;
        static_cast<ShareableContentItemFields &>(item) = shareable_content::makeItem(rawItem, &defaults);
        // defaultRawItem always sets photo and video, so both dereferences find a value.
        item.photo = makeItemVariant(rawItem.photo ? &*rawItem.photo : nullptr, *defaults.photo, false);
        item.video = makeItemVariant(rawItem.video ? &*rawItem.video : nullptr, *defaults.video, true);
        group.items.append(item);
    }
    return group;
}

std::optional<WordCloudGroup> groupForPreset(GroupPreset preset)
{
    // The preset goes through its raw name and back, as a custom group's "preset" key does, with
    // every field taken from the preset side.
    return makeGroup(WordCloudRawGroup {}, group_presets::rawValue(preset));
}

} // namespace word_cloud

} // namespace velmorant
