/*
 * Chooses the word-cloud groups to offer: either groups of built-in presets picked by the seasonal
 * choice, or groups decoded from the remote configuration's texts, each laid over the preset it
 * names.
 */
#include "word_cloud_group_loading.h"

#include "core/config/app_config_swift.h"
#include "seasonal_presets.h"
#include "theme_json_decoder.h"

namespace velmorant::word_cloud {

const QStringList &groupParameters()
{
    static const QStringList parameters {QStringLiteral("customWordCloud"),
                                         QStringLiteral("recurringWordCloud"),
                                         QStringLiteral("standardWordCloud")};
    return parameters;
}

QList<WordCloudGroup> loadGroups(const ThemeContext &context, QList<SkippedGroupText> *skipped)
{
    QList<WordCloudGroup> groups;
    const SeasonalPresetChoice choice = seasonal_presets::selectSeasonalPresets(context);
    // In automatic mode the remote texts are never read; absent seasonal or month-end presets are
    // skipped and standard is tried last.
    if (choice.isAutomatic) {
        for (const std::optional<GroupPreset> &preset :
             {choice.seasonal, choice.endOfTheMonth, std::optional<GroupPreset>(GroupPreset::standard)}) {
            if (!preset)
                continue;
            if (std::optional<WordCloudGroup> group = groupForPreset(*preset))
                groups.append(std::move(*group));
        }
        return groups;
    }
    // Without a configuration there are no texts to read, so the list is empty.
    if (!context.config)
        return groups;

    const auto skip = [skipped](const QString &parameter, const QString &reason) {
        if (skipped)
            skipped->append({parameter, reason});
    };
    for (const QString &parameter : groupParameters()) {
        const std::optional<QString> text
            = context.config->expandParameterReferences(context.config->remoteParameterValue(parameter));
        if (!text || text->isEmpty())
            continue;
        const GroupDecoding decoding = decodeWordCloudRawGroup(text->toUtf8());
        if (!decoding.group) {
            skip(parameter, decoding.error);
            continue;
        }
        // The group's own "preset" key picks the preset it is laid over.
        std::optional<WordCloudGroup> group = makeGroup(*decoding.group, decoding.group->preset);
        if (!group) {
            skip(parameter, QStringLiteral("no name or no items, neither in the group nor in its preset"));
            continue;
        }
        groups.append(std::move(*group));
    }
    return groups;
}

} // namespace velmorant::word_cloud
