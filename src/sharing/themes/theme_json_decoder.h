#pragma once

#include "theme_raw_records.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace velmorant {

/// The outcome of decoding one group text: the raw group, or why the text was refused. There is no partial
/// result: one wrong value anywhere refuses the whole group.
struct GroupDecoding
{
    std::optional<WordCloudRawGroup> group;
    /// Where and why the decoding failed ("items[1].photo.textPosition: ..."); empty on success.
    QString error;
};

/// Reads a group text (UTF-8 JSON, one object) strictly: keys are matched exactly, unknown keys are ignored,
/// null counts as absent, and every present key must hold the JSON type its field takes. A button or popup
/// without "title" refuses the group. Grid rows shorter than the first row are padded with blocked cells.
GroupDecoding decodeWordCloudRawGroup(const QByteArray &utf8);

} // namespace velmorant
