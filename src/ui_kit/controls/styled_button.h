#pragma once

#include "roundedbutton.h"
#include "ui_kit/style/app_ui.h"

namespace velmorant {

/// A rounded button coloured by a button style of the palette, with a bold title.
class StyledButton : public Roundedbutton
{
    Q_OBJECT
public:
    explicit StyledButton(QWidget *parent = nullptr);

    AppUI::ButtonStyle buttonStyle() const { return m_style; }
    /// Selects the style and applies it.
    void setButtonStyle(AppUI::ButtonStyle style);
    /// The older classes' form: the style of that name, applied; a text that names no style changes
    /// nothing.
    void setButtonStyle(const QString &name);
    /// The storyboard's form: the style's name; any other text selects `standard`.
    QString buttonStyleIB() const { return AppUI::rawValue(m_style); }
    void setButtonStyleIB(const QString &name);

    /// Sets the background, the normal and disabled title colours and, for `variant`, the border. A
    /// border set earlier is never removed.
    void applyStyle();
    /// Enables or disables, and dims the style's own background while disabled; a background of the
    /// screen's own choosing is left alone.
    void setEnabled(bool enabled) override;

    /// The style's background colour.
    static QColor styleBackgroundColor(AppUI::ButtonStyle style);

protected:
    void setUp() override;

private:
    AppUI::ButtonStyle m_style = AppUI::ButtonStyle::standard;
};

} // namespace velmorant
