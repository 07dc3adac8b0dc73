#pragma once

#include "platform/foundation/attributed_string.h"
#include "platform/foundation/error.h"

#include <QPointF>
#include <QString>
#include <optional>
#include <variant>

namespace velmorant {

using platform::AttributedString;
using platform::TextAttributes;

/// Imported text, or why the import failed.
using AttributedStringResult = std::variant<AttributedString, platform::Error>;

/// `html` inside a div whose style gives the default attributes as CSS (font family and size, colour,
/// alignment); `html` unchanged when they give none.
QString htmlWithDefaultAttributes(const QString &html,
                                  const std::optional<TextAttributes> &defaultAttributes);

/// Attributed text read from HTML, styled by default with `defaultAttributes`. The HTML may come from
/// outside: nothing it names is fetched or read, except images embedded in it. Qt's importer accepts
/// any text, so today the result always holds the text.
AttributedStringResult initWithHtml(const QString &html,
                                    const std::optional<TextAttributes> &defaultAttributes);

/// A copy without leading and trailing white space and line breaks; a text with nothing else becomes
/// plain text without attributes.
AttributedString trimmedAttributedString(const AttributedString &text);

/// Draws the text in the current graphics context, turned by `angle` radians (clockwise on screen)
/// about `point`, with its top-left corner at `point`. Without a current context nothing is drawn.
void drawAt(const AttributedString &text, const QPointF &point, qreal angle);

} // namespace velmorant
