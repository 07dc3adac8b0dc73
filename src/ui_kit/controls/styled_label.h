#pragma once

#include "platform/foundation/attributed_string.h"
#include "platform/qtuikit/ui_control.h"
#include "ui_kit/style/app_ui.h"

#include <optional>

namespace velmorant {

/// A label with the font and colour of a label style. Its text is plain text; only `setHtml` with a text
/// that holds a closing or self-closing tag shows rich text, read through the safe HTML import (nothing
/// is fetched, links are not followed).
class StyledLabel : public uik::UILabel
{
    Q_OBJECT
public:
    explicit StyledLabel(const QRectF &frame = {}, QWidget *parent = nullptr);

    AppUI::LabelStyle labelStyle() const { return m_style; }
    void setLabelStyle(AppUI::LabelStyle style);
    /// The storyboard's form: the style's name; any other text selects `standard`.
    QString labelStyleIB() const { return AppUI::rawValue(m_style); }
    void setLabelStyleIB(const QString &name);

    std::optional<QString> html() const { return m_html; }
    /// None clears the label; a text with "</" or "/>" becomes rich text in the label's font, colour and
    /// alignment, trimmed; any other text is shown as it is.
    void setHtml(const std::optional<QString> &html);
    /// The rich text on show, if any.
    const std::optional<platform::AttributedString> &attributedText() const { return m_attributed; }

    /// Applies the style's font and colour, and reads the HTML again with them.
    void applyStyle();
    /// The storyboard editor's preview: back to `standard`, applied.
    void prepareForInterfaceBuilder();

    QSizeF intrinsicContentSize() const override;

    /// The text colour of a label style.
    static QColor styleTextColor(AppUI::LabelStyle style);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyHtml();
    AppUI::LabelStyle m_style = AppUI::LabelStyle::standard;
    std::optional<QString> m_html;
    std::optional<platform::AttributedString> m_attributed;
};

} // namespace velmorant
