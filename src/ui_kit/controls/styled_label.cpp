/*
 * Implements the styled label. A style sets the font and text colour, and HTML holding closing or
 * self-closing tags is parsed into an attributed string with those values as defaults. When an
 * attributed string exists, it takes over the label's size and painting, while its plain string is
 * still set as the label's text. applyStyle parses the HTML again, so a style change reaches rich
 * text too.
 */
#include "styled_label.h"

#include "core/ui/attributed_string_utils.h"

#include <QPainter>

namespace velmorant {

namespace {
platform::TextAlignment alignmentOf(Qt::Alignment alignment)
{
    // Centre is tested before right and justify, so a combined flag resolves in that order;
    // anything else means left.
    if (alignment & Qt::AlignHCenter)
        return platform::TextAlignment::center;
    if (alignment & Qt::AlignRight)
        return platform::TextAlignment::right;
    if (alignment & Qt::AlignJustify)
        return platform::TextAlignment::justified;
    return platform::TextAlignment::left;
}
} // namespace

StyledLabel::StyledLabel(const QRectF &frame, QWidget *parent)
    : uik::UILabel(frame, parent)
{
    applyStyle();
}

QColor StyledLabel::styleTextColor(AppUI::LabelStyle style)
{
    using S = AppUI::LabelStyle;
    using P = AppUI::PaletteColor;
    switch (style) {
    case S::standard:
    case S::listItem:
        return AppUI::color(P::onBackground);
    case S::highlighted:
    case S::title:
    case S::switchLabel:
        return AppUI::color(P::primaryVariant);
    case S::largeTitle:
        return AppUI::color(P::primary);
    case S::switchLabelNeutral:
        return AppUI::color(P::onSecondary);
    case S::shareableContent:
        return Qt::white;
    }
    return {};
}

void StyledLabel::setLabelStyle(AppUI::LabelStyle style)
{
    m_style = style;
    applyStyle();
}

void StyledLabel::setLabelStyleIB(const QString &name)
{
    setLabelStyle(AppUI::labelStyle(name).value_or(AppUI::LabelStyle::standard));
}

void StyledLabel::prepareForInterfaceBuilder()
{
    setLabelStyle(AppUI::LabelStyle::standard);
}

void StyledLabel::applyStyle()
{
    setFont(AppUI::fontForLabelStyle(m_style));
    setTextColor(styleTextColor(m_style));
    if (m_html)
        applyHtml();
    update();
}

void StyledLabel::setHtml(const std::optional<QString> &html)
{
    m_html = html;
    applyHtml();
}

void StyledLabel::applyHtml()
{
    // Cleared first, so neither a failed parse nor plain text leaves the previous rich text drawn.
    m_attributed.reset();
    if (!m_html) {
        setText(QString());
        return;
    }
    const QString &text = *m_html;
    // Plain text such as "a < b" skips the parser; "<b>x</b>" or "<br/>" goes through it.
    if (!text.contains(QLatin1String("</")) && !text.contains(QLatin1String("/>"))) {
        setText(text);
        return;
    }
    platform::TextAttributes defaults;
    defaults.font = font().qfont();
    defaults.foregroundColor = textColor();
    defaults.paragraphStyle = platform::ParagraphStyle {alignmentOf(textAlignment())};
    const auto result = initWithHtml(text, defaults);
    if (const auto *attributed = std::get_if<platform::AttributedString>(&result)) {
        m_attributed = trimmedAttributedString(*attributed);
        setText(m_attributed->string());
    } else {
        // A parse error leaves the label empty rather than showing the raw markup.
        setText(QString());
    }
    update();
}

QSizeF StyledLabel::intrinsicContentSize() const
{
    if (m_attributed)
        return m_attributed->size();
    return uik::UILabel::intrinsicContentSize();
}

void StyledLabel::paintEvent(QPaintEvent *event)
{
    if (!m_attributed) {
        uik::UILabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    paintBackground(painter);
    const QSizeF size = m_attributed->size();
    // Example: in a 100-wide label, 60-wide text starts at 20 when centred and at 40 when
    // right-aligned; it is centred vertically in every case.
    qreal x = 0;
    if (textAlignment() & Qt::AlignHCenter)
        x = (width() - size.width()) / 2;
    else if (textAlignment() & Qt::AlignRight)
        x = width() - size.width();
    // Clipping keeps text wider or taller than the label from drawing outside it.
    painter.setClipRect(rect());
    m_attributed->draw(painter, QPointF(x, (height() - size.height()) / 2));
}

} // namespace velmorant
