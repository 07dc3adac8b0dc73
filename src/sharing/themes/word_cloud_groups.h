#pragma once

#include "group_presets.h"
#include "shareable_content.h"
#include "theme_raw_records.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace velmorant {

// The word cloud's own layer of the theme model: groups whose items are templates with a grid of usable
// cells and a shape picture, each built over the defaults of its item preset.

/// The item templates, in declaration order.
enum class WordCloudItemPreset { heart, full, cloud };

struct WordCloudItemVariant : ShareableContentItemVariant
{
    /// The template grid, one text per row: a space is a blocked cell, any other character a usable one.
    /// Empty: no blocked cell, the whole canvas is usable.
    QStringList cells;
    std::optional<QString> backgroundShape;
};

struct WordCloudItem : BasicShareableContentItem<WordCloudItemVariant>
{
};

struct WordCloudGroup : BasicShareableContentGroup<WordCloudItem>
{
    /// The group preset that the group's preset name resolved to.
    std::optional<GroupPreset> preset;
};

/// A grid read cell by cell: as many columns as the first row has characters (code points), one row per text.
class TemplateGrid
{
public:
    explicit TemplateGrid(const QStringList &cells);

    int rows() const { return m_rows; }
    int columns() const { return m_columns; }
    bool isEmpty() const { return m_rows == 0 || m_columns == 0; }
    /// A cell outside a row's characters counts as blocked.
    bool isUsable(int row, int column) const;
    int usableCount() const;

private:
    int m_rows = 0;
    int m_columns = 0;
    std::vector<bool> m_usable;
};

namespace word_cloud {

QString rawValue(WordCloudItemPreset preset);
/// Compared without regard to letter case ("heart", "full", "cloud"), then exactly; none for no match.
std::optional<WordCloudItemPreset> itemPresetNamed(const QString &name);
/// The raw value with its first letter upper-cased: "Heart", "Full", "Cloud".
QString capitalizedRawValue(WordCloudItemPreset preset);
/// The 20 × 20 grid of the preset; empty for full.
const QStringList &grid(WordCloudItemPreset preset);
/// "WordCloudShape" and the capitalized name; none for full.
std::optional<QString> shapeImageName(WordCloudItemPreset preset);

/// The defaults an item is laid over. Without a known item preset: no statistics name, no grid, no shape.
WordCloudRawItem defaultRawItem(const std::optional<QString> &itemPresetName);
/// The raw group of a group preset name; every field absent when the name names no preset.
WordCloudRawGroup defaultRawGroup(const QString &groupPresetName);
/// The group of `raw` laid over the preset `presetName` names; none without a name or items on either side.
std::optional<WordCloudGroup> makeGroup(const WordCloudRawGroup &raw,
                                        const std::optional<QString> &presetName);
WordCloudItemVariant makeItemVariant(const WordCloudRawItemVariant *custom,
                                     const WordCloudRawItemVariant &preset, bool isVideo);
/// The group of a group preset alone.
std::optional<WordCloudGroup> groupForPreset(GroupPreset preset);

} // namespace word_cloud

} // namespace velmorant
